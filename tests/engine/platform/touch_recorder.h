/*
 * Copies each touch set delivered to the delegate into a plain Call and keeps the calls in order
 * of arrival, so that a test can inspect them after the view has returned.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/cocoa/CCSet.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/EGLTouchDelegate.h"

// Records every touch set the GL view hands on: the kind of call and the touches' slots and
// positions in view coordinates, sorted by slot.
class TouchRecorder : public engine::EGLTouchDelegate {
public:
    struct Touch {
        int slot;
        float x, y;
    };
    struct Call {
        std::string kind;
        std::vector<Touch> touches;

        std::vector<int> slots() const {
            std::vector<int> result;
            for (const Touch& t : touches) result.push_back(t.slot);
            return result;
        }
    };

    void touchesBegan(engine::CCSet* set, engine::CCEvent*) override { record("began", set); }
    void touchesMoved(engine::CCSet* set, engine::CCEvent*) override { record("moved", set); }
    void touchesEnded(engine::CCSet* set, engine::CCEvent*) override { record("ended", set); }
    void touchesCancelled(engine::CCSet* set, engine::CCEvent*) override { record("cancelled", set); }

    std::vector<Call> calls;

private:
    void record(const char* kind, engine::CCSet* set) {
        Call call{kind, {}};
        for (engine::CCObject* object : *set) {
            // The cast is unchecked, so the set must hold nothing but CCTouch objects.
            auto* touch = static_cast<engine::CCTouch*>(object);
            // Slot and position are copied out, so later changes to the same CCTouch leave earlier
            // calls as they were.
            const engine::CCPoint p = touch->getLocationInView();
            call.touches.push_back({touch->getID(), p.x, p.y});
        }
        std::sort(call.touches.begin(), call.touches.end(),
                  [](const Touch& a, const Touch& b) { return a.slot < b.slot; });
        // An empty set is stored too, which lets tests tell a call without touches from no call.
        calls.push_back(call);
    }
};
