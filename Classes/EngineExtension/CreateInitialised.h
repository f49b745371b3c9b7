#pragma once

#include <utility>

// The create() of the game's nodes: a new object, initialised by the given member with the
// arguments, autoreleased; null (and the object deleted) when the initialiser fails.
template <class Object, class Base, class... Parameters, class... Arguments>
Object* createInitialised(bool (Base::*initialise)(Parameters...), Arguments&&... arguments) {
    auto* object = new Object();
    if (!(object->*initialise)(std::forward<Arguments>(arguments)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}
