#pragma once

#include <cctype>
#include <typeinfo>

namespace engine {

// A class's run-time type name hashed once: h = (h * 16777619) ^ upper(c) over its
// characters, in unsigned 32-bit arithmetic. Only script bindings would read it.
inline unsigned int getHashCodeByString(const char* key) {
    unsigned int h = 0;
    for (const char* c = key; c && *c; ++c) {
        h = (h * 16777619u) ^ static_cast<unsigned int>(std::toupper(static_cast<unsigned char>(*c)));
    }
    return h;
}

// Implemented by classes a script binding could look up by type.
class TypeInfo {
public:
    virtual ~TypeInfo() = default;
    virtual long getClassTypeInfo() = 0;
};

// The hash of T's type name, computed on first call.
template <typename T>
long classTypeInfo() {
    static const long id = static_cast<long>(getHashCodeByString(typeid(T).name()));
    return id;
}

}  // namespace engine
