// lanternfall_demo: two scenes of coloured layers moving with actions, a menu that fades
// between them when clicked, and Escape logged by a keypad layer.

#include <SDL2/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DemoScenes.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCDirectorCaller.h"
#include "engine/platform/linux/EAGLView.h"

using namespace engine;

namespace {

const char* kUsage =
    "usage: lanternfall_demo [options]\n"
    "  --headless            no window: SDL's offscreen driver, fixed frame steps\n"
    "  --frames N            quit after N frames\n"
    "  --screenshot FILE     save the last frame as PNG (needs --frames)\n"
    "  --size WxH            frame size in pixels (default 960x640)\n"
    "  --tap N:X:Y           a left click at frame N, pixels from the top left (repeatable)\n"
    "  --back N              the Escape key at frame N (repeatable)\n"
    "  --help                this text\n";

struct Options {
    bool headless = false;
    // 0 stands for no --frames option, which works because parse refuses 0 as a value.
    unsigned long frames = 0;
    std::string screenshot;
    int width = 960;
    int height = 640;
    struct Tap {
        unsigned long frame;
        int x, y;
    };
    std::vector<Tap> taps;
    std::vector<unsigned long> backs;
};

// A frame number: decimal digits only, so "-3" or "12x" is refused rather than wrapped or cut.
bool parseNumber(const char* text, unsigned long* out) {
    if (!text[0]) return false;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    // strtoul sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const unsigned long value = std::strtoul(text, nullptr, 10);
    if (errno == ERANGE) return false;
    *out = value;
    return true;
}

// A pixel coordinate: an optional minus sign and decimal digits.
bool parseCoordinate(const std::string& text, int* out) {
    // The number of characters before the digits: 1 with a minus sign, otherwise 0.
    const size_t digits = text.size() > 0 && text[0] == '-' ? 1 : 0;
    // Refuses an empty text and a lone minus sign. The limit of five digits keeps the value within
    // -99999 to 99999, so atoi cannot overflow.
    if (text.size() == digits || text.size() - digits > 5) return false;
    for (size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    *out = std::atoi(text.c_str());
    return true;
}

// WxH, each side 1 to 8192.
bool parseSize(const std::string& text, int* width, int* height) {
    // Splits at the first x and leaves the rest to parseNumber: "640x480junk" fails on its second
    // part, and "0x480" passes both and fails the range check.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    unsigned long w = 0;
    unsigned long h = 0;
    if (!parseNumber(text.substr(0, x).c_str(), &w) || !parseNumber(text.substr(x + 1).c_str(), &h))
        return false;
    // Checked while still unsigned long, so the casts to int below cannot lose anything.
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// N:X:Y
bool parseTap(const std::string& text, Options::Tap* tap) {
    const size_t first = text.find(':');
    // A missing first colon is carried over as a missing second, so one check covers both. "5:10"
    // has just one colon and is refused there.
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return false;
    // A further colon ends up in the last part, so "5:10:20:30" fails on "20:30". The frame allows
    // no minus sign, but the coordinates do, so a tap may lie outside the window.
    return parseNumber(text.substr(0, first).c_str(), &tap->frame) &&
           parseCoordinate(text.substr(first + 1, second - first - 1), &tap->x) &&
           parseCoordinate(text.substr(second + 1), &tap->y);
}

// Says what is wrong, then how the program is used.
bool refuse(const std::string& message) {
    // The result is false in every case, so that parse can report and give up in one return
    // statement.
    std::fprintf(stderr, "lanternfall_demo: %s\n%s", message.c_str(), kUsage);
    return false;
}

// Fills the options from left to right, so a repeated single-value option keeps its last value. It
// returns false at the first error, when earlier options may already have been stored.
bool parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            // Leaves the program at once with success, so arguments after --help are not looked
            // at.
            std::exit(0);
        } else if (arg == "--headless") {
            options->headless = true;
            continue;
        }
        const bool takesValue = arg == "--frames" || arg == "--screenshot" || arg == "--size" ||
                                arg == "--tap" || arg == "--back";
        if (!takesValue) return refuse("unknown option: " + arg);
        if (i + 1 >= argc) return refuse(arg + " needs a value");
        // Takes the next argument whatever it looks like: "--screenshot --headless" names a file
        // called --headless and does not turn headless mode on.
        const std::string value = argv[++i];
        if (arg == "--frames") {
            if (!parseNumber(value.c_str(), &options->frames) || options->frames == 0)
                return refuse("--frames takes a whole number of frames from 1, not '" + value + "'");
        } else if (arg == "--screenshot") {
            options->screenshot = value;
        } else if (arg == "--size") {
            if (!parseSize(value, &options->width, &options->height))
                return refuse("--size takes WxH, each side 1 to 8192 pixels, not '" + value + "'");
        } else if (arg == "--tap") {
            Options::Tap tap{};
            if (!parseTap(value, &tap))
                return refuse("--tap takes N:X:Y (frame, then pixels from the top left), not '" + value +
                              "'");
            options->taps.push_back(tap);
        } else if (arg == "--back") {
            unsigned long frame = 0;
            if (!parseNumber(value.c_str(), &frame))
                return refuse("--back takes a frame number, not '" + value + "'");
            options->backs.push_back(frame);
        }
    }
    return true;
}

