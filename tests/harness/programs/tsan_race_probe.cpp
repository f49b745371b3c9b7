// Two threads write one counter of ours without a lock: the thread checks must report it
// with the suite's own sanitizer options and suppressions.
#include <cstdio>
#include <thread>

namespace {
int s_counter = 0;
}

int main() {
    std::thread other([] { ++s_counter; });
    ++s_counter;
    other.join();
    std::printf("counter %d\n", s_counter);
    return 0;
}
