#pragma once
// The program's shell: the command line, bundle facts and settings, folders, the journal,
// the control script, screenshots and the frame loop around AppController.
//
// main() runs ApplicationMain with a function that creates the program's services; each
// service installs itself (XxxService::install) and registers its script verbs
// (ScriptRegistry::shared().add) there, before the script is read.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ShellOptions.h"
#include "platform/ControlScript.h"

class AppController;

namespace razorbill {

class Shell : public ScriptTarget {
public:
    // The running shell, or null.
    static Shell* current();

    Shell();
    ~Shell() override;

    // The command line, bundle facts and settings. -1 to go on, else the exit status (after
    // printing what --help, --version or a refusal print). Writes nothing.
    int configure(int argc, const char* const* argv);
    // The control script, read once services registered their verbs. -1 or the exit status.
    int readScript();
    // Launches AppController and runs frames until the application terminates. The exit
    // status: 0, 1 when the window cannot be opened (said on stderr before anything is
    // written) or a screenshot could not be saved, kExitUsage when the data folder cannot be
    // used. A journal that cannot be written is said once; the game plays on.
    int run();

    const ShellOptions& options() const { return options_; }
    // The frame running now (from 0).
    uint64_t currentFrame() const { return frame_; }

    // ScriptTarget.
    void tap(int x, int y) override;
    void touch(const std::string& phase, int64_t id, int x, int y) override;
    void key(const std::string& name) override;
    void app(const std::string& event) override;
    void alert(int tag, int button) override;
    void openUrl(const std::string& url) override;
    void screenshot(const std::string& file) override;
    void quit() override;

private:
    // SDL's video for the window (or headless). -1 to go on, else 1 after saying why on stderr.
    int openVideo();
    void beforeFrame(uint64_t frame);
    void afterFrameDrawn();
    // False (said on the standard error) when the journal cannot be written.
    bool openJournal();
    void journalNewScene();

    ShellOptions options_;
    AppController* controller_ = nullptr;
    uint64_t frame_ = 0;
    std::map<uint64_t, std::vector<std::string>> screenshots_;
    int failedScreenshots_ = 0;
    bool firstFramePresented_ = false;
    unsigned int sceneId_ = 0;
    int scenesShown_ = 0;
};

// The --seed value; false when none was given.
bool shellSeed(uint32_t* seed);

// The program: Shell::configure, createServices, Shell::readScript, Shell::run.
int ApplicationMain(int argc, char** argv, const std::function<void()>& createServices);

}  // namespace razorbill
