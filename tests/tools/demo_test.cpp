/*
 * Runs the demo program as a child process and judges it from outside, by its exit status and by
 * what it writes to standard error. Both tests go through one helper, which keeps the two output
 * files in a temporary folder and hands back the status and the error text. The first test gives
 * argument lists that must be refused with status 2, the second a list that must run to its end
 * with status 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_program.h"
#include "support/temp_files.h"

namespace {

struct DemoRun {
    // Stays -1 when the program cannot be started, which is neither of the statuses the tests
    // expect, so a failed start fails the test.
    int status = -1;
    std::string errors;
};

// Runs the demo headless with the given arguments; its errors are returned.
DemoRun runDemo(const std::vector<std::string>& arguments) {
    lftest::TempFolder folder("lf_demo");
    std::vector<std::string> argv{LF_DEMO_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    lftest::ChildProgram program;
    DemoRun run;
    // The variable makes SDL use its offscreen driver, so a run needs no display even when
    // --headless is not among the arguments.
    if (!program.start(argv, {{"SDL_VIDEODRIVER", "offscreen"}}, folder / "out.txt", folder / "err.txt"))
        return run;
    run.status = program.wait(lftest::ChildProgram::kProgramDeadlineSeconds);
    const std::vector<unsigned char> errors = lftest::readFile(folder / "err.txt");
    run.errors.assign(errors.begin(), errors.end());
    return run;
}

}  // namespace

// A bad value says which option and what it takes, then shows the usage; nothing runs.
TEST(DemoProgram, RefusesBadValuesSayingWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The messages are looked for as substrings, so later cases of an option give just the start
    // of theirs. The long run of nines overflows unsigned long and must be refused, not cut to the
    // largest value.
    const Case cases[] = {
        {{"--frames", "-3"}, "--frames takes a whole number of frames from 1, not '-3'"},
        {{"--frames", "0"}, "--frames takes a whole number of frames from 1, not '0'"},
        {{"--frames", "12x"}, "--frames takes a whole number of frames from 1, not '12x'"},
        {{"--frames", "99999999999999999999999"}, "--frames takes a whole number"},
        {{"--frames"}, "--frames needs a value"},
        {{"--size", "640"}, "--size takes WxH, each side 1 to 8192 pixels, not '640'"},
        {{"--size", "0x480"}, "--size takes WxH"},
        {{"--size", "640x480junk"}, "--size takes WxH"},
        {{"--size", "9000x480"}, "--size takes WxH"},
        {{"--tap", "5:10"}, "--tap takes N:X:Y (frame, then pixels from the top left), not '5:10'"},
        {{"--tap", "5:10:20:30"}, "--tap takes N:X:Y"},
        {{"--tap", "-1:10:20"}, "--tap takes N:X:Y"},
        {{"--back", "soon"}, "--back takes a frame number, not 'soon'"},
        {{"--screenshot", "x.png"}, "--screenshot needs --frames"},
        {{"--speed", "2"}, "unknown option: --speed"},
    };
    for (const Case& c : cases) {
        const DemoRun run = runDemo(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.errors.find(std::string("lanternfall_demo: ") + c.message), std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.find("usage: lanternfall_demo"), std::string::npos) << c.message;
    }
}

// Good values, a tap with a negative (outside) coordinate among them, run the frames and end.
TEST(DemoProgram, RunsTheFramesAskedFor) {
    // Frames count from 0, so the tap at 1 and the key at 2 both fall within the 3 frames run.
    const DemoRun run =
        runDemo({"--headless", "--frames", "3", "--size", "320x200", "--tap", "1:-5:10", "--back", "2"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("usage:"), std::string::npos) << run.errors;
}
