#include "Shell.h"

#include <SDL2/SDL.h>
#include <cxxabi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <typeinfo>

#include "AppController.h"
#include "BundleSettings.h"
#include "EngineExtension/CCRandomUtil.h"
#include "PhoneServices.h"
#include "ProgramParts.h"
#include "RZBridge_Linux.h"
#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "audio/CDAudioThreads.h"
#include "audio/CDNotifications.h"
#include "audio/SimpleAudioEngine_Linux.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCCountedWork.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCApplicationLifecycle.h"
#include "engine/platform/linux/CCDirectorCaller.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/textures/CCTextureCache.h"
#include "network/HttpClient.h"
#include "platform/AlertService.h"
#include "platform/AnalyticsService.h"
#include "platform/AudioSessionService.h"
#include "platform/Configuration.h"
#include "platform/FrameCapture.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/PathRules.h"
#include "platform/ServiceSlot.h"
#include "platform/UrlService.h"
#include "platform/UserDefaults.h"

namespace razorbill {

namespace {

Shell* s_current = nullptr;
std::atomic<bool> s_stopSignal{false};
bool s_seedGiven = false;
uint32_t s_seed = 0;

void onStopSignal(int) { s_stopSignal = true; }

void installStopSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::string stateHome() {
    const char* value = std::getenv("XDG_STATE_HOME");
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state";
}

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

// Whether files can be made in the folder (made when missing): a file is made there and
// removed again, which also holds for a user the permission bits do not stop.
bool usableFolder(const std::string& folder, std::string* reason) {
    if (!createFolders(folder)) {
        struct stat info;
        *reason = ::stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) ? "not a folder"
                                                                               : "cannot make the folder";
        return false;
    }
    std::string probe = withSlash(folder) + ".lanternfall-probe-XXXXXX";
    const int fd = ::mkstemp(&probe[0]);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace

ScriptVerbTable shellScriptVerbs() {
    return {
        {"scheme-installed",
         {1, 1,
          [](const ScriptArgs& args) -> std::string {
              const std::string& scheme = args[0];
              bool ok = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0]));
              for (char c : scheme) {
                  ok =
                      ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
              }
              return ok ? std::string() : "\"" + scheme + "\" is not a URL scheme";
          },
          [](const ScriptArgs& args) {
              Configuration::shared().markSchemeInstalled(args[0]);
              Journal::write("configuration", "scheme-installed", {{"scheme", args[0]}});
          }}},
        {"available",
         {2, 2,
          [](const ScriptArgs& args) -> std::string {
              return args[1] == "on" || args[1] == "off" ? std::string() : "expected SERVICE on|off";
          },
          [](const ScriptArgs& args) {
              Configuration::shared().setServiceAvailable(args[0], args[1] == "on");
              Journal::write("configuration", "available",
                             {{"name", args[0]}, {"available", args[1] == "on" ? "1" : "0"}});
          }}},
        // Holds the frame until every HTTP request sent so far has its answer, so a run against
        // a real server gets its answers at the same frames every time (at most 30 s of waiting).
        {"network settle",
         {0, 0, nullptr,
          [](const ScriptArgs&) {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              bool settled = true;
              if (engine::CCHttpClient::getOutstandingRequestCount() > 0) {
                  engine::CCHttpClient* client = engine::CCHttpClient::getInstance();
                  while (client->getPendingResponseCount() <
                         engine::CCHttpClient::getOutstandingRequestCount()) {
                      if (std::chrono::steady_clock::now() >= deadline) {
                          settled = false;
                          break;
                      }
                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                  }
              }
              Journal::write("network", settled ? "settled" : "settle-timeout");
          }}},
    };
}

namespace {

// Resident memory of the process in KiB, 0 when unknown.
long residentKiB() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The class a scene shows: its own when derived, else that of its first child (a layer's
// scene() wraps the layer in a plain scene).
std::string sceneName(engine::CCScene* scene) {
    const engine::CCObject* shown = scene;
    if (typeid(*scene) == typeid(engine::CCScene) && scene->getChildren() &&
        scene->getChildren()->count() > 0)
        shown = scene->getChildren()->objectAtIndex(0);
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*shown).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(*shown).name();
    std::free(name);
    return text;
}

}  // namespace

Shell* Shell::current() { return s_current; }

