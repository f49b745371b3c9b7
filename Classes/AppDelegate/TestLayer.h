#pragma once

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

namespace engine {
class CCMenuItemToggle;
class CCScene;
}  // namespace engine

// Developer start screen: choose the language and force one supported resolution before the
// splash. Shown only when the application delegate's developer switches ask for it.
class TestLayer : public engine::CCLayer {
public:
    static engine::CCScene* scene(bool testLanguage, bool testResolution);
    static TestLayer* create(bool testLanguage, bool testResolution);

    using engine::CCLayer::init;
    bool init(bool testLanguage, bool testResolution);
    void switchLanguage(engine::CCObject* sender);
    void switchResolution(engine::CCObject* sender);
    void enterSplash(engine::CCObject* sender);

private:
    void createLayerForTest();

    engine::CCMenuItemToggle* resolutionToggle = nullptr;
    bool isTestResolution = false;
    bool isTestLanguage = false;
};
