#pragma once

#include "engine/cocoa/CCObject.h"

namespace razorbill {

// The JSON null. Every create makes a new object; nulls are not compared by identity.
class RZNull : public engine::CCObject {
public:
    static RZNull* create();
};

}  // namespace razorbill
