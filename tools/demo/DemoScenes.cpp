/*
 * Builds the demo's two scenes from one function and a pair of colour sets, so they differ in
 * colours and captions but not in layout. Sizes and places are fractions of the director's window
 * size, which must therefore be set before a scene is built. A listener owned by the scene handles
 * its menu: pressing the button builds the other scene and has the director fade to it. Scenes are
 * thus made anew at each switch, and none is kept for later.
 */
#include "DemoScenes.h"

#include "engine/CCDirector.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCCommon.h"

using namespace engine;

namespace demo {

namespace {

struct Palette {
    ccColor4B background;
    ccColor4B moverA;
    ccColor4B moverB;
    ccColor4B button;
    ccColor4B buttonPressed;
};

// Indexed by scene number, so the order here is the order of makeScene's argument.
const Palette kPalettes[2] = {
    {{20, 30, 70, 255}, {240, 200, 60, 255}, {90, 200, 240, 255}, {60, 160, 90, 255}, {30, 90, 50, 255}},
    {{90, 40, 20, 255}, {250, 120, 170, 255}, {120, 240, 120, 255}, {70, 90, 200, 255}, {40, 50, 120, 255}},
};

// The button's listener: fades to the other scene.
class SceneSwitcher : public CCObject {
public:
    explicit SceneSwitcher(int current) : m_current(current) {}

    void next(CCObject* sender) {
        (void)sender;
        // Turns 0 into 1 and 1 into 0. The log counts scenes from 1, hence the addition below.
        const int other = 1 - m_current;
        CCLog("demo: button pressed, fading to scene %d", other + 1);
        if (CCTransitionFade* fade = CCTransitionFade::create(0.5f, makeScene(other))) {
            CCDirector::sharedDirector()->replaceScene(fade);
        }
    }

    void toggled(CCObject* sender) {
        // The cast holds because this selector is given to the toggle item alone; another kind of
        // sender must not be connected to it.
        CCLog("demo: toggle shows item %u", static_cast<CCMenuItemToggle*>(sender)->getSelectedIndex());
    }

private:
    int m_current;
};

CCLayerColor* square(const ccColor4B& color, float size) { return CCLayerColor::create(color, size, size); }

// A label item showing the text, or a grey box where no font can be found.
CCMenuItem* textItem(const char* text, float fontSize) {
    // The box is three times as wide as high, about the shape of a short word, so the toggle can
    // still be seen and clicked without a font.
    if (CCLabelTTF* label = CCLabelTTF::create(text, "", fontSize)) return CCMenuItemLabel::create(label);
    return CCMenuItemLabel::create(CCLayerColor::create(ccc4(200, 200, 200, 255), fontSize * 3, fontSize));
}

}  // namespace

// Returns an autoreleased layer, or null when init fails. The caller has to add it to a parent or
// retain it to keep it.
KeyLogger* KeyLogger::create() {
    KeyLogger* layer = new KeyLogger();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    // Without this the layer is not registered for keypad events and its two handlers are not
    // called.
    layer->setKeypadEnabled(true);
    layer->autorelease();
    return layer;
}

void KeyLogger::keyBackClicked() { CCLog("%s", "demo: back key reached the keypad delegate"); }
void KeyLogger::keyMenuClicked() { CCLog("%s", "demo: menu key reached the keypad delegate"); }

CCScene* makeScene(int which) {
    // The number is used as an index unchecked, so it must be 0 or 1.
    const Palette& palette = kPalettes[which];
    CCScene* scene = CCScene::create();
    if (!scene) return nullptr;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();

    scene->addChild(CCLayerColor::create(palette.background));

    // Two movers: one slides to and fro, the other circles the first half of the screen.
    CCLayerColor* a = square(palette.moverA, win.height / 5);
    a->setPosition(CCPoint(win.width * 0.1f, win.height * 0.65f));
    // The two moves cancel out, so endless repeating does not drift: with a width of 480 the
    // square goes from 48 to 336 and back. CCSequence::create returns a more general type than
    // CCRepeatForever takes, hence the cast.
    a->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(
        CCSequence::create(CCMoveBy::create(1.5f, CCPoint(win.width * 0.6f, 0)),
                           CCMoveBy::create(1.5f, CCPoint(-win.width * 0.6f, 0)), nullptr))));
    scene->addChild(a);

    CCLayerColor* b = square(palette.moverB, win.height / 8);
    b->setPosition(CCPoint(win.width * 0.2f, win.height * 0.15f));
    // Each round ends where it began, at the starting height and at full opacity, so the repeat
    // shows no jump.
    b->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(CCSequence::create(
        CCMoveBy::create(1.0f, CCPoint(0, win.height * 0.3f)), CCFadeTo::create(0.5f, 96),
        CCMoveBy::create(1.0f, CCPoint(0, -win.height * 0.3f)), CCFadeTo::create(0.5f, 255), nullptr))));
    scene->addChild(b);

    // The menu: a button that fades to the other scene, and a two-state toggle.
    SceneSwitcher* switcher = new SceneSwitcher(which);
    scene->setUserObject(switcher);  // keeps the listener as long as the scene
    // The scene now holds a reference of its own, so giving up the one from new leaves it the sole
    // owner. Menu items do not retain their target, which is why the scene has to.
    switcher->release();

    const float w = win.width / 4;
    const float h = win.height / 6;
    CCMenuItemSprite* button =
        CCMenuItemSprite::create(square(palette.button, 1), square(palette.buttonPressed, 1), switcher,
                                 menu_selector(SceneSwitcher::next));
    // The squares were made 1 by 1 and get their real size here; the casts hold because both
    // images were passed in as CCLayerColor. The item took its size from the small image, so it is
    // set as well, or clicks and alignment would go by a single unit.
    static_cast<CCLayerColor*>(button->getNormalImage())->changeWidthAndHeight(w, h);
    static_cast<CCLayerColor*>(button->getSelectedImage())->changeWidthAndHeight(w, h);
    button->setContentSize(CCSize(w, h));

    // Without a font the button stays blank but still works. The higher z order keeps the caption
    // above the button's images.
    if (CCLabelTTF* caption = CCLabelTTF::create(which == 0 ? "To dawn" : "To dusk", "", h / 2.5f)) {
        caption->setPosition(CCPoint(w / 2, h / 2));
        button->addChild(caption, 1);
    }

    CCMenuItemToggle* toggle = CCMenuItemToggle::createWithTarget(
        switcher, menu_selector(SceneSwitcher::toggled), textItem("Sound: on", h / 3),
        textItem("Sound: off", h / 3), nullptr);

    CCMenu* menu = CCMenu::create(button, toggle, nullptr);
    menu->alignItemsHorizontallyWithPadding(h / 2);
    menu->setPosition(CCPoint(win.width * 0.7f, win.height * 0.3f));
    scene->addChild(menu);

    if (KeyLogger* keys = KeyLogger::create()) scene->addChild(keys);
    return scene;
}

}  // namespace demo
