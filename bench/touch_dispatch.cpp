// Cost of handing one touch event through the touch dispatcher: targeted handlers that do
// not claim, then standard handlers, as in a screen with menus over the play layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/cocoa/CCSet.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

using namespace engine;

namespace {

class Delegate : public CCObject, public CCTouchDelegate {
public:
    explicit Delegate(bool claims) : m_claims(claims) {}
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        ++calls;
        return m_claims;
    }
    void ccTouchEnded(CCTouch*, CCEvent*) override { ++calls; }
    void ccTouchesBegan(CCSet*, CCEvent*) override { ++calls; }
    void ccTouchesEnded(CCSet*, CCEvent*) override { ++calls; }
    long calls = 0;

private:
    bool m_claims;
};

// A tap (began and ended) of `fingers` touches through `targeted` targeted handlers that
// claim nothing and `standard` standard handlers.
void BM_TapThroughHandlers(benchmark::State& state) {
    const int targeted = static_cast<int>(state.range(0));
    const int standard = static_cast<int>(state.range(1));
    const int fingers = static_cast<int>(state.range(2));

    CCTouchDispatcher dispatcher;
    dispatcher.init();
    std::vector<Delegate*> delegates;
    for (int i = 0; i < targeted; ++i) {
        delegates.push_back(new Delegate(false));
        dispatcher.addTargetedDelegate(delegates.back(), -i, true);
    }
    for (int i = 0; i < standard; ++i) {
        delegates.push_back(new Delegate(false));
        dispatcher.addStandardDelegate(delegates.back(), i);
    }
    CCSet touches;
    std::vector<CCTouch*> made;
    for (int i = 0; i < fingers; ++i) {
        CCTouch* touch = new CCTouch();
        touch->setTouchInfo(i, 10.f * i, 20.f);
        touches.addObject(touch);
        made.push_back(touch);
    }

    for (auto _ : state) {
        dispatcher.touchesBegan(&touches, nullptr);
        dispatcher.touchesEnded(&touches, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 2);

    dispatcher.removeAllDelegates();
    for (Delegate* delegate : delegates) delegate->release();
    for (CCTouch* touch : made) touch->release();
}
BENCHMARK(BM_TapThroughHandlers)->Args({0, 1, 1})->Args({3, 1, 1})->Args({3, 1, 5})->Args({16, 4, 5});

// A tap claimed and swallowed by the first targeted handler (an open alert).
void BM_TapSwallowedByAlert(benchmark::State& state) {
    CCTouchDispatcher dispatcher;
    dispatcher.init();
    Delegate alert(true);
    Delegate menu(false);
    Delegate play(false);
    alert.retain();
    menu.retain();
    play.retain();
    dispatcher.addTargetedDelegate(&alert, -147, true);
    dispatcher.addTargetedDelegate(&menu, -128, true);
    dispatcher.addStandardDelegate(&play, 0);
    CCSet touches;
    CCTouch* touch = new CCTouch();
    touch->setTouchInfo(0, 10, 10);
    touches.addObject(touch);
    touch->release();

    for (auto _ : state) {
        dispatcher.touchesBegan(&touches, nullptr);
        dispatcher.touchesEnded(&touches, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    dispatcher.removeAllDelegates();
}
BENCHMARK(BM_TapSwallowedByAlert);

}  // namespace
