#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {
class CCMenuItemSprite;
}

// Menu buttons made of sprite frames, anchored at their centre. Each answers null when a frame
// is missing from the loaded sheets.
namespace FrameButton {

// A button of a normal and a pressed frame.
engine::CCMenuItemSprite* create(const char* normalFrame, const char* pressedFrame, engine::CCObject* target,
                                 engine::SEL_MenuHandler selector);

// A button of one frame whose pressed copy is tinted grey.
engine::CCMenuItemSprite* createTinted(const char* frame, engine::CCObject* target = nullptr,
                                       engine::SEL_MenuHandler selector = nullptr);

}  // namespace FrameButton
