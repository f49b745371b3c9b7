#pragma once
// Helpers shared by the resource tests of this folder.

#include <string>

#include "support/temp_files.h"

namespace resource_test {

inline const std::string& dataFolder() {
    static const std::string folder = std::string(LF_TEST_SOURCE_DIR) + "/engine/platform/data/";
    return folder;
}

using lftest::readFile;
using lftest::writeFile;
using lftest::writeText;

class TempFolder : public lftest::TempFolder {
public:
    TempFolder() : lftest::TempFolder("lf_res") {}
};

}  // namespace resource_test
