#pragma once
// A director on a virtual clock over the headless GL view, with touches fed in through the
// GL view protocol in pixels of a 480 x 320 frame (origin top left, the design size too),
// and a log that test delegates write what they receive into.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/actions/CCActionManager.h"
#include "engine/cocoa/CCSet.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/support/CCFrameClock.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "support/gl_fixture.h"

namespace lftest {

inline std::vector<std::string>*& eventLog() {
    static std::vector<std::string>* log = nullptr;
    return log;
}

inline void note(const std::string& text) {
    if (eventLog()) eventLog()->push_back(text);
}

// Slots of a touch set, in slot order, as "0,1".
inline std::string slotsOf(engine::CCSet* touches) {
    std::vector<int> slots;
    for (engine::CCObject* object : *touches) slots.push_back(static_cast<engine::CCTouch*>(object)->getID());
    std::sort(slots.begin(), slots.end());
    std::string text;
    for (int slot : slots) text += (text.empty() ? "" : ",") + std::to_string(slot);
    return text;
}

// A touch delegate that logs every call as "name:kind:slots" and claims touches as told.
class RecordingDelegate : public engine::CCObject, public engine::CCTouchDelegate {
public:
    static RecordingDelegate* make(const std::string& name, bool claims = true) {
        RecordingDelegate* delegate = new RecordingDelegate();
        delegate->name = name;
        delegate->claims = claims;
        delegate->autorelease();
        return delegate;
    }

    bool ccTouchBegan(engine::CCTouch* touch, engine::CCEvent*) override {
        note(name + ":began:" + std::to_string(touch->getID()));
        if (onBegan) onBegan(touch);
        return claimsTouch ? claimsTouch(touch) : claims;
    }
    void ccTouchMoved(engine::CCTouch* touch, engine::CCEvent*) override {
        note(name + ":moved:" + std::to_string(touch->getID()));
    }
    void ccTouchEnded(engine::CCTouch* touch, engine::CCEvent*) override {
        note(name + ":ended:" + std::to_string(touch->getID()));
        if (onEnded) onEnded(touch);
    }
    void ccTouchCancelled(engine::CCTouch* touch, engine::CCEvent*) override {
        note(name + ":cancelled:" + std::to_string(touch->getID()));
    }
    void ccTouchesBegan(engine::CCSet* touches, engine::CCEvent*) override {
        note(name + ":Began:" + slotsOf(touches));
    }
    void ccTouchesMoved(engine::CCSet* touches, engine::CCEvent*) override {
        note(name + ":Moved:" + slotsOf(touches));
    }
    void ccTouchesEnded(engine::CCSet* touches, engine::CCEvent*) override {
        note(name + ":Ended:" + slotsOf(touches));
    }
    void ccTouchesCancelled(engine::CCSet* touches, engine::CCEvent*) override {
        note(name + ":Cancelled:" + slotsOf(touches));
    }

    std::string name;
    bool claims = true;
    std::function<bool(engine::CCTouch*)> claimsTouch;
    std::function<void(engine::CCTouch*)> onBegan;
    std::function<void(engine::CCTouch*)> onEnded;
};

class SceneFixture : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        eventLog() = &log;
        director = attachDirector(&clock);
        view = engine::CCEGLView::sharedOpenGLView();
        dispatcher = director->getTouchDispatcher();
        ASSERT_NE(dispatcher, nullptr);
        ASSERT_EQ(view->getTouchDelegate(), static_cast<engine::EGLTouchDelegate*>(dispatcher));
        dispatcher->setDispatchEvents(true);
    }

    void TearDown() override {
        engine::EAGLView::sharedEGLView()->setPresentHook(nullptr);
        view->cancelAllTouches();
        // Leave nothing running for the next test: ending the director retires the running
        // scene and its caches, and the next test starts with a new director. Actions still
        // held for nodes outside the scene would keep those nodes and the action manager alive
        // through each other.
        director->getActionManager()->removeAllActions();
        director->end();
        frame();
        // What a subclass still tidies after this goes to the director of the next test.
        director = engine::CCDirector::sharedDirector();
        dispatcher = director->getTouchDispatcher();
        eventLog() = nullptr;
        GLTest::TearDown();
    }

    void frame(double seconds = 1.0 / 60) {
        clock.advance(seconds);
        director->mainLoop();
    }

    // Runs the scene (replacing any other) and draws its first frame.
    void show(engine::CCScene* scene) {
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frame();
    }

    // One touch per call, in frame pixels with the origin at the top left.
    void down(int64_t id, float x, float y) { view->handleTouchesBegin(1, &id, &x, &y); }
    void move(int64_t id, float x, float y) { view->handleTouchesMove(1, &id, &x, &y); }
    void up(int64_t id, float x, float y) { view->handleTouchesEnd(1, &id, &x, &y); }
    void cancel(int64_t id, float x, float y) { view->handleTouchesCancel(1, &id, &x, &y); }
    void tap(int64_t id, float x, float y) {
        down(id, x, y);
        up(id, x, y);
    }

    // From now on every frame is read back just before it is shown.
    void captureFrames() { captureShownFrames(&frameShown); }

    // A pixel of the last captured frame, in GL coordinates (origin bottom left).
    RGBA shownAt(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * 480 + static_cast<size_t>(x)) * 4;
        if (i + 3 >= frameShown.size()) return RGBA{};
        return RGBA{frameShown[i], frameShown[i + 1], frameShown[i + 2], 255};
    }

    std::vector<std::string> takeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    engine::CCDirector* director = nullptr;
    engine::CCEGLView* view = nullptr;
    engine::CCTouchDispatcher* dispatcher = nullptr;
    engine::CCVirtualClock clock{100.0};
    std::vector<std::string> log;
    std::vector<uint8_t> frameShown;
};

using Log = std::vector<std::string>;

}  // namespace lftest
