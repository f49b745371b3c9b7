#pragma once
// Interpolated changes of one property over time: the interpolator, the modifier base and the
// faders for music volume, source gain, pan and pitch, and the engine's master gain.

#include "engine/cocoa/CCObject.h"

namespace audio {

enum CDInterpolationType {
    kCDInterpolationLinear = 0,
    kCDInterpolationSCurve = 1,
    kCDInterpolationExponential = 2,
};

class CDFloatInterpolator : public engine::CCObject {
public:
    CDFloatInterpolator() = default;
    bool init(int type, float startValue, float endValue);

    // The value at t (0 to 1); t at or past 1 gives the end value.
    float interpolate(float t) const;

    float start = 0.0f;
    float end = 0.0f;
    int interpolationType = kCDInterpolationLinear;
};

class CDPropertyModifier : public engine::CCObject {
public:
    CDPropertyModifier() = default;
    ~CDPropertyModifier() override;
    // False when the target is missing or not of the kind this modifier changes.
    bool init(engine::CCObject* target, int interpolationType, float startValue, float endValue);

    // Sets the property for progress t; at 1 or more the end value, then the optional stop.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float value);
    float endValue() const { return endValue_; }
    void setEndValue(float value);
    int interpolationType() const;
    void setInterpolationType(int type);
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }
    engine::CCObject* target() const { return target_; }

protected:
    virtual void _setTargetProperty(float value) { (void)value; }
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}
    virtual bool _allowableType(engine::CCObject* target) { return target != nullptr; }

    CDFloatInterpolator* interpolator_ = nullptr;  // owned
    float startValue_ = 0.0f;
    float endValue_ = 0.0f;
    engine::CCObject* target_ = nullptr;  // retained
    bool stopTargetWhenComplete_ = false;
};

// Music channel volume; stopping pauses the channel.
class CDLongAudioSourceFader : public CDPropertyModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(engine::CCObject* target) override;
};

// Sound source gain; stopping stops the source.
class CDSoundSourceFader : public CDPropertyModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(engine::CCObject* target) override;
};

class CDSoundSourcePanner : public CDPropertyModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(engine::CCObject* target) override;
};

class CDSoundSourcePitchBender : public CDPropertyModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(engine::CCObject* target) override;
};

// The engine's master gain; stopping stops every sound.
class CDSoundEngineFader : public CDPropertyModifier {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    bool _allowableType(engine::CCObject* target) override;
};

}  // namespace audio
