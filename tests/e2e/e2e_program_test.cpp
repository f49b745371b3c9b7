#include <gtest/gtest.h>

#include <string>

#include "play_through.h"

namespace {

using lfe2e::ProgramRun;

class EndToEnd : public lfe2e::PlayThroughTest {};

// The exit path frees every phone-service helper exactly once: a plain run ends with status
// 0, never with an abort from the allocator (seen in Release only).
TEST_F(EndToEnd, APlainRunExitsNormally) {
    const ProgramRun result = run({"--frames", "120"});
    EXPECT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err;
    EXPECT_EQ(result.err.find("double free"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("corrupted"), std::string::npos) << result.err;
}

// Leaving from the menu with the back key ends the director first; the audio engine still
// closes its OpenAL devices, or the library's own exit cleanup races its mixer threads and
// aborts now and then.
TEST_F(EndToEnd, TheBackKeyFromTheMenuExitsNormallyWithTheAudioDevicesClosed) {
    const ProgramRun result = run({"--script", lfe2e::kScripts + "back_key_exit.txt"});
    EXPECT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err;
    EXPECT_EQ(result.err.find("devices not closed"), std::string::npos) << result.err;
    EXPECT_TRUE(lfe2e::contains(result.journal, "\"frame\":260,\"service\":\"shell\",\"event\":\"end\""))
        << "the menu's back key did not close the program at its frame";
}

}  // namespace
