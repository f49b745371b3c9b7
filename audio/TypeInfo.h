#pragma once

namespace audio {

// A type id for classes that want one without run-time type lookups at the call site.
class TypeInfo {
public:
    virtual ~TypeInfo() = default;
    virtual long getClassTypeInfo() = 0;
};

// 32-bit FNV-style hash of the upper-cased bytes: hash = hash * 16777619 ^ upper(byte).
unsigned int getHashCodeByString(const char* key);

}  // namespace audio