// Connects the engine's start, background and foreground calls to the director.
class DemoApplication : public CCApplication {
public:
    bool applicationDidFinishLaunching() override {
        CCDirector* director = CCDirector::sharedDirector();
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        director->setOpenGLView(view);
        // Scenes are laid out in 480 by 320 units whatever --size says, and the picture is scaled
        // to fit with its proportions kept. This comes before makeScene, which reads the window
        // size to place its nodes.
        view->setDesignResolutionSize(480, 320, kResolutionShowAll);
        director->setAnimationInterval(1.0 / 60);
        CCScene* scene = demo::makeScene(0);
        if (!scene) return false;
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        CCLog("%s", "demo: background");
        CCDirector::sharedDirector()->stopAnimation();
    }
    void applicationWillEnterForeground() override { CCDirector::sharedDirector()->startAnimation(); }
};

// Feeds one SDL event to the view, as the run loop would.
void feed(SDL_Event& event) {
    EAGLView* view = EAGLView::sharedEGLView();
    if (!view) return;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        // An event made by hand has window ID 0, so it is given the ID of the view's window, as
        // SDL does for real input.
        event.button.windowID = SDL_GetWindowID(view->window());
    } else if (event.type == SDL_KEYDOWN) {
        event.key.windowID = SDL_GetWindowID(view->window());
    }
    view->handleEvent(event);
}

// Presses and releases the left button at one spot, both within the same frame.
void click(int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    feed(event);
    event.type = SDL_MOUSEBUTTONUP;
    feed(event);
}

// Sends just the key press, with no release after it.
void pressBack() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_ESCAPE;
    feed(event);
}

// The frame in the back buffer as a PNG, rows turned top down.
bool saveFrame(const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    // Rows must follow each other without padding, because the copying below steps by exactly
    // width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<unsigned char> flipped(pixels.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // GL gives the bottom row first and a PNG starts with the top one, so in a frame 640 high
        // row 0 goes to row 639.
        std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * row],
                    &pixels[static_cast<size_t>(y) * row], row);
    }
    CCImage image;
    if (!image.initWithImageData(flipped.data(), static_cast<int>(flipped.size()), CCImage::kFmtRawData,
                                 width, height, 8)) {
        return false;
    }
    return image.saveToFile(path.c_str(), true);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Status 2 means the command line was wrong. Failures after that point, no view or no
    // screenshot, end with 1.
    if (!parse(argc, argv, &options)) return 2;
    // Checked after all options are read, because the two may come in either order. Without a
    // frame count no frame is known to be the last.
    if (!options.screenshot.empty() && options.frames == 0) {
        refuse("--screenshot needs --frames");
        return 2;
    }

    EAGLView::setHeadless(options.headless);
    EAGLView::setWindowTitle("Lanternfall demo");
    EAGLView* view = EAGLView::viewWithFrame(
        CCRect(0, 0, static_cast<float>(options.width), static_cast<float>(options.height)),
        kEAGLColorFormatRGB565);
    if (!view) {
        std::fprintf(stderr, "lanternfall_demo: no GL view\n");
        return 1;
    }
    view->retain();  // the window lives as long as the program

    DemoApplication app;
    if (options.headless) {
        // Headless runs advance by the same time step each frame and do not wait for the clock, so
        // they finish as fast as they can draw.
        CCDirectorCaller::setFixedDelta(true);
        CCDirectorCaller::setRealTimePacing(false);
    }
    CCDirectorCaller::setFrameLimit(options.frames);

    // The hooks below capture these variables and the options by reference. That works because the
    // loop runs inside main, while they are still alive.
    unsigned long currentFrame = 0;
    bool saved = false;
    // Notes the frame number for the present hook, then sends the input due in this frame, taps
    // before back keys. Input for a frame at or past the limit is not sent.
    CCDirectorCaller::setBeforeFrameHook([&](uint64_t frame) {
        currentFrame = static_cast<unsigned long>(frame);
        for (const Options::Tap& tap : options.taps) {
            if (tap.frame == currentFrame) click(tap.x, tap.y);
        }
        for (unsigned long back : options.backs) {
            if (back == currentFrame) pressBack();
        }
    });
    if (!options.screenshot.empty()) {
        view->setPresentHook([&]() {
            // Frames count from 0, so with --frames 3 the picture is taken at frame 2. The image
            // is read at presenting time because the back buffer's content is undefined after a
            // swap.
            if (currentFrame + 1 == options.frames)
                saved = saveFrame(options.screenshot, options.width, options.height);
        });
    }

    app.run();
    CCDirectorCaller::runLoop();
    CCLog("demo: %lu frames", static_cast<unsigned long>(CCDirectorCaller::getFrameCount()));
    // Gives back the reference taken by retain above, once the loop has ended.
    view->release();

    if (!options.screenshot.empty()) {
        // Still false when saving failed, and also when the loop ended before the last frame was
        // presented.
        if (!saved) {
            std::fprintf(stderr, "lanternfall_demo: could not save %s\n", options.screenshot.c_str());
            return 1;
        }
        CCLog("demo: saved %s", options.screenshot.c_str());
    }
    return 0;
}
