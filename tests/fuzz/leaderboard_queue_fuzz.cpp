// The queue of scores waiting to be reported (leaderboard.arch): any bytes give a queue
// (empty when damaged) that is written and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "GameCenter/LeaderboardQueue.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LeaderboardQueue queue = LeaderboardQueue::deserialize(data, size);
    const std::vector<unsigned char> bytes = queue.serialize();
    const LeaderboardQueue again = LeaderboardQueue::deserialize(bytes.data(), bytes.size());
    if (again.entries() != queue.entries()) {
        std::fprintf(stderr, "a queue written reads back as another\n");
        std::abort();
    }
    fuzz::MemoryFile file(data, size);
    LeaderboardQueue::load(file.path());
    return 0;
}
