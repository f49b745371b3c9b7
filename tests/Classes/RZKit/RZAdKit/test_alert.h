#pragma once
// A bare skin of the pop-up for the kit's tests: plain nodes in place of the images, and a
// record of what the kit asked of it.

#include <string>
#include <vector>

#include "RZKit/RZAdKit/RZAdAlertBase.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/sprite_nodes/CCSprite.h"

namespace adkit_test {

class TestAlert : public razorbill::RZAdAlertBase {
public:
    static TestAlert* create() {
        auto* alert = new TestAlert();
        if (!alert->init()) {
            delete alert;
            return nullptr;
        }
        alert->autorelease();
        return alert;
    }

    engine::CCSprite* getBGSprite() override { return engine::CCSprite::create(); }
    engine::CCSize getIconSize() override { return engine::CCSize(80, 80); }
    engine::CCPoint getIconPosition() override { return engine::CCPoint(40, 60); }
    // 40 x 40 buttons: install 100 points left of and 50 below the panel's centre, close
    // 100 right of and 50 above it (the panel has no size of its own here).
    engine::CCMenuItem* getInstallMenuItem() override { return button(-100, -50); }
    engine::CCMenuItem* getCloseMenuItem() override { return button(100, 50); }
    engine::CCNode* getDescriptionNode() override { return engine::CCNode::create(); }
    engine::CCSprite* getLoadingIconSprite() override { return engine::CCSprite::create(); }

    static engine::CCMenuItem* button(float x, float y) {
        engine::CCMenuItem* item = engine::CCMenuItem::create();
        item->setContentSize(engine::CCSize(40, 40));
        item->setAnchorPoint(engine::CCPoint(0.5f, 0.5f));
        item->setPosition(engine::CCPoint(x, y));
        return item;
    }

    void showInNode(engine::CCNode* parent) override {
        razorbill::RZAdUnit* unit = getUnit();
        shown.push_back(unit && unit->getAppID() ? unit->getAppID()->getString() : "<null>");
        RZAdAlertBase::showInNode(parent);
    }

    std::vector<std::string> shown;
};

}  // namespace adkit_test
