#include "ToolkitScreens.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "Lib/RZKit/RZImageHelper_Linux.h"
#include "RZKit/RZShareKit/RZShareKitHelper.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/cocoa/CCString.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/misc_nodes/CCRenderTexture.h"
#include "engine/platform/CCImage.h"
#include "platform/ControlScript.h"
#include "platform/PresentedScreens.h"

using razorbill::ScriptArgs;

namespace {

// The share kit's platforms of the composers.
const std::map<std::string, int>& composerPlatforms() {
    static const std::map<std::string, int> platforms = {
        {"message", 5}, {"facebook", 6}, {"twitter", 7}, {"weibo", 8}};
    return platforms;
}

// The running scene drawn into a picture (autoreleased), as the menu's share button takes it.
engine::CCImage* frameImage() {
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    const engine::CCSize win = director->getWinSize();
    engine::CCRenderTexture* texture =
        engine::CCRenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!texture || !director->getRunningScene()) return nullptr;
    texture->begin();
    director->getRunningScene()->visit();
    texture->end();
    engine::CCImage* image = texture->newCCImage(true);
    if (image) image->autorelease();
    return image;
}

void presentNow(const ScriptArgs& args);

// Runs once in the director's next update, where the game's own buttons act: work it starts on
// other threads then answers on the following frame, as the game's does.
class InNextUpdate : public engine::CCObject {
public:
    explicit InNextUpdate(std::function<void()> action) : action_(std::move(action)) {}
    static void schedule(std::function<void()> action) {
        auto* once = new InNextUpdate(std::move(action));
        engine::CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
            schedule_selector(InNextUpdate::run), once, 0, 0, 0, false);
        once->release();  // the scheduler keeps it until it has run
    }
    // The timer of no repeats takes itself off after this.
    void run(float) { action_(); }

private:
    std::function<void()> action_;
};

void present(const ScriptArgs& args) {
    InNextUpdate::schedule([args] { presentNow(args); });
}

void presentNow(const ScriptArgs& args) {
    const std::string& screen = args[0];
    if (screen == "store-sheet") {
        RZOpenAppStore(args[1].c_str());
    } else if (screen == "photo-album") {
        if (RZImageHelper_Linux* helper = RZImageHelper_Linux::sharedImageHelper())
            helper->saveImageToAlbumAsync(frameImage(), true);
    } else {
        // The words of the menu's share button.
        const bool chinese =
            razorbill::RZLanguageHelper::getCurrentLanguage() == razorbill::kRZLanguageChinese;
        engine::CCString* url = razorbill::RZGameCommon::getAppUrl();
        razorbill::RZShareKitHelper::shareContent(composerPlatforms().at(screen),
                                                  chinese ? "灯火长街" : "Lanternfall!",
                                                  chinese ? "非常好玩的双人跑酷游戏，手残自虐必备。"
                                                          : "OMG, Lanternfall, come to play this crazy game!",
                                                  frameImage(), url ? url->getCString() : "");
    }
}

}  // namespace

razorbill::ScriptVerbTable toolkitScreenScriptVerbs() {
    return {
        {"present",
         {1, 2,
          [](const ScriptArgs& args) -> std::string {
              const std::string& screen = args[0];
              if (screen == "store-sheet")
                  return args.size() == 2 ? std::string() : "expected store-sheet APPID";
              if (args.size() == 1 && (screen == "photo-album" || composerPlatforms().count(screen)))
                  return std::string();
              return "expected message, facebook, twitter, weibo, store-sheet APPID or photo-album";
          },
          present}},
    };
}
