/*
 * Matches the screen to one row of a resolution table and converts layout values to that row's
 * design size. The shared helper fits the screen when it is built and again when the supported
 * list changes, keeping type, fit type and scale. The point, size and number classes compare each
 * value offered with the running fit type and keep only what matches. They choose at the moment a
 * value is set, so a later refit does not change values already stored.
 */
#include "RZKit/RZSupport/RZResolutionHelper.h"

#include <cmath>
#include <string>
#include <vector>

#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"

using engine::CCArray;
using engine::CCObject;
using engine::CCPoint;
using engine::CCSize;
using engine::CCString;

namespace razorbill {

namespace {

// A row's index is its resolution type. The fit type is itself a row index, naming the row whose
// size is the design size, and the scale is pixels per design point: 640x960 has fit type 0 and
// scale 2, giving 320x480. Reordering rows breaks both uses.
struct ResolutionRow {
    float width;
    float height;
    const char* folder;
    int fitType;
    float contentScale;
};

// Portrait sizes; unknown types take the first row.
const ResolutionRow kRows[] = {
    {320, 480, "320x480", 0, 1.0f},   {320, 568, "320x568", 0, 1.0f},   {480, 800, "480x800", 2, 1.0f},
    {640, 960, "640x960", 0, 2.0f},   {640, 1136, "640x1136", 1, 2.0f}, {720, 1280, "720x1280", 5, 1.0f},
    {768, 1024, "768x1024", 6, 1.0f}, {768, 1280, "768x1280", 2, 1.6f}, {1536, 2048, "1536x2048", 6, 2.0f},
};

const ResolutionRow& rowOf(int type) {
    if (type < 0 || type >= static_cast<int>(sizeof kRows / sizeof kRows[0])) return kRows[0];
    return kRows[type];
}

RZResolutionHelper* s_sharedHelper = nullptr;

}  // namespace

RZResolution* RZResolution::create(int type) {
    auto* resolution = new RZResolution(type);
    resolution->autorelease();
    return resolution;
}

CCSize RZResolution::getSizeFromType(int type) {
    const ResolutionRow& row = rowOf(type);
    if (RZResolutionHelper::isLandscapeOrientation()) return CCSize(row.height, row.width);
    return CCSize(row.width, row.height);
}

CCString* RZResolution::getDefaultSearchPath(int type) { return CCString::create(rowOf(type).folder); }

RZResolutionHelper* RZResolutionHelper::sharedResolutionHelper() {
    if (!s_sharedHelper) {
        s_sharedHelper = new RZResolutionHelper();
    }
    return s_sharedHelper;
}

void RZResolutionHelper::purgeResolutionHelper() { CC_SAFE_RELEASE_NULL(s_sharedHelper); }

// Starts with two supported types for the device family, then fits at once, so the helper never
// leaves here without having looked at the screen.
RZResolutionHelper::RZResolutionHelper()
    : m_supported(new CCArray()), m_folderOverrides(new engine::CCDictionary()) {
    const bool tablet = RZPlatformInfo::isTablet();
    const int first = tablet ? kRZResolution768x1024 : kRZResolution640x960;
    const int second = tablet ? kRZResolution1536x2048 : kRZResolution640x1136;
    for (int type : {first, second}) {
        auto* resolution = new RZResolution(type);
        m_supported->addObject(resolution);
        // The array holds its own reference, so the one from new is given up here; otherwise the
        // object would leak.
        resolution->release();
    }
    fitResolution();
}

RZResolutionHelper::~RZResolutionHelper() {
    CC_SAFE_RELEASE(m_supported);
    CC_SAFE_RELEASE(m_folderOverrides);
}

int RZResolutionHelper::getFitResolutionType(int type) { return rowOf(type).fitType; }

float RZResolutionHelper::getFitContentScale(int type) { return rowOf(type).contentScale; }

bool RZResolutionHelper::isLandscapeOrientation() {
    const CCSize frame = RZPlatformInfo::getFrameSize();
    // The comparison is strict, so a square frame counts as portrait.
    return frame.width > frame.height;
}

void RZResolutionHelper::fitResolution(int type) {
    // A refused type leaves the previous fit in place, or the member defaults if nothing was
    // fitted yet.
    if (type == kRZResolution320x568 || type < 0 || type > kRZResolution1536x2048) return;
    m_resolutionType = type;
    m_fitType = getFitResolutionType(type);
    m_contentScale = getFitContentScale(type);
}

bool RZResolutionHelper::isSupportResolutionType(int type) const {
    for (CCObject* object : *m_supported) {
        auto* resolution = dynamic_cast<RZResolution*>(object);
        if (resolution && resolution->getResolutionType() == type) return true;
    }
    return false;
}

void RZResolutionHelper::setSupportResolutions(CCArray* resolutions) {
    if (!resolutions) return;
    // Retained before the old list is released, so that passing in the list already held cannot
    // destroy it midway.
    resolutions->retain();
    CC_SAFE_RELEASE(m_supported);
    m_supported = resolutions;
    fitResolution();
}

// Tries an exact size match among the supported types first, then falls back to the supported type
// with the nearest aspect ratio.
void RZResolutionHelper::fitResolution() {
    const CCSize frame = RZPlatformInfo::getFrameSize();
    // Type 1 is left out because fitResolution(int) refuses it. No two rows share a size, so at
    // most one entry can match.
    static const int kExactOrder[] = {0, 3, 4, 6, 8, 2, 5, 7};
    for (int type : kExactOrder) {
        if (frame.equals(RZResolution::getSizeFromType(type)) && isSupportResolutionType(type)) {
            fitResolution(type);
            return;
        }
    }
    if (frame.height <= 0.0f) return;  // no aspect to compare

    // Both ratios are width over height in the current orientation. A 1334x750 frame gives about
    // 1.779; against 960x640 (1.5) the distance is about 0.279, against 1136x640 (1.775) about
    // 0.004, so type 4 is chosen.
    const float aspect = frame.width / frame.height;
    std::vector<RZResolution*> candidates;
    float best = 0.0f;
    for (CCObject* object : *m_supported) {
        auto* resolution = dynamic_cast<RZResolution*>(object);
        if (!resolution) continue;
        const CCSize size = resolution->getResolutionSize();
        const float distance = std::fabs(aspect - size.width / size.height);
        if (candidates.empty() || distance < best) {
            candidates.assign(1, resolution);
            best = distance;
        } else if (distance == best) {
            // Exact ties do occur: 768x1024 and 1536x2048 have the same ratio.
            candidates.push_back(resolution);
        }
    }
    if (candidates.empty()) return;
    RZResolution* chosen = candidates.front();
    for (RZResolution* candidate : candidates) {
        // Among equally near candidates the widest wins, so a 1280x960 frame with both tablet
        // types supported gets 1536x2048.
        if (candidate->getResolutionSize().width > chosen->getResolutionSize().width) chosen = candidate;
    }
    fitResolution(chosen->getResolutionType());
}

// The fit type serves as a resolution type here: running 1536x2048 has fit type 6, so the design
// size is that of 768x1024, turned for landscape.
CCSize RZResolutionHelper::getDesignResolution() const { return RZResolution::getSizeFromType(m_fitType); }

CCString* RZResolutionHelper::getSearchPatch() const {
    auto* folder = dynamic_cast<CCString*>(m_folderOverrides->objectForKey(std::to_string(m_resolutionType)));
    if (folder) return folder;
    return RZResolution::getDefaultSearchPath(m_resolutionType);
}

namespace {

// Builds the shared helper if there is none, so merely setting a value can trigger the first fit.
int runningFitType() { return RZResolutionHelper::sharedResolutionHelper()->getFitResolutionType(); }

// Compares fit types, not resolution types: a value given for 768x1280 also applies on a 480x800
// screen, since both have fit type 2.
bool appliesToResolution(RZResolutionType type) {
    return RZResolutionHelper::getFitResolutionType(type) == runningFitType();
}

}  // namespace

RZResPoint* RZResPoint::create() {
    auto* value = new RZResPoint();
    value->autorelease();
    return value;
}

// With fit type 0 running, (320, 480) given for 640x960 is divided by 2 and kept as (160, 240). A
// later call that also matches replaces it.
void RZResPoint::setPoint(const CCPoint& point, RZResolutionType type) {
    if (!appliesToResolution(type)) return;
    const float scale = RZResolutionHelper::getFitContentScale(type);
    m_point = CCPoint(point.x / scale, point.y / scale);
    m_found = true;
}

void RZResPoint::setPoint(const CCPoint& point, RZFitResolutionType type) {
    if (static_cast<int>(type) != runningFitType()) return;
    m_point = point;
    m_found = true;
}

CCPoint RZResPoint::getPoint() const {
    if (!m_found) {
        engine::CCLog("%s", "WARNING: RZResPoint can't find point for this resolution!");
        return CCPoint();
    }
    return m_point;
}

RZResSize* RZResSize::create() {
    auto* value = new RZResSize();
    value->autorelease();
    return value;
}

// Follows the same rule as the point: a size for another fit type is dropped silently, and the
// last matching one stays.
void RZResSize::setSize(const CCSize& size, RZResolutionType type) {
    if (!appliesToResolution(type)) return;
    const float scale = RZResolutionHelper::getFitContentScale(type);
    m_size = CCSize(size.width / scale, size.height / scale);
    m_found = true;
}

void RZResSize::setSize(const CCSize& size, RZFitResolutionType type) {
    if (static_cast<int>(type) != runningFitType()) return;
    m_size = size;
    m_found = true;
}

CCSize RZResSize::getSize() const {
    if (!m_found) {
        engine::CCLog("%s", "WARNING: RZResSize can't find size for this resolution!");
        return CCSize();
    }
    return m_size;
}

RZResNumber::RZResNumber() : m_number(new RZNumber()) {}

RZResNumber::~RZResNumber() { CC_SAFE_RELEASE(m_number); }

// The result is autoreleased, so a caller that keeps it beyond the current pool must retain it.
RZResNumber* RZResNumber::create() {
    auto* value = new RZResNumber();
    value->autorelease();
    return value;
}

namespace {

// Both tablet types have fit type 6 and so take the default branch.
template <typename T>
T pickByFitType(T a, T b, T c, T d, T e) {
    switch (runningFitType()) {
        case 0:
            return a;
        case 1:
            return b;
        case 2:
            return c;
        case 5:
            return d;
        default:
            return e;
    }
}

}  // namespace

RZResNumber* RZResNumber::create(int a, int b, int c, int d, int e) {
    RZResNumber* value = create();
    value->m_number->setValue(pickByFitType(a, b, c, d, e));
    value->m_found = true;
    return value;
}

RZResNumber* RZResNumber::create(int a, int b, int c, int d, int e, int f) {
    RZResNumber* value = create(a, b, c, d, e);
    // Takes effect only on fit type 2, where f divided by 1.6 replaces the value picked above: 160
    // is stored as 100.
    value->setNumber(f, kRZResolution768x1280);
    return value;
}

RZResNumber* RZResNumber::create(float a, float b, float c, float d, float e, float f) {
    RZResNumber* value = create();
    value->m_number->setValue(pickByFitType(a, b, c, d, e));
    value->m_found = true;
    value->setNumber(f, kRZResolution768x1280);
    return value;
}

// The cast selects the float overload, without which this would call itself forever. It also keeps
// fractions: 5 pixels at scale 2 become 2.5.
void RZResNumber::setNumber(int value, RZResolutionType type) { setNumber(static_cast<float>(value), type); }

void RZResNumber::setNumber(float value, RZResolutionType type) {
    if (!appliesToResolution(type)) return;
    m_number->setValue(value / RZResolutionHelper::getFitContentScale(type));
    m_found = true;
}

void RZResNumber::setNumber(int value, RZFitResolutionType type) {
    if (static_cast<int>(type) != runningFitType()) return;
    m_number->setValue(value);
    m_found = true;
}

void RZResNumber::setNumber(double value, RZFitResolutionType type) {
    if (static_cast<int>(type) != runningFitType()) return;
    m_number->setValue(value);
    m_found = true;
}

// The warning does not stop the read; the number object exists from construction, so its current
// value is returned even when nothing matched.
int RZResNumber::intValue() const {
    if (!m_found) engine::CCLog("%s", "WARNING: RZResNumber can't find int for this resolution!");
    return m_number->intValue();
}

float RZResNumber::floatValue() const {
    if (!m_found) engine::CCLog("%s", "WARNING: RZResNumber can't find float for this resolution!");
    return m_number->floatValue();
}

}  // namespace razorbill