Shell::Shell() { s_current = this; }

Shell::~Shell() {
    if (s_current == this) s_current = nullptr;
}

bool shellSeed(uint32_t* seed) {
    if (s_seedGiven && seed) *seed = s_seed;
    return s_seedGiven;
}

int Shell::configure(int argc, const char* const* argv) {
    const int parsed = parseShellOptions(argc, argv, &options_);
    if (parsed >= 0) return parsed;

    if (!options_.resourceDirectory.empty())
        engine::CCFileUtilsLinux::setResourceRoot(options_.resourceDirectory);
    const std::string resources = engine::CCFileUtilsLinux::getResourceRoot();
    std::string error;
    BundleInfo bundle;
    if (!BundleInfo::read(resources + "Info.plist", &bundle, &error)) {
        std::cerr << "lanternfall: " << error << "\n";
        return kExitUsage;
    }
    BundleInfo::shared() = bundle;
    if (options_.version) {
        std::cout << (bundle.name.empty() ? "lanternfall" : bundle.name) << " " << bundle.version << "\n";
        return 0;
    }
    if (!loadLayeredSettings(resources, options_.settingsFile, &error)) {
        std::cerr << "lanternfall: " << error << "\n";
        return kExitUsage;
    }

    s_seedGiven = options_.seedGiven;
    s_seed = options_.seed;

    // The device: family, frame and language, for the engine, the foundation and the stand-ins.
    Configuration& configuration = Configuration::shared();
    configuration.setTablet(options_.tablet);
    configuration.setHeadless(options_.headless);
    configuration.setDataFolder(options_.dataDirectory);
    configuration.setScreenSize(engine::CCSize(static_cast<float>(options_.frameWidth()),
                                               static_cast<float>(options_.frameHeight())));
    engine::CCApplication::setTargetPlatform(options_.tablet ? engine::kTargetIpad : engine::kTargetIphone);
    RZPlatformInfo::setTablet(options_.tablet);
    if (!options_.language.empty()) engine::CCApplication::setPreferredLanguage(options_.language.c_str());
    // Folders are only named here; they are made when first used.
    if (!options_.dataDirectory.empty()) engine::CCFileUtilsLinux::setDataDirectory(options_.dataDirectory);
    return -1;
}

int Shell::readScript() {
    if (options_.scriptFile.empty()) return -1;
    ControlScript::setFrameSize(options_.frameWidth(), options_.frameHeight());
    std::string error;
    if (!ControlScript::shared().load(options_.scriptFile, &error)) {
        std::cerr << "lanternfall: " << error << "\n";
        return kExitUsage;
    }
    return -1;
}

bool Shell::openJournal() {
    std::string folder;
    if (!options_.dataDirectory.empty()) {
        folder = withSlash(options_.dataDirectory);
    } else {
        folder = stateHome() + "/lanternfall/";
    }
    const std::string path = folder + "journal.jsonl";
    std::string reason = "cannot make the folder";
    if (!createFolders(folder) || !Journal::open(path, &reason)) {
        // A diagnostic only: the game plays on without it.
        std::cerr << "lanternfall: " << path << ": cannot write the journal: " << reason
                  << "; playing on without it\n";
        return false;
    }
    return true;
}

