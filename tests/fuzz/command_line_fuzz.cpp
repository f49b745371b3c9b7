// The program's command line: any arguments (the input split at zero bytes) are taken or
// refused; nothing is opened either way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ShellOptions.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments = {"lanternfall"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty()) arguments.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    razorbill::ShellOptions options;
    razorbill::parseShellOptions(static_cast<int>(arguments.size()), argv.data(), &options);
    return 0;
}
