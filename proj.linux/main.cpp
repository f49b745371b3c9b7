// The lanternfall program. Static construction makes the engine application object before
// main runs; main hands control to the shell with the program's services.
#include "CCDirector.h"
#include "PhoneServices.h"
#include "Shell.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCApplication.h"
#include "platform/CCEGLView.h"

namespace {

// Stands in for the game's application object until it exists: a titled backdrop.
class PlaceholderApplication : public engine::CCApplication {
public:
    bool applicationDidFinishLaunching() override {
        engine::CCDirector* director = engine::CCDirector::sharedDirector();
        engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(480, 320, engine::kResolutionShowAll);
        director->setAnimationInterval(1.0 / 60);
        engine::CCScene* scene = engine::CCScene::create();
        engine::CCLayerColor* backdrop =
            engine::CCLayerColor::create(engine::ccc4(24, 32, 64, 255), 480, 320);
        scene->addChild(backdrop);
        if (engine::CCLabelTTF* title = engine::CCLabelTTF::create("Lanternfall", "DejaVu Sans", 40)) {
            title->setPosition(engine::ccp(240, 170));
            scene->addChild(title);
        }
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { engine::CCDirector::sharedDirector()->stopAnimation(); }
    void applicationWillEnterForeground() override { engine::CCDirector::sharedDirector()->startAnimation(); }
};

PlaceholderApplication s_application;

// The program's services: each installs itself and registers its script verbs here.
void createServices() { createPhoneServices(); }

}  // namespace

int main(int argc, char** argv) { return razorbill::ApplicationMain(argc, argv, createServices); }
