/*
 * Draws from std::rand behind one flag that both ways of seeding set, so a draw never reseeds a
 * generator seeded here.
 */
#include "EngineExtension/CCRandomUtil.h"

#include <cstdlib>
#include <ctime>

namespace engine {

namespace {
bool s_bRandomUitlInitialize = false;
}  // namespace

void CCRandomUtil::lazyInitialize() {
    if (s_bRandomUitlInitialize) return;
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    s_bRandomUitlInitialize = true;
}

void CCRandomUtil::seed(unsigned int value) {
    std::srand(value);
    s_bRandomUitlInitialize = true;
}

int CCRandomUtil::randomInt(int n) {
    lazyInitialize();
    // With n = 5 the remainder of 6 gives 0 to 5. An n of -1 would divide by zero.
    return std::rand() % (n + 1);
}

}  // namespace engine