namespace {

// Whether a display or a video driver is named. SDL without one would fall back to its
// offscreen driver and the game would run where nobody sees it.
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int Shell::openVideo() {
    // Ours handle SIGINT and SIGTERM: the frame loop takes them through terminate.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    engine::EAGLView::setHeadless(options_.headless);
    if (!options_.headless && !hasDisplay()) {
        std::cerr << "lanternfall: cannot open the window: no display (DISPLAY and WAYLAND_DISPLAY are not "
                     "set)\nlanternfall: use --headless to run without a window\n";
        return 1;
    }
    if (!engine::EAGLView::openVideo()) {
        std::cerr << "lanternfall: cannot open the window: " << engine::EAGLView::failureReason() << "\n";
        if (!options_.headless) std::cerr << "lanternfall: use --headless to run without a window\n";
        return 1;
    }
    return -1;
}

int Shell::run(ProgramParts& parts) {
    // 1. The window: SDL's video and the GL view. A program that cannot show anything ends
    // before it writes anything. Ends last: the view goes with the controller.
    const int video = openVideo();
    if (video >= 0) return video;
    controller_ = std::make_unique<AppController>();
    parts.started("window", [this] { controller_.reset(); });
    if (!controller_->openWindow(options_.frameWidth(), options_.frameHeight())) {
        std::cerr << "lanternfall: cannot open the window: " << engine::EAGLView::failureReason() << "\n";
        return 1;
    }
    // 2. The data folder holds the saves: one that cannot be used is refused before anything
    // is written.
    std::string reason;
    if (!options_.dataDirectory.empty() && !usableFolder(options_.dataDirectory, &reason)) {
        std::cerr << "lanternfall: " << options_.dataDirectory << ": cannot use the data folder: " << reason
                  << "\n";
        return kExitUsage;
    }
    // 3. The journal, closed last of what writes.
    openJournal();
    parts.started("journal", [] { Journal::close(); });
    Journal::setFrame(0);
    Journal::write(
        "shell", "start",
        {{"device", Configuration::shared().deviceFamily()},
         {"size", std::to_string(options_.frameWidth()) + "x" + std::to_string(options_.frameHeight())},
         {"headless", options_.headless ? "1" : "0"},
         {"fixed-dt", options_.fixedDelta ? "1" : "0"}});
    // 4. The main queue: what other threads post. Tasks still waiting at the end are dropped.
    parts.started("main queue", [] { MainQueue::clear(); });
    // 5. The services createServices installed: they write the journal and post to the queue
    // (the leaderboard's worker is joined as it goes), so they end before both, and after
    // everything that uses them.
    parts.started("services", [] { uninstallServices(); });

    // 6. Files: saves killed half-way in an earlier run left their temporary files.
    const std::string preferences = engine::CCFileUtilsLinux::getDocumentsPath() + "Preferences/";
    const std::string identifier =
        BundleInfo::shared().identifier.empty() ? "lanternfall" : BundleInfo::shared().identifier;
    for (const std::string& folder :
         {engine::CCFileUtilsLinux::getDocumentsPath(), preferences,
          engine::CCFileUtilsLinux::getCachesPath(), phoneServicesFolder() + "Shared/"})
        engine::ccRemoveStaleTemporaryFiles(folder);
    UserDefaults::standard().setFile(preferences + identifier + ".plist");
    // The engine's autorelease pools, emptied after the audio engine.
    parts.started("autorelease pools", [] { engine::CCPoolManager::purgePoolManager(); });

    // 7. Audio: the session, then the engine (made when first played) and its loader threads.
    AudioSessionService::shared()->start();
    parts.started("audio", [] {
        audio::SimpleAudioEngine_Linux::end();  // closes its OpenAL devices before the library unloads
        audio::CDJoinAudioThreads();
    });

    // 8. The clock: seed, stop signals, the frame caller and its limits. Ends with the
    // director, after the parts that follow.
    if (options_.seedGiven) engine::CCRandomUtil::seed(options_.seed);
    installStopSignals();
    const std::string title = BundleInfo::shared().displayName.empty() ? BundleInfo::shared().name
                                                                       : BundleInfo::shared().displayName;
    engine::EAGLView::setWindowTitle(title.empty() ? "Lanternfall" : title.c_str());
    engine::CCDirectorCaller::setFixedDelta(options_.fixedDelta);
    engine::CCDirectorCaller::setRealTimePacing(!(options_.headless && options_.fixedDelta));
    engine::CCDirectorCaller::setFrameLimit(options_.frames);
    engine::CCDirectorCaller::setBeforeFrameHook([this](uint64_t frame) { beforeFrame(frame); });
    for (const ScreenshotRequest& request : options_.screenshots)
        screenshots_[request.frame].push_back(request.file);
    parts.started("clock", [] {
        engine::CCDirectorCaller::setBeforeFrameHook(nullptr);
        engine::CCDirector* director = engine::CCDirector::sharedDirector();
        director->end();
        director->mainLoop();
        engine::CCDirectorCaller::destroy();
    });

    // 9. The HTTP client, made with the first request; its worker stops before the director
    // it dispatches through goes.
    parts.started("http client", [] { engine::CCHttpClient::destroyInstance(); });

    // 10. The phone-service helpers (leaderboard manager, share kit, picture saver), made as
    // the application launches; stopped before the services they use are uninstalled.
    parts.started("phone services", [] { stopPhoneServices(); });

    // 11. The application: the game, its advertisements, analytics and messaging.
    if (!controller_->didFinishLaunching(options_.frameWidth(), options_.frameHeight())) {
        std::cerr << "lanternfall: cannot open the window: " << engine::EAGLView::failureReason() << "\n";
        return 1;
    }
    controller_->glView()->addPresentHook([this]() { afterFrameDrawn(); });
    parts.started("application", [this] { endApplication(); });

    engine::CCDirectorCaller::runLoop();
    parts.end();
    return failedScreenshots_ || stuckWorker_ ? 1 : 0;
}

void Shell::endApplication() {
    // However the loop ended, the application goes the way of a closed window.
    if (engine::CCApplicationLifecycle::getState() != engine::ApplicationState::Terminated) {
        const bool frameLimit =
            options_.frames != 0 && engine::CCDirectorCaller::getFrameCount() >= options_.frames;
        if (!frameLimit) Journal::write("shell", "director-ended");
        engine::CCApplicationLifecycle::terminate();
    }
    MainQueue::drain();
    audio::CDPumpMainThread();
    Journal::write("shell", "end", {{"frames", std::to_string(engine::CCDirectorCaller::getFrameCount())}});
}

void Shell::beforeFrame(uint64_t frame) {
    frame_ = frame;
    Journal::setFrame(frame);
    if (s_stopSignal.exchange(false)) {
        Journal::write("shell", "stop-signal");
        engine::CCApplicationLifecycle::terminate();
    }
    journalNewScene();
    ControlScript::shared().runFrame(frame, *this);
    // On the virtual clock an answer worked out on another thread lands on the next frame
    // however busy the machine is, so a run replays exactly. A worker that does not answer
    // in time would make the replay depend on the machine: the run ends with an error.
    if (options_.fixedDelta && !stuckWorker_ && !engine::CCCountedWork::waitUntilNone(kWorkerWaitSeconds)) {
        stuckWorker_ = true;
        const int underWay = engine::CCCountedWork::underWay();
        Journal::write(
            "shell", "worker-wait-timeout",
            {{"under-way", std::to_string(underWay)}, {"seconds", std::to_string(kWorkerWaitSeconds)}});
        std::cerr << "lanternfall: Shell::beforeFrame(): " << underWay
                  << " piece(s) of work for the main thread still under way after " << kWorkerWaitSeconds
                  << " s at frame " << frame << "; a --fixed-dt run cannot replay exactly, ending it\n";
        engine::CCApplicationLifecycle::terminate();
    }
    MainQueue::drain();
    audio::CDPumpMainThread();
}

// Once per scene that settled in (transitions pass), before the script or the player can
// touch it: the screen shown, and with --journal-memory the counts, which the same screen
// entered again should find the same.
void Shell::journalNewScene() {
    engine::CCScene* scene = engine::CCDirector::sharedDirector()->getRunningScene();
    if (!scene || scene->m_uID == sceneId_ || dynamic_cast<engine::CCTransitionScene*>(scene)) return;
    sceneId_ = scene->m_uID;
    const std::string name = sceneName(scene);
    Journal::write("screen", "shown", {{"screen", name}});
    // The launch screen gave way to the first screen: the start-up step has run.
    if (++scenesShown_ == 2) {
        if (AnalyticsService* analytics = AnalyticsService::shared()) analytics->startUpFinished();
    }
    if (!options_.journalMemory) return;
    Journal::write("shell", "memory",
                   {{"scene", name},
                    {"objects", std::to_string(engine::CCObject::liveObjectCount())},
                    {"textures", std::to_string(engine::CCTextureCache::sharedTextureCache()->count())},
                    {"rss-kib", std::to_string(residentKiB())}});
}

void Shell::afterFrameDrawn() {
    if (!firstFramePresented_) {
        firstFramePresented_ = true;
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.6f", std::chrono::duration<double>(since).count());
        Journal::write("shell", "first-frame", {{"monotonic", seconds}});
    }
    auto it = screenshots_.find(frame_);
    if (it == screenshots_.end()) return;
    engine::EAGLView* view = controller_ ? controller_->glView() : nullptr;
    for (const std::string& file : it->second) {
        if (view && saveFrameAsPng(file, view->getWidth(), view->getHeight())) {
            Journal::write("screenshot", "saved", {{"file", file}});
        } else {
            ++failedScreenshots_;
            Journal::write("screenshot", "failed", {{"file", file}});
            std::cerr << "lanternfall: " << file << ": cannot save the screenshot\n";
        }
    }
    screenshots_.erase(it);
}

void Shell::tap(int x, int y) {
    Journal::write("script", "tap", {{"x", std::to_string(x)}, {"y", std::to_string(y)}});
    engine::EAGLView* view = engine::EAGLView::sharedEGLView();
    if (!view) return;
    const engine::EAGLTouch touch{engine::kMouseTouchId, static_cast<float>(x), static_cast<float>(y)};
    view->touchesBegan(&touch, 1);
    view->touchesEnded(&touch, 1);
}

void Shell::touch(const std::string& phase, int64_t id, int x, int y) {
    Journal::write("script", "touch", {{"phase", phase}, {"id", std::to_string(id)}});
    engine::EAGLView* view = engine::EAGLView::sharedEGLView();
    if (!view) return;
    const engine::EAGLTouch touch{id, static_cast<float>(x), static_cast<float>(y)};
    if (phase == "down") {
        view->touchesBegan(&touch, 1);
    } else if (phase == "move") {
        view->touchesMoved(&touch, 1);
    } else if (phase == "up") {
        view->touchesEnded(&touch, 1);
    } else {
        view->touchesCancelled(&touch, 1);
    }
}

void Shell::key(const std::string& name) {
    Journal::write("script", "key", {{"key", name}});
    engine::EAGLView* view = engine::EAGLView::sharedEGLView();
    if (!view || !view->window()) return;
    // "back" and "menu" are pressed; the others are "NAME down" or "NAME up".
    static const std::map<std::string, SDL_Keycode> kKeys = {
        {"back", SDLK_ESCAPE}, {"menu", SDLK_MENU},   {"left", SDLK_LEFT}, {"right", SDLK_RIGHT},
        {"a", SDLK_a},         {"z", SDLK_z},         {"l", SDLK_l},       {"m", SDLK_m},
        {"space", SDLK_SPACE}, {"enter", SDLK_RETURN}};
    const size_t space = name.find(' ');
    const auto found = kKeys.find(name.substr(0, space));
    if (found == kKeys.end()) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = space != std::string::npos && name.substr(space + 1) == "up" ? SDL_KEYUP : SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(view->window());
    event.key.keysym.sym = found->second;
    view->handleEvent(event);
}

void Shell::app(const std::string& event) {
    Journal::write("script", "app", {{"name", event}});
    if (event == "resign") {
        engine::CCApplicationLifecycle::resignActive();
    } else if (event == "active") {
        engine::CCApplicationLifecycle::becomeActive();
    } else if (event == "background") {
        engine::CCApplicationLifecycle::enterBackground();
    } else if (event == "foreground") {
        engine::CCApplicationLifecycle::enterForeground();
    } else if (event == "memory-warning") {
        engine::CCApplicationLifecycle::receiveMemoryWarning();
    }
}

void Shell::alert(int tag, int button) {
    Journal::write("script", "alert", {{"tag", std::to_string(tag)}, {"button", std::to_string(button)}});
    AlertService::shared()->press(tag, button);
}

void Shell::openUrl(const std::string& url) {
    Journal::write("script", "open-url");
    if (controller_) controller_->handleOpenURL(url);
}

void Shell::screenshot(const std::string& file) {
    Journal::write("script", "screenshot", {{"file", file}});
    screenshots_[frame_].push_back(file);
}

void Shell::quit() {
    Journal::write("script", "quit");
    engine::CCApplicationLifecycle::terminate();
}

int ApplicationMain(int argc, char** argv, const std::function<void()>& createServices) {
    // The game reaches the shell only through the bridge table.
    installShellBridge();
    Shell shell;
    // Declared after the shell: the parts end before it goes, whichever way this returns.
    ProgramParts parts;
    int status = shell.configure(argc, argv);
    if (status >= 0) return status;
    if (createServices) createServices();
    status = shell.readScript();
    if (status < 0) status = shell.run(parts);
    // A start refused before the services' part left them installed: they end here, not at exit.
    parts.end();
    uninstallServices();
    return status;
}

}  // namespace razorbill
