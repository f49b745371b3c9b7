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

}  // namespace
