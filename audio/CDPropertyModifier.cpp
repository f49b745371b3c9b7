/*
 * Moves one property of an audio object, such as volume, pan or pitch, from a start to an end
 * value as a caller advances t from 0 to 1. The shared base turns t into a value through its
 * interpolator and hands it to virtual hooks, which the small subclasses map onto their kind of
 * target. init has to succeed first: it checks the target's kind, which the unchecked casts in the
 * hooks rely on, and retains the target.
 */
#include "audio/CDPropertyModifier.h"

#include <algorithm>
#include <cmath>

#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "engine/platform/CCPlatformMacros.h"

namespace audio {

bool CDFloatInterpolator::init(int type, float startValue, float endValue) {
    start = startValue;
    end = endValue;
    interpolationType = type;
    return true;
}

float CDFloatInterpolator::interpolate(float t) const {
    // Returns the end value exactly, free of rounding, for any curve.
    if (t >= 1.0f) return end;
    float adjusted = 0.0f;
    switch (interpolationType) {
        case kCDInterpolationLinear:
            adjusted = t;
            break;
        case kCDInterpolationSCurve:
            // Eases in and out: t = 0.25 gives 0.0625 * 2.5 = 0.15625, and t = 0.5 gives 0.5.
            adjusted = t * t * (3.0f - 2.0f * t);
            break;
        case kCDInterpolationExponential: {
            // Both branches stay near the lower value for longer. At t = 0.5 a rise from 0 to 1
            // has reached about 0.030, and a fall from 1 to 0 is already down to about 0.031.
            if (end > start) {
                adjusted = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
            } else {
                adjusted = 1.0f - std::pow(2.0f, -10.0f * t);
            }
            // The curve's offset would take the value past its end points near t = 0.
            const float value = start + (end - start) * adjusted;
            // For example, t = 0.001 on a rise gives about -0.00002 before clamping. The min and
            // max are needed because a falling range has its end below its start.
            return std::clamp(value, std::min(start, end), std::max(start, end));
        }
        default:
            return 0.0f;
    }
    return start + (end - start) * adjusted;
}

CDPropertyModifier::~CDPropertyModifier() {
    CC_SAFE_RELEASE(interpolator_);
    CC_SAFE_RELEASE(target_);
}

bool CDPropertyModifier::init(engine::CCObject* target, int interpolationType, float startValue,
                              float endValue) {
    // Checked before anything changes, so a refused target leaves an earlier setup intact.
    if (!target || !_allowableType(target)) return false;
    // Retained before the old target is released: on a second init with the same object, the
    // release could otherwise destroy it.
    target->retain();
    CC_SAFE_RELEASE(target_);
    target_ = target;
    startValue_ = startValue;
    endValue_ = endValue;
    CC_SAFE_RELEASE(interpolator_);
    interpolator_ = new CDFloatInterpolator();
    interpolator_->init(interpolationType, startValue, endValue);
    // Reset by each init, so a caller who wants the target stopped must ask for it afterwards.
    stopTargetWhenComplete_ = false;
    return true;
}

// Does nothing before a successful init. From t = 1 on, the end value is applied before the
// optional stop, and each further call repeats both.
void CDPropertyModifier::modify(float t) {
    if (!interpolator_) return;
    if (t < 1.0f) {
        _setTargetProperty(interpolator_->interpolate(t));
    } else {
        _setTargetProperty(endValue_);
        if (stopTargetWhenComplete_) _stopTarget();
    }
}

// The value is held here and in the interpolator; both must change together, or later steps would
// use the old one.
void CDPropertyModifier::setStartValue(float value) {
    startValue_ = value;
    if (interpolator_) interpolator_->start = value;
}

void CDPropertyModifier::setEndValue(float value) {
    endValue_ = value;
    if (interpolator_) interpolator_->end = value;
}

// Reports linear until init has made an interpolator; a type set before then is dropped.
int CDPropertyModifier::interpolationType() const {
    return interpolator_ ? interpolator_->interpolationType : kCDInterpolationLinear;
}

void CDPropertyModifier::setInterpolationType(int type) {
    if (interpolator_) interpolator_->interpolationType = type;
}

// Faders: the target's kind was checked in init.

void CDLongAudioSourceFader::_setTargetProperty(float value) {
    static_cast<CDLongAudioSource*>(target_)->setVolume(value);
}
float CDLongAudioSourceFader::_getTargetProperty() {
    return static_cast<CDLongAudioSource*>(target_)->volume();
}
// Completion pauses long audio, whereas the sound source modifiers stop theirs.
void CDLongAudioSourceFader::_stopTarget() { static_cast<CDLongAudioSource*>(target_)->pause(); }
// dynamic_cast also accepts subclasses and gives null for unrelated objects, which makes init
// return false.
bool CDLongAudioSourceFader::_allowableType(engine::CCObject* target) {
    return dynamic_cast<CDLongAudioSource*>(target) != nullptr;
}

void CDSoundSourceFader::_setTargetProperty(float value) {
    static_cast<CDSoundSource*>(target_)->setGain(value);
}
float CDSoundSourceFader::_getTargetProperty() { return static_cast<CDSoundSource*>(target_)->gain(); }
void CDSoundSourceFader::_stopTarget() { static_cast<CDSoundSource*>(target_)->stop(); }
bool CDSoundSourceFader::_allowableType(engine::CCObject* target) {
    return dynamic_cast<CDSoundSource*>(target) != nullptr;
}

void CDSoundSourcePanner::_setTargetProperty(float value) {
    static_cast<CDSoundSource*>(target_)->setPan(value);
}
float CDSoundSourcePanner::_getTargetProperty() { return static_cast<CDSoundSource*>(target_)->pan(); }
void CDSoundSourcePanner::_stopTarget() { static_cast<CDSoundSource*>(target_)->stop(); }
// Accepts the same kind of target as the gain fader, so one source can be faded and panned by two
// modifiers, each holding its own reference.
bool CDSoundSourcePanner::_allowableType(engine::CCObject* target) {
    return dynamic_cast<CDSoundSource*>(target) != nullptr;
}

void CDSoundSourcePitchBender::_setTargetProperty(float value) {
    static_cast<CDSoundSource*>(target_)->setPitch(value);
}
float CDSoundSourcePitchBender::_getTargetProperty() { return static_cast<CDSoundSource*>(target_)->pitch(); }
void CDSoundSourcePitchBender::_stopTarget() { static_cast<CDSoundSource*>(target_)->stop(); }
bool CDSoundSourcePitchBender::_allowableType(engine::CCObject* target) {
    return dynamic_cast<CDSoundSource*>(target) != nullptr;
}

void CDSoundEngineFader::_setTargetProperty(float value) {
    static_cast<CDSoundEngine*>(target_)->setMasterGain(value);
}
float CDSoundEngineFader::_getTargetProperty() { return static_cast<CDSoundEngine*>(target_)->masterGain(); }
// The target is the whole engine, so completing this fade with the stop option ends all its
// sounds, not a single one.
void CDSoundEngineFader::_stopTarget() { static_cast<CDSoundEngine*>(target_)->stopAllSounds(); }
bool CDSoundEngineFader::_allowableType(engine::CCObject* target) {
    return dynamic_cast<CDSoundEngine*>(target) != nullptr;
}

}  // namespace audio
