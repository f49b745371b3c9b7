/*
 * Turns engine object trees and error traces into plain text, so that a test can compare a whole
 * result with one expected string. The dump recurses through dictionaries and arrays down to
 * strings, numbers and nulls, and tags each number with its stored type, so that an int 1 and a
 * float 1 read differently. The fixture's teardown releases autoreleased objects, so pointers from
 * a test body must not outlive that test.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RZKit/RZTypes/RZError.h"
#include "RZKit/RZTypes/RZNull.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/engine.h"

namespace rzkit_test {

// Drains the autorelease pools after every test so leak checks see only real leaks.
class PoolTest : public ::testing::Test {
protected:
    void TearDown() override { engine::CCPoolManager::purgePoolManager(); }
};

// An independent, typed rendering of a tree: {"k":v}, [..], s"text" (bytes outside
// printable ASCII as \xHH), numbers as b:/i:/f:/d:/L: with their own view, null.
inline std::string dump(engine::CCObject* object) {
    using namespace engine;
    using namespace razorbill;
    // A null pointer gives "<nil>", while an RZNull object gives "null", so a missing value can't
    // pass for an explicit null.
    if (!object) return "<nil>";
    if (auto* d = dynamic_cast<CCDictionary*>(object)) {
        std::string out = "{";
        bool first = true;
        CCDictElement* e = nullptr;
        CCDICT_FOREACH(d, e) {
            if (!first) out += ",";
            first = false;
            out += "\"" + e->getStrKeyString() + "\":" + dump(e->getObject());
        }
        return out + "}";
    }
    if (auto* a = dynamic_cast<CCArray*>(object)) {
        std::string out = "[";
        for (unsigned i = 0; i < a->count(); ++i) {
            if (i) out += ",";
            out += dump(a->objectAtIndex(i));
        }
        return out + "]";
    }
    if (auto* s = dynamic_cast<CCString*>(object)) {
        std::string out = "s\"";
        // The bytes are read as unsigned: a negative char would widen to a negative int, and 0xE4
        // would print as FFFFFFE4 instead of E4.
        for (unsigned char c : s->getString()) {
            if (c >= 32 && c < 127) {
                out += static_cast<char>(c);
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            }
        }
        return out + "\"";
    }
    if (auto* n = dynamic_cast<RZNumber*>(object)) {
        char buf[64];
        switch (n->valueType()) {
            case 0:
                return n->boolValue() ? "b:true" : "b:false";
            case 1:
                std::snprintf(buf, sizeof buf, "i:%d", n->intValue());
                return buf;
            case 2:
                // Nine significant digits tell any two floats apart, and the seventeen used below
                // do so for doubles, so values that differ never share a rendering.
                std::snprintf(buf, sizeof buf, "f:%.9g", n->floatValue());
                return buf;
            case 3:
                std::snprintf(buf, sizeof buf, "d:%.17g", n->doubleValue());
                return buf;
            default:
                std::snprintf(buf, sizeof buf, "L:%lld", n->int64Value());
                return buf;
        }
    }
    if (dynamic_cast<RZNull*>(object)) return "null";
    return "<other>";
}

// The trace as "code:message" lines, first to last.
inline std::vector<std::string> traceOf(engine::CCArray* trace) {
    std::vector<std::string> out;
    if (!trace) return out;
    for (unsigned i = 0; i < trace->count(); ++i) {
        // The cast is unchecked, so every element of the trace must be an RZError.
        auto* error = static_cast<razorbill::RZError*>(trace->objectAtIndex(i));
        out.push_back(std::to_string(error->getCode()) + ":" + error->getLocalizedDescription());
    }
    return out;
}

}  // namespace rzkit_test
