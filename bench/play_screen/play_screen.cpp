// The play screen in steady play: the game's art at 1136 x 640 (or --size) on a headless GL view (Mesa's
// llvmpipe), the director stepped at a fixed 1/60 s, both pets kept alive by jumping at every
// gap. Prints the menu-to-play switch (sheet loading and the first frame), then for the frames
// after the first second: draw calls, heap allocations, update + visit CPU time, whole-frame
// time, and the peak RSS.
//
//   bench_play_screen [frames] [--size WxH] [--resources DIR]
//
// --size 2048x1536 (or any 4:3 frame) plays as the tablet does. The end also lists where the
// resident memory lives: the largest mappings of the process by resident size.

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "AppDelegate/TextureKeySetting.h"
#include "CocoClasses/GameLayer/GameLayer.h"
#include "CocoClasses/GameLayer/HeroSprite.h"
#include "CocoClasses/GameLayer/ItemLayer.h"
#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"
#include "EngineExtension/CCLabelSpriteFrame.h"
#include "EngineExtension/CCRandomUtil.h"
#include "Model/DataSource.h"
#include "RZBridge_Linux.h"
#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "audio/SimpleAudioEngine_Linux.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/support/CCFrameClock.h"
#include "engine/textures/CCTexture2D.h"
#include "support/allocation_counter.h"
#include "support/headless_view.h"
#include "support/malloc_counter.h"

using namespace engine;
using namespace razorbill;

