#pragma once

namespace engine {

class CCEvent;
class CCSet;
class CCTouch;

// Receiver of touches from the touch dispatcher. Targeted delegates get one touch at a time
// through the single-touch calls and claim a touch by returning true from ccTouchBegan;
// standard delegates get the remaining set of each event through the multi-touch calls.
// Every call does nothing by default.
class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() = default;

    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event) {
        (void)touch;
        (void)event;
        return false;
    }
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event) {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event) {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event) {
        (void)touch;
        (void)event;
    }

    virtual void ccTouchesBegan(CCSet* touches, CCEvent* event) {
        (void)touches;
        (void)event;
    }
    virtual void ccTouchesMoved(CCSet* touches, CCEvent* event) {
        (void)touches;
        (void)event;
    }
    virtual void ccTouchesEnded(CCSet* touches, CCEvent* event) {
        (void)touches;
        (void)event;
    }
    virtual void ccTouchesCancelled(CCSet* touches, CCEvent* event) {
        (void)touches;
        (void)event;
    }
};

// Names of the two roles, for classes that take only one of them.
class CCTargetedTouchDelegate : public CCTouchDelegate {};
class CCStandardTouchDelegate : public CCTouchDelegate {};

}  // namespace engine
