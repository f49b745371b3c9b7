#pragma once
// A bare skin of the pop-up for the kit's tests: plain nodes in place of the images, and a
// record of what the kit asked of it.

#include <string>
#include <vector>

#include "RZKit/RZAdKit/RZAdAlertBase.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "menu_nodes/CCMenuItem.h"
#include "sprite_nodes/CCSprite.h"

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
    engine::CCMenuItem* getInstallMenuItem() override { return engine::CCMenuItem::create(); }
    engine::CCMenuItem* getCloseMenuItem() override { return engine::CCMenuItem::create(); }
    engine::CCNode* getDescriptionNode() override { return engine::CCNode::create(); }

    void showInNode(engine::CCNode* parent) override {
        razorbill::RZAdUnit* unit = getUnit();
        shown.push_back(unit && unit->getAppID() ? unit->getAppID()->getString() : "<null>");
        RZAdAlertBase::showInNode(parent);
    }

    std::vector<std::string> shown;
};

}  // namespace adkit_test
