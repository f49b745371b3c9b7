/*
 * Makes autoreleased null objects; a caller that keeps one must retain it.
 */
#include "RZKit/RZTypes/RZNull.h"

namespace razorbill {

RZNull* RZNull::create() {
    RZNull* value = new RZNull();
    value->autorelease();
    return value;
}

}  // namespace razorbill