namespace {

const double kFrame = 1.0 / 60;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Settings.plist of the resources, as the shell feeds it.
void feedSettings(const std::string& resources) {
    CCDictionary* settings = CCDictionary::createWithContentsOfFile((resources + "/Settings.plist").c_str());
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(settings, element) {
        if (auto* value = dynamic_cast<CCString*>(element->getObject())) {
            RZSettings::setStringForKey(element->getStrKey(), value->getCString());
        }
    }
}

// The screen set up as the application delegate does it for the tall phone.
void fitScreen() {
    RZResolutionHelper* helper = RZResolutionHelper::sharedResolutionHelper();
    const CCSize design = helper->getDesignResolution();
    CCEGLView::sharedOpenGLView()->setDesignResolutionSize(design.width, design.height, kResolutionShowAll);
    CCDirector::sharedDirector()->setContentScaleFactor(helper->getFitContentScale());
    std::vector<std::string> paths{helper->getSearchPatch()->getCString(), "Sound", "Font"};
    if (helper->getFitResolutionType() == kRZFitResolution320x568) paths.push_back("640x960");
    CCFileUtils::sharedFileUtils()->setSearchPaths(paths);
}

// Jumps a running pet when the next gap is just ahead of its feet, so play goes on for ever.
void keepAlive(GameLayer* layer, HeroSprite* hero, CCArray* gaps) {
    if (hero->getHeroStatus() != kHeroStatusRunning) return;
    ItemLayer* ground = layer->getItemLayer();
    const double footRight = hero->getPositionX() + hero->getHeroRect().getMaxX();
    for (CCObject* object : *gaps) {
        const double gapLeft = static_cast<CCInteger*>(object)->getValue() * ground->getItemWidth() +
                               ground->getItemLayerOffsetX();
        const double ahead = gapLeft - footRight;
        if (ahead < -1) continue;
        if (ahead < 12) hero->jump();
        return;
    }
}

// Resident memory now, in MB.
double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

// The mappings holding the most resident memory, by name (anonymous memory and the heap
// summed), from /proc/self/smaps.
void printResidentByMapping(int top) {
    std::map<std::string, long> kib;
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps) return;
    char line[4096];
    std::string name;
    while (std::fgets(line, sizeof line, smaps)) {
        long value = 0;
        if (std::sscanf(line, "Rss: %ld kB", &value) == 1) {
            kib[name] += value;
            continue;
        }
        // A mapping's header: "start-end perms offset dev inode [name]".
        char range[64];
        char perms[8];
        if (std::sscanf(line, "%63s %7s", range, perms) == 2 && std::strchr(range, '-') &&
            std::strlen(perms) == 4) {
            const char* path = std::strchr(line, '/');
            const char* bracket = std::strchr(line, '[');
            const char* start = path ? path : bracket;
            name = start ? std::string(start, std::strcspn(start, "\n")) : std::string("[anonymous]");
        }
    }
    std::fclose(smaps);
    // Of the resident memory, what is the process's own (the rest are library pages shared
    // with every process that maps them, such as LLVM's code under llvmpipe).
    if (FILE* rollup = std::fopen("/proc/self/smaps_rollup", "r")) {
        long rss = 0, pss = 0, privateKiB = 0, value = 0;
        while (std::fgets(line, sizeof line, rollup)) {
            if (std::sscanf(line, "Rss: %ld kB", &value) == 1) rss = value;
            if (std::sscanf(line, "Pss: %ld kB", &value) == 1) pss = value;
            if (std::sscanf(line, "Private_Clean: %ld kB", &value) == 1) privateKiB += value;
            if (std::sscanf(line, "Private_Dirty: %ld kB", &value) == 1) privateKiB += value;
        }
        std::fclose(rollup);
        std::printf("resident now: %.1f MB, proportional %.1f MB, private %.1f MB\n", rss / 1024.0,
                    pss / 1024.0, privateKiB / 1024.0);
    }
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& entry : kib) sorted.emplace_back(entry.second, entry.first);
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("resident by mapping:\n");
    for (int i = 0; i < top && i < static_cast<int>(sorted.size()); ++i)
        std::printf("  %7.1f MB  %s\n", sorted[i].first / 1024.0, sorted[i].second.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // The game reaches the shell's services through the bridge table, as in the program.
    razorbill::installShellBridge();
    int frames = 1800;
    std::string resources = LF_RESOURCE_DIR;
    int width = 1136;
    int height = 640;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--resources") && i + 1 < argc)
            resources = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else
            frames = std::max(120, std::atoi(argv[i]));
    }
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    const bool tablet = width * 3 == height * 4;

    if (!bench_support::headlessView(fw, fh)) {
        std::fprintf(stderr, "no headless GL view\n");
        return 1;
    }
    char data[] = "/tmp/lf_bench_play_XXXXXX";
    if (!mkdtemp(data)) return 1;
    CCFileUtilsLinux::setResourceRoot(resources);
    CCFileUtilsLinux::setDataDirectory(data);
    feedSettings(resources);
    RZPlatformInfo::setTablet(tablet);
    RZPlatformInfo::setFrameSize(CCSize(fw, fh));
    CCDirector* director = CCDirector::sharedDirector();
    CCVirtualClock clock(100.0);
    director->setFrameClock(&clock);
    director->setOpenGLView(CCEGLView::sharedOpenGLView());
    director->setDisplayStats(false);
    fitScreen();
    CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
    applyTextureKeySetting();
    CCRandomUtil::seed(1);
    DataSource::sharedDataSource();
    auto step = [&] {
        clock.advance(kFrame);
        director->mainLoop();
    };

    // The menu first, then the switch to play as its button does it, without the fade.
    const double viewMB = residentMB();
    director->runWithScene(MainMenuLayer::scene());
    for (int i = 0; i < 60; ++i) step();
    const double switchStart = wallSeconds();
    CCScene* play = GameLayer::scene();
    director->replaceScene(play);
    step();
    const double switchSeconds = wallSeconds() - switchStart;
    const double menuMB = residentMB();
    auto* layer = static_cast<GameLayer*>(play->getChildren()->objectAtIndex(0));

    // The first tap starts play.
    const int64_t id = 1;
    const float x = fw / 2, y = fh / 2;
    CCEGLView::sharedOpenGLView()->handleTouchesBegin(1, &id, &x, &y);
    CCEGLView::sharedOpenGLView()->handleTouchesEnd(1, &id, &x, &y);

    CCScheduler* scheduler = director->getScheduler();
    long draws = 0, allocations = 0, maxDraws = 0, framesWithAllocations = 0, quietFrames = 0,
         quietAllocations = 0;
    double updateVisitCpu = 0, frameWall = 0, worstUpdateVisit = 0;
    int measured = 0;
    for (int frame = 0; frame < frames; ++frame) {
        keepAlive(layer, layer->getHeroSprite_1(), layer->getItemLayer()->getFallItemArray_1());
        keepAlive(layer, layer->getHeroSprite_2(), layer->getItemLayer()->getFallItemArray_2());
        if (frame < 60) {
            step();
            continue;
        }
        // One frame as the director's main loop runs it, with the update and the visit timed.
        const long allocationsBefore = bench_support::allocationCount();
        bench_support::countMallocOnThisThread(true);
        const int statuses =
            layer->getHeroSprite_1()->getHeroStatus() * 10 + layer->getHeroSprite_2()->getHeroStatus();
        const unsigned gapsBefore = layer->getItemLayer()->getFallItemArray_1()->count();
        g_uNumberOfDraws = 0;
        const double wallStart = wallSeconds();
        clock.advance(kFrame);
        const double cpu0 = cpuSeconds();
        scheduler->update(static_cast<float>(kFrame));
        const double cpu1 = cpuSeconds();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const double cpu2 = cpuSeconds();
        kmGLPushMatrix();
        director->getRunningScene()->visit();
        kmGLPopMatrix();
        const double cpu3 = cpuSeconds();
        director->getOpenGLView()->swapBuffers();
        CCPoolManager::sharedPoolManager()->pop();
        frameWall += wallSeconds() - wallStart;
        const double updateVisit = (cpu1 - cpu0) + (cpu3 - cpu2);
        updateVisitCpu += updateVisit;
        worstUpdateVisit = std::max(worstUpdateVisit, updateVisit);
        bench_support::countMallocOnThisThread(false);
        const long made = bench_support::allocationCount() - allocationsBefore;
        allocations += made;
        framesWithAllocations += made > 0;
        const bool quiet = statuses == layer->getHeroSprite_1()->getHeroStatus() * 10 +
                                           layer->getHeroSprite_2()->getHeroStatus() &&
                           layer->getItemLayer()->getFallItemArray_1()->count() <= gapsBefore;
        if (quiet) {
            quietFrames += 1;
            quietAllocations += made;
        }
        draws += g_uNumberOfDraws;
        maxDraws = std::max<long>(maxDraws, g_uNumberOfDraws);
        ++measured;
    }
    const bool alive = layer->getHeroSprite_1()->getHeroStatus() != kHeroStatusDead &&
                       layer->getHeroSprite_2()->getHeroStatus() != kHeroStatusDead;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("frame %dx%d%s\n", width, height, tablet ? " (tablet)" : "");
    std::printf("menu-to-play switch (sheets + first frame): %.1f ms\n", switchSeconds * 1e3);
    std::printf("steady play, %d frames after the first second (pets alive: %s, %.1f s survived)\n", measured,
                alive ? "yes" : "no", layer->getElapsedTime());
    std::printf("  draw calls per frame: %.2f (max %ld)\n", double(draws) / measured, maxDraws);
    std::printf("  heap allocations per frame: %.3f (%ld frames of %d allocated)\n",
                double(allocations) / measured, framesWithAllocations, measured);
    std::printf("    of which in frames without a jump, a landing or a new gap: %ld in %ld frames\n",
                quietAllocations, quietFrames);
    if (BENCH_COUNTS_MALLOC) {
        const bench_support::MallocCounts counts = bench_support::mallocCountsOfThisThread();
        std::printf("  malloc/calloc/realloc per frame on the main thread: ours %.3f, the GL driver's %.1f\n",
                    double(counts.ours) / measured, double(counts.driver) / measured);
    }
    std::printf("  update + visit CPU per frame: %.3f ms (worst %.3f ms)\n", updateVisitCpu / measured * 1e3,
                worstUpdateVisit * 1e3);
    std::printf("  whole frame with llvmpipe rasterising: %.3f ms\n", frameWall / measured * 1e3);
    std::printf("malloc in use: %.1f MB, mmap %.1f MB\n", mallinfo2().uordblks / 1048576.0,
                mallinfo2().hblkhd / 1048576.0);
    std::printf(
        "peak RSS: %.1f MB (resident: %.1f MB with the GL view, %.1f MB once play showed, %.1f MB at the "
        "end)\n",
        usage.ru_maxrss / 1024.0, viewMB, menuMB, residentMB());
    printResidentByMapping(8);
    // Its OpenAL devices closed before the library's exit cleanup, which aborts on open ones.
    audio::SimpleAudioEngine_Linux::end();
    std::system((std::string("rm -rf '") + data + "'").c_str());
    return 0;
}
