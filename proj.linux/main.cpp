#include <cstdio>
#include <cstring>

#include "engine.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::puts("usage: lanternfall [--help]");
            return 0;
        }
    }
    engine::CCLog("%s", "lanternfall: the game is not built yet");
    return 0;
}
