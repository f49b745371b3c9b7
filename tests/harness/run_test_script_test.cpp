/*
 * Runs the real run_test.sh on a small shell program whose first ending is scripted through
 * environment variables, and checks when the script starts it a second time. Each case gets its
 * own folder, which holds the program, its run counter, the captured output and the rerun log. The
 * exit status, the note in the output, the log line and the counter must then all agree on whether
 * a rerun happened.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/child_program.h"
#include "support/temp_files.h"

namespace {

const std::string kScript = std::string(LF_TEST_SOURCE_DIR) + "/support/run_test.sh";

// A stand-in test program: its first run ends as the case says, every later run passes.
const char kProgram[] =
    "#!/bin/sh\n"
    "count=$(cat \"$0.runs\" 2>/dev/null || echo 0); echo $((count + 1)) > \"$0.runs\"\n"
    "if [ \"$count\" -gt 0 ]; then echo '[  PASSED  ] 1 test.'; exit 0; fi\n"
    "printf '%b' \"$FIRST_OUTPUT\"; exit \"$FIRST_STATUS\"\n";

}  // namespace

// run_test.sh runs a program again only when the leak checker's tracer crashed after every test
// passed, and says so both in the test's output and in the rerun log the suite prints at its end.
TEST(RunTestScript, RunsAgainOnlyAfterTheTracerCrashedAndLeavesAVisibleNote) {
    // firstStatus is what the program exits with on its first run; status is what the script
    // itself must return.
    struct Case {
        const char* what;
        const char* firstOutput;
        int firstStatus;
        int status;
        bool rerun;
    };
    // The doubled backslash leaves a literal \n in the variable, which the program's printf '%b'
    // turns into a line break. The second case has both the tracer line and a PASSED line, so the
    // FAILED line alone must prevent the rerun and keep status 1.
    const Case cases[] = {
        {"tracer crash after a pass", "[  PASSED  ] 3 tests.\\nTracer caught signal 11\\n", 1, 0, true},
        {"a failed test", "[  FAILED  ] A.B\\nTracer caught signal 11\\n[  PASSED  ] 2 tests.\\n", 1, 1,
         false},
        {"a crash of our own", "[  PASSED  ] 3 tests.\\nAddressSanitizer: heap-use-after-free\\n", 1, 1,
         false},
        {"a pass", "[  PASSED  ] 3 tests.\\n", 0, 0, false},
    };
    for (const Case& c : cases) {
        // A new folder per case makes the counter start at 0; a leftover .runs file would make the
        // first run pass at once.
        lftest::TempFolder folder("lf_run_test");
        const std::string program = folder / "program";
        lftest::writeText(program, kProgram);
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
        lftest::ChildProgram run;
        ASSERT_TRUE(run.start({kScript, program},
                              {{"FIRST_OUTPUT", c.firstOutput},
                               {"FIRST_STATUS", std::to_string(c.firstStatus)},
                               {"LF_TEST_RERUN_LOG", folder / "reruns.log"}},
                              folder / "out.txt", folder / "out.txt"));
        EXPECT_EQ(run.wait(60), c.status) << c.what;
        const std::vector<unsigned char> out = lftest::readFile(folder / "out.txt");
        const std::string output(out.begin(), out.end());
        const std::vector<unsigned char> log = lftest::readFile(folder / "reruns.log");
        const std::string note = "run_test.sh: the leak checker's tracer crashed after every test passed";
        EXPECT_EQ(output.find(note) != std::string::npos, c.rerun) << c.what << ": " << output;
        const std::string logged(log.begin(), log.end());
        EXPECT_EQ(logged.find(note + "; running again: " + program) != std::string::npos, c.rerun)
            << c.what << ": " << logged;
        const std::vector<unsigned char> runs = lftest::readFile(program + ".runs");
        // The counter is read, then written back plus one: a single run leaves 1, a rerun reads
        // that 1 and leaves 2.
        EXPECT_EQ(std::string(runs.begin(), runs.end()), c.rerun ? "2\n" : "1\n") << c.what;
    }
}
