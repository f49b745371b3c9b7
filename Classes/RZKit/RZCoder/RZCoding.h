#pragma once

#include "engine/cocoa/CCObject.h"

namespace razorbill {

class RZCoder;

// Every record kept across runs. initWithCoder is called on a record already built
// with its defaults: a field keeps its default unless the coder supplies a value.
class RZCoding : public engine::CCObject {
public:
    virtual void encodeWithCoder(RZCoder* coder) = 0;
    virtual void initWithCoder(RZCoder* coder) = 0;
};

}  // namespace razorbill
