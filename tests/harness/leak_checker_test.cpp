#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Every test program ends with the leak checker stopping its threads and scanning their
// memory, including the thread-local blocks of libraries loaded with dlopen (Mesa, LLVM).
// A block that starts 16 bytes into a page once made the checker's tracer crash at exit,
// under the sanitizer options the tests run with; this program places one exactly there.
TEST(LeakChecker, SurvivesAThreadLocalBlockStartingSixteenBytesIntoAPage) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "built without AddressSanitizer";
#else
    const std::string command =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS}:quarantine_size_mb=0:thread_local_quarantine_size_kb=0\" '" +
        std::string(LF_TLS_BLOCK_PROGRAM) + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);

    ASSERT_TRUE(WIFEXITED(status)) << output;
    ASSERT_NE(WEXITSTATUS(status), 3) << "the heap was not arranged:\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("thread-local block at page offset 16"), std::string::npos) << output;
    EXPECT_EQ(output.find("Tracer caught"), std::string::npos) << output;
#endif
}

// The suppressions hide what the GL driver, fontconfig and D-Bus keep for themselves, never a
// whole library we ask for objects: a surface of ours left behind through SDL is reported,
// while a program that releases what it made passes quietly.
TEST(LeakChecker, ReportsOurLeaksThroughSdlButNotTheLibrariesOwnMemory) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "built without AddressSanitizer";
#else
    struct Case {
        const char* mode;
        bool reported;
    };
    for (const Case& c : {Case{"none", false}, Case{"surface", true}}) {
        SCOPED_TRACE(c.mode);
        const std::string command = "LSAN_OPTIONS=suppressions='" + std::string(LF_LSAN_SUPPRESSIONS) +
                                    "':print_suppressions=0 '" + std::string(LF_LIBRARY_LEAK_PROBE) + "' " +
                                    c.mode + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        const int status = pclose(pipe);

        ASSERT_TRUE(WIFEXITED(status)) << output;
        ASSERT_NE(output.find("probe: done"), std::string::npos) << output;
        if (c.reported) {
            EXPECT_NE(WEXITSTATUS(status), 0) << output;
            EXPECT_NE(output.find("LeakSanitizer: detected memory leaks"), std::string::npos) << output;
            EXPECT_NE(output.find("libSDL2"), std::string::npos) << output;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0) << output;
            EXPECT_EQ(output.find("detected memory leaks"), std::string::npos) << output;
        }
    }
#endif
}

}  // namespace
