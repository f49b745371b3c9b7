#pragma once

#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCDictionary;
class CCNode;

// A named behaviour attached to a node. Nothing in the game attaches one; the type keeps
// the node's hook working.
class CCComponent : public CCObject {
public:
    CCComponent() = default;
    ~CCComponent() override = default;

    static CCComponent* create(const char* name);
    virtual bool init() { return true; }

    virtual void onEnter() {}
    virtual void onExit() {}
    void update(float delta) override { (void)delta; }

    const char* getName() const { return m_strName.c_str(); }
    void setName(const char* name) { m_strName = name ? name : ""; }
    CCNode* getOwner() const { return m_pOwner; }
    void setOwner(CCNode* owner) { m_pOwner = owner; }

protected:
    CCNode* m_pOwner = nullptr;  // not retained
    std::string m_strName;
};

// The components of one node by name; the dictionary is made on the first addition, which
// also schedules the owner's per-frame update.
class CCComponentContainer {
public:
    explicit CCComponentContainer(CCNode* owner) : m_pOwner(owner) {}
    ~CCComponentContainer();

    CCComponentContainer(const CCComponentContainer&) = delete;
    CCComponentContainer& operator=(const CCComponentContainer&) = delete;

    CCComponent* get(const char* name) const;
    // False for null or when a component of that name is present.
    bool add(CCComponent* component);
    bool remove(const char* name);
    void removeAll();
    // Updates every component.
    void visit(float delta);
    bool isEmpty() const;

private:
    CCDictionary* m_pComponents = nullptr;
    CCNode* m_pOwner;
};

}  // namespace engine
