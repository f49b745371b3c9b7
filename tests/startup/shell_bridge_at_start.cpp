// Linked into the test, fuzz and benchmark programs that run game code with the shell's
// services: installs the shell's bridge table before main, as the program does when it starts.
#include "RZBridge_Linux.h"

namespace {

const bool s_installed = [] {
    razorbill::installShellBridge();
    return true;
}();

}  // namespace
