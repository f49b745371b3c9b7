#pragma once

#include "network/HttpRequest.h"

namespace razorbill {

// An HTTP request of the featured-games kit that carries one object to its response.
class RZAdKitRequest : public engine::CCHttpRequest {
public:
    RZAdKitRequest() = default;
    ~RZAdKitRequest() override;

    // Retained; null allowed.
    void setUserObject(engine::CCObject* object);
    engine::CCObject* getUserObject() const { return m_userObject; }

private:
    engine::CCObject* m_userObject = nullptr;
};

}  // namespace razorbill
