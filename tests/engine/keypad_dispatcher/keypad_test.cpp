/*
 * Follows key presses from an SDL event through the view and the keypad dispatcher to the layers,
 * and checks which layers hear them and in what order. Some tests put layers into a running scene,
 * where entering and leaving the stage registers and unregisters them; others add delegates to the
 * dispatcher directly and must remove them again. Several change the set of delegates while a key
 * is being delivered. Layers write what they hear to the fixture's log, and takeLog() reads it.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/touch_dispatcher/scene_fixture.h"

using namespace engine;
using lftest::Log;

namespace {

class KeyLayer : public CCLayer {
public:
    static KeyLayer* make(const std::string& name) {
        KeyLayer* layer = new KeyLayer();
        layer->init();
        layer->m_name = name;
        layer->autorelease();
        return layer;
    }
    void keyBackClicked() override {
        lftest::note(m_name + ":back");
        // The hook runs inside the dispatch, after the layer has logged the key, so whatever it
        // does to the dispatcher happens in the middle of a delivery.
        if (onBack) onBack();
    }
    void keyMenuClicked() override { lftest::note(m_name + ":menu"); }

    std::string m_name;
    std::function<void()> onBack;
};

class KeypadTest : public lftest::SceneFixture {
protected:
    // A key press as SDL delivers it to the window.
    bool press(SDL_Keycode key) {
        SDL_Event event;
        // Clears the whole event first, so the fields not set below hold zero instead of leftover
        // stack contents.
        SDL_zero(event);
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(EAGLView::sharedEGLView()->window());
        event.key.keysym.sym = key;
        // The result tells whether the view took the key: true for escape and menu, false for q.
        return EAGLView::sharedEGLView()->handleEvent(event);
    }

    CCKeypadDispatcher* keypad() { return director->getKeypadDispatcher(); }
};

TEST_F(KeypadTest, EscapeReachesTheRunningKeypadLayers) {
    CCScene* scene = CCScene::create();
    KeyLayer* enabled = KeyLayer::make("enabled");
    enabled->setKeypadEnabled(true);
    // Stands in the same scene but never enables its keypad, so none of its lines may turn up in
    // the log.
    KeyLayer* plain = KeyLayer::make("plain");
    scene->addChild(enabled);
    scene->addChild(plain);
    show(scene);

    EXPECT_TRUE(press(SDLK_ESCAPE));
    EXPECT_TRUE(press(SDLK_MENU));
    EXPECT_FALSE(press(SDLK_q));  // not a key the game plays with
    EXPECT_EQ(takeLog(), (Log{"enabled:back", "enabled:menu"}));

    // Leaving the stage unregisters it; turning it off while running too.
    enabled->setKeypadEnabled(false);
    press(SDLK_ESCAPE);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(keypad()->getDelegateCount(), 0u);
}

TEST_F(KeypadTest, AKeypadLayerRegistersOnlyWhileRunning) {
    KeyLayer* layer = KeyLayer::make("layer");
    layer->setKeypadEnabled(true);
    EXPECT_EQ(keypad()->getDelegateCount(), 0u) << "not running yet";

    CCScene* scene = CCScene::create();
    scene->addChild(layer);
    show(scene);
    EXPECT_EQ(keypad()->getDelegateCount(), 1u);

    layer->removeFromParent();
    EXPECT_EQ(keypad()->getDelegateCount(), 0u);
    // With no delegate left, the dispatcher reports the key as not handled.
    EXPECT_FALSE(keypad()->dispatchKeypadMSG(kTypeBackClicked));
}

TEST_F(KeypadTest, ChangesMadeWhileAKeyIsDeliveredComeAfterIt) {
    KeyLayer* first = KeyLayer::make("first");
    KeyLayer* second = KeyLayer::make("second");
    KeyLayer* late = KeyLayer::make("late");
    keypad()->addDelegate(first);
    keypad()->addDelegate(second);
    first->onBack = [&] {
        keypad()->removeDelegate(second);
        keypad()->addDelegate(late);
    };
    EXPECT_TRUE(keypad()->dispatchKeypadMSG(kTypeBackClicked));
    // The removal and the addition wait until the delivery is over: the second layer still hears
    // this key and the late one does not.
    EXPECT_EQ(takeLog(), (Log{"first:back", "second:back"}));
    // Without this the next key would run the hook again and queue another removal and addition.
    first->onBack = nullptr;
    keypad()->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(takeLog(), (Log{"first:back", "late:back"}));
    // These layers were registered by hand and never entered a scene, so nothing else unregisters
    // them.
    keypad()->removeDelegate(first);
    keypad()->removeDelegate(late);
}

TEST_F(KeypadTest, ALayerThatEntersAndLeavesDuringOneKeyIsNotLeftRegistered) {
    CCScene* scene = CCScene::create();
    KeyLayer* host = KeyLayer::make("host");
    host->setKeypadEnabled(true);
    scene->addChild(host);
    show(scene);

    KeyLayer* popup = KeyLayer::make("popup");
    popup->setKeypadEnabled(true);
    // Taken before the key, so a reference kept by a pending or forgotten registration shows as a
    // higher count at the end.
    const unsigned int before = popup->retainCount();
    host->onBack = [&] {
        // Entering asks for a registration and leaving asks for its removal, both within one
        // delivery. The two requests have to cancel out, or the popup would hear the second key.
        scene->addChild(popup);
        popup->removeFromParent();
    };
    press(SDLK_ESCAPE);
    host->onBack = nullptr;
    press(SDLK_ESCAPE);
    EXPECT_EQ(takeLog(), (Log{"host:back", "host:back"}));
    // The one delegate left is the host.
    EXPECT_EQ(keypad()->getDelegateCount(), 1u);
    EXPECT_EQ(popup->retainCount(), before) << "no handler keeps the layer that left";
}

TEST_F(KeypadTest, ADelegateAddedTwiceHearsTwice) {
    KeyLayer* layer = KeyLayer::make("twice");
    keypad()->addDelegate(layer);
    keypad()->addDelegate(layer);
    keypad()->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(takeLog(), (Log{"twice:back", "twice:back"}));
    keypad()->removeDelegate(layer);
    EXPECT_EQ(keypad()->getDelegateCount(), 1u) << "one removal takes one handler";
    keypad()->removeDelegate(layer);
    // Null is accepted in both directions and changes nothing, so the count ends at 0.
    keypad()->removeDelegate(nullptr);
    keypad()->addDelegate(nullptr);
    EXPECT_EQ(keypad()->getDelegateCount(), 0u);
}

}  // namespace
