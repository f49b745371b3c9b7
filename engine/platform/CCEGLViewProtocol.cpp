/*
 * Maps between design-space points and frame pixels, and turns platform touches into engine
 * touches. Setting the design size fixes the scales and the viewport rectangle, which the
 * viewport, scissor and touch conversions all use afterwards. Touches live in slot tables shared
 * by all views: a begin takes a slot, moves look it up by id, and an end or cancel frees it. The
 * delegate then gets the affected touches as one set.
 */
#include "engine/platform/CCEGLViewProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/CCDirector.h"
#include "engine/cocoa/CCSet.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCGL.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/EGLTouchDelegate.h"

namespace engine {

namespace {

// Touch bookkeeping shared by all views: one touch per slot, a mask of used slots, and the
// slot of each platform touch id.
CCTouch* s_touches[kMaxTouches] = {};
// Bit n is set while slot n is taken, so slots 0 and 2 in use read as 5.
unsigned int s_indexBitsUsed = 0;
std::unordered_map<int64_t, int> s_touchIdToSlot;

// Takes the lowest free slot and marks it at once; -1 when none is left.
int takeUnusedSlot() {
    for (int slot = 0; slot < kMaxTouches; ++slot) {
        const unsigned int bit = 1u << slot;
        if ((s_indexBitsUsed & bit) == 0) {
            s_indexBitsUsed |= bit;
            return slot;
        }
    }
    return -1;
}

// Drops the table's reference to the touch. Also works on an empty slot, where only the bit is
// cleared.
void freeSlot(int slot) {
    if (s_touches[slot]) {
        s_touches[slot]->release();
        s_touches[slot] = nullptr;
    }
    s_indexBitsUsed &= ~(1u << slot);
}

}  // namespace

CCEGLViewProtocol::CCEGLViewProtocol() { std::memset(m_szViewName, 0, sizeof(m_szViewName)); }

CCEGLViewProtocol::~CCEGLViewProtocol() = default;

const CCSize& CCEGLViewProtocol::getFrameSize() const { return m_obScreenSize; }

void CCEGLViewProtocol::setFrameSize(float width, float height) {
    m_obScreenSize = CCSize(width, height);
    // The design size falls back to the frame size, but the scales and the viewport rectangle keep
    // their values until setDesignResolutionSize runs.
    m_obDesignResolutionSize = m_obScreenSize;
}

CCSize CCEGLViewProtocol::getVisibleSize() const {
    // Without borders part of the design space falls outside the frame. A 480 by 400 design in a
    // 960 by 640 frame has scale 2, so 480 by 320 of it is visible.
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        return CCSize(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    }
    return m_obDesignResolutionSize;
}

CCPoint CCEGLViewProtocol::getVisibleOrigin() const {
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        // Half of what is cut off lies on each side: in that 480 by 400 design the visible part
        // starts at (0, 40).
        return CCPoint((m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) / 2,
                       (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) / 2);
    }
    return CCPointZero;
}

void CCEGLViewProtocol::setDesignResolutionSize(float width, float height,
                                                ResolutionPolicy resolutionPolicy) {
    // A zero side would divide by zero below, so the previous settings stay.
    if (width == 0.0f || height == 0.0f) return;

    m_obDesignResolutionSize.setSize(width, height);
    m_fScaleX = m_obScreenSize.width / m_obDesignResolutionSize.width;
    m_fScaleY = m_obScreenSize.height / m_obDesignResolutionSize.height;

    // Take a 480 by 400 design in a 960 by 640 frame: the raw scales are 2 and 1.6. No border uses
    // 2 for both and show all uses 1.6. Fixed height uses 1.6 and widens the design to 600; fixed
    // width uses 2 and lowers it to 320. Any other policy keeps both scales and stretches the
    // picture.
    switch (resolutionPolicy) {
        case kResolutionNoBorder:
            m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
            break;
        case kResolutionShowAll:
            m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
            break;
        case kResolutionFixedHeight:
            m_fScaleX = m_fScaleY;
            m_obDesignResolutionSize.width = std::ceil(m_obScreenSize.width / m_fScaleX);
            break;
        case kResolutionFixedWidth:
            m_fScaleY = m_fScaleX;
            m_obDesignResolutionSize.height = std::ceil(m_obScreenSize.height / m_fScaleY);
            break;
        default:
            break;
    }

    const float viewPortW = m_obDesignResolutionSize.width * m_fScaleX;
    const float viewPortH = m_obDesignResolutionSize.height * m_fScaleY;
    // Centres the scaled design in the frame. In the same example show all gives a width of 768
    // and 96 pixels of bar on each side, while no border gives a height of 800 and a y origin of
    // -80.
    m_obViewPortRect.setRect((m_obScreenSize.width - viewPortW) / 2, (m_obScreenSize.height - viewPortH) / 2,
                             viewPortW, viewPortH);
    m_eResolutionPolicy = resolutionPolicy;

    // Only the director's own view sets its window size.
    CCDirector* director = CCDirector::sharedDirector();
    if (static_cast<CCEGLViewProtocol*>(director->getOpenGLView()) == this)
        director->setWinSizeFromView(m_obDesignResolutionSize);
}

const CCSize& CCEGLViewProtocol::getDesignResolutionSize() const { return m_obDesignResolutionSize; }

void CCEGLViewProtocol::setTouchDelegate(EGLTouchDelegate* delegate) { m_pDelegate = delegate; }

void CCEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
    // Points are scaled, then shifted by the viewport's corner: with scale 1.6 and a corner at 96,
    // x 10 becomes pixel 112. The casts drop fractions.
    glViewport(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
               static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y),
               static_cast<GLsizei>(w * m_fScaleX), static_cast<GLsizei>(h * m_fScaleY));
}

void CCEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
              static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y),
              static_cast<GLsizei>(w * m_fScaleX), static_cast<GLsizei>(h * m_fScaleY));
}

bool CCEGLViewProtocol::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

CCRect CCEGLViewProtocol::getScissorRect() {
    GLfloat params[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, params);
    // The inverse of setScissorInPoints, apart from the fractions lost there when casting to whole
    // pixels.
    return CCRect((params[0] - m_obViewPortRect.origin.x) / m_fScaleX,
                  (params[1] - m_obViewPortRect.origin.y) / m_fScaleY, params[2] / m_fScaleX,
                  params[3] / m_fScaleY);
}

void CCEGLViewProtocol::setViewName(const char* viewName) {
    // A null or empty name leaves the current one in place.
    if (viewName && *viewName) {
        std::strncpy(m_szViewName, viewName, sizeof(m_szViewName) - 1);
        // strncpy writes no terminator when the name fills the space, so a longer name is cut and
        // closed here.
        m_szViewName[sizeof(m_szViewName) - 1] = '\0';
    }
}

void CCEGLViewProtocol::setTouchInPoints(CCTouch* touch, int slot, float x, float y) const {
    // Frame pixels to design points: with a corner at 96 and scale 1.6, pixel 256 becomes 100.
    // Touches on the bars give coordinates outside the design space.
    touch->setTouchInfo(slot, (x - m_obViewPortRect.origin.x) / m_fScaleX,
                        (y - m_obViewPortRect.origin.y) / m_fScaleY);
}

void CCEGLViewProtocol::handleTouchesBegin(int num, const int64_t ids[], const float xs[], const float ys[]) {
    CCSet set;
    for (int i = 0; i < num; ++i) {
        // A second begin for an id still down is ignored; a new touch would take another slot and
        // leave the first one without an id.
        if (s_touchIdToSlot.count(ids[i])) continue;
        const int slot = takeUnusedSlot();
        if (slot < 0) continue;  // all slots taken: this touch is never tracked

        CCTouch* touch = new CCTouch();
        // The table keeps the reference from new until freeSlot releases it.
        s_touches[slot] = touch;
        setTouchInPoints(touch, slot, xs[i], ys[i]);
        s_touchIdToSlot[ids[i]] = slot;
        set.addObject(touch);
    }
    if (set.count() == 0) return;
    if (m_pDelegate) m_pDelegate->touchesBegan(&set, nullptr);
}

void CCEGLViewProtocol::handleTouchesMove(int num, const int64_t ids[], const float xs[], const float ys[]) {
    CCSet set;
    for (int i = 0; i < num; ++i) {
        auto found = s_touchIdToSlot.find(ids[i]);
        // Ids that found no free slot at their begin end up here and stay unreported.
        if (found == s_touchIdToSlot.end()) continue;
        const int slot = found->second;
        CCTouch* touch = s_touches[slot];
        if (!touch) return;  // bookkeeping out of step: drop the whole event
        setTouchInPoints(touch, slot, xs[i], ys[i]);
        set.addObject(touch);
    }
    if (set.count() == 0) return;
    if (m_pDelegate) m_pDelegate->touchesMoved(&set, nullptr);
}

// Shared by end and cancel, which differ only in the delegate call. Unknown ids are skipped, and
// the delegate is called even when the set stays empty.
void CCEGLViewProtocol::endOrCancel(int num, const int64_t ids[], const float xs[], const float ys[],
                                    bool cancel) {
    CCSet set;
    for (int i = 0; i < num; ++i) {
        auto found = s_touchIdToSlot.find(ids[i]);
        if (found == s_touchIdToSlot.end()) continue;
        const int slot = found->second;
        CCTouch* touch = s_touches[slot];
        if (!touch) break;
        setTouchInPoints(touch, slot, xs[i], ys[i]);
        set.addObject(touch);  // the set keeps it alive for the delegate
        // Must follow adding the touch to the set, since this drops the table's reference. Slots
        // are free before the delegate runs, so a touch begun from inside its callback can reuse
        // them.
        freeSlot(slot);
        s_touchIdToSlot.erase(found);
    }
    if (!m_pDelegate) return;
    if (cancel) {
        m_pDelegate->touchesCancelled(&set, nullptr);
    } else {
        m_pDelegate->touchesEnded(&set, nullptr);
    }
}

void CCEGLViewProtocol::handleTouchesEnd(int num, const int64_t ids[], const float xs[], const float ys[]) {
    endOrCancel(num, ids, xs, ys, false);
}

void CCEGLViewProtocol::handleTouchesCancel(int num, const int64_t ids[], const float xs[],
                                            const float ys[]) {
    endOrCancel(num, ids, xs, ys, true);
}

// Clears the tables shared by all views, but reports the touches only to this view's delegate. The
// tables are emptied before that call, so later events for the old ids are ignored.
void CCEGLViewProtocol::cancelAllTouches() {
    CCSet set;
    for (int slot = 0; slot < kMaxTouches; ++slot) {
        if (s_touches[slot]) set.addObject(s_touches[slot]);
        freeSlot(slot);
    }
    s_touchIdToSlot.clear();
    if (set.count() == 0) return;
    if (m_pDelegate) m_pDelegate->touchesCancelled(&set, nullptr);
}

unsigned int CCEGLViewProtocol::getUsedTouchSlots() { return s_indexBitsUsed; }

}  // namespace engine
