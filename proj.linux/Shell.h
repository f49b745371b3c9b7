#pragma once
// The program's shell: the command line, bundle facts and settings, folders, the journal,
// the control script, screenshots and the frame loop around AppController.
//
// main() runs ApplicationMain with a function that creates the program's services; each
// service installs itself (XxxService::install) and registers its script verbs
// (ScriptRegistry::shared().add) there, before the script is read.
//
// The program's start and exit order. ApplicationMain owns the parts (ProgramParts); they
// start in this order and end in the reverse order when the frame loop ends, or, when a step
// is refused, those already up end the same way. Nothing ends at exit on its own.
//
//   start (Shell::configure, createServices, Shell::readScript, Shell::run)   end
//   -  command line, bundle facts, settings; services: stand-ins installed,   (nothing written)
//      their verbs; the script
//   1. window: SDL's video, the window and the GL view                        GL view released
//   2. the data folder is checked                                             -
//   3. journal                                                                closed
//   4. main queue                                                             waiting tasks dropped
//   5. services: every stand-in installed before start (their slots noted)    uninstalled, their
//                                                                             workers joined
//   6. files: stale temporary files, the preferences file; autorelease pools  pools purged
//   7. audio: session; the engine and loader threads (made when first used)   devices closed,
//                                                                             threads joined
//   8. clock: seed, stop signals, frame caller and limits                     director ended
//   9. HTTP client (made with the first request)                              worker stopped
//  10. phone services: the helpers over them (made as the application         stopped
//      launches)
//  11. application: launch, the game, ads, analytics, messaging               terminated, queue
//      -- frame loop --                                                       drained, "end"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ShellOptions.h"
#include "platform/ControlScript.h"

class AppController;

namespace razorbill {

class ProgramParts;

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
    // Starts the parts in the order above (each named in parts with its end), launches
    // AppController and runs frames until the application terminates, then ends the parts.
    // The exit status: 0, 1 when the window cannot be opened (said on stderr before anything
    // is written), a screenshot could not be saved or, under --fixed-dt, a worker did not
    // answer within 10 s (journaled as "worker-wait-timeout"), kExitUsage when the data folder cannot
    // be used. A journal that cannot be written is said once; the game plays on.
    int run(ProgramParts& parts);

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
    // The application's end: terminated when the loop ended otherwise, the main queue drained
    // and the journal's "end" line.
    void endApplication();
    void journalNewScene();

    ShellOptions options_;
    std::unique_ptr<AppController> controller_;
    uint64_t frame_ = 0;
    std::map<uint64_t, std::vector<std::string>> screenshots_;
    int failedScreenshots_ = 0;
    // A worker did not answer within kWorkerWaitSeconds under --fixed-dt: the run ends with 1.
    bool stuckWorker_ = false;
    static constexpr int kWorkerWaitSeconds = 10;
    bool firstFramePresented_ = false;
    unsigned int sceneId_ = 0;
    int scenesShown_ = 0;
};

// The shell's own "service" verbs: scheme-installed, available, network settle.
ScriptVerbTable shellScriptVerbs();

// The --seed value; false when none was given.
bool shellSeed(uint32_t* seed);

// The program: Shell::configure, createServices, Shell::readScript, Shell::run.
int ApplicationMain(int argc, char** argv, const std::function<void()>& createServices);

}  // namespace razorbill
