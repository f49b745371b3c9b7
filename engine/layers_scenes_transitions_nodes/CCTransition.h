#pragma once

#include "engine/ccTypes.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"

namespace engine {

// Tag of the colour layer a fade transition draws with.
constexpr int kSceneFade = static_cast<int>(0xFADEFADE);

// A scene that carries the outgoing and the incoming scene, draws both while an effect runs,
// then asks the director to replace it by the incoming scene. Touch dispatch is off from its
// entry to its exit.
class CCTransitionScene : public CCScene {
public:
    CCTransitionScene() = default;
    ~CCTransitionScene() override;

    // Null for a null scene, for a scene already on the stage (the running scene, or one a
    // running transition carries), or when initialisation fails.
    static CCTransitionScene* create(float duration, CCScene* scene);
    virtual bool initWithDuration(float t, CCScene* scene);

    bool isTransition() const override { return true; }

    void draw() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // In scene visible, out scene hidden.
    void hideOutShowIn();
    // Resets both scenes and asks for the handover at the next frame.
    void finish();
    void setNewScene(float dt);

    CCScene* getInScene() const { return m_pInScene; }
    CCScene* getOutScene() const { return m_pOutScene; }
    float getDuration() const { return m_fDuration; }

protected:
    virtual void sceneOrder();

    CCScene* m_pInScene = nullptr;   // retained
    CCScene* m_pOutScene = nullptr;  // retained
    float m_fDuration = 0.f;
    bool m_bIsInSceneOnTop = true;
    bool m_bIsSendCleanupToScene = false;
    // False when the director moved on to another scene than the incoming one: the
    // incoming scene, entered at the start, is then left again at the exit.
    bool m_bHandedOver = true;
};

// Fades to a colour over the first half, swaps the scenes, and fades back over the second.
class CCTransitionFade : public CCTransitionScene {
public:
    CCTransitionFade() = default;
    ~CCTransitionFade() override = default;

    // Black. Null for a null scene, for a scene already on the stage, or when initialisation
    // fails.
    static CCTransitionFade* create(float duration, CCScene* scene);
    static CCTransitionFade* create(float duration, CCScene* scene, const ccColor3B& color);

    virtual bool initWithDuration(float t, CCScene* scene, const ccColor3B& color);
    bool initWithDuration(float t, CCScene* scene) override;

    void onEnter() override;
    void onExit() override;

    const ccColor4B& getColor() const { return m_tColor; }

protected:
    ccColor4B m_tColor = {0, 0, 0, 0};
};

}  // namespace engine
