/*
 * Keeps a node's components in a dictionary keyed by name and passes the node's frame updates on
 * to them. add sets the owner before onEnter, and removal calls onExit before clearing the owner,
 * so both hooks can reach the node. Once made, the dictionary stays until the container dies, even
 * when empty.
 */
#include "engine/support/component/CCComponent.h"

#include "engine/base_nodes/CCNode.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

CCComponent* CCComponent::create(const char* name) {
    CCComponent* component = new CCComponent();
    component->setName(name);
    component->autorelease();
    return component;
}

CCComponentContainer::~CCComponentContainer() { CC_SAFE_RELEASE(m_pComponents); }

CCComponent* CCComponentContainer::get(const char* name) const {
    if (!m_pComponents || !name) return nullptr;
    return static_cast<CCComponent*>(m_pComponents->objectForKey(std::string(name)));
}

bool CCComponentContainer::add(CCComponent* component) {
    if (!component) return false;
    if (!m_pComponents) {
        m_pComponents = CCDictionary::create();
        // create returns an autoreleased dictionary; this reference keeps it until the destructor
        // releases it.
        m_pComponents->retain();
        if (m_pOwner) m_pOwner->scheduleUpdate();
    }
    // A duplicate name is refused before the component is touched, so it keeps its owner and gets
    // no onEnter.
    if (get(component->getName())) return false;
    component->setOwner(m_pOwner);
    m_pComponents->setObject(component, std::string(component->getName()));
    component->onEnter();
    return true;
}

bool CCComponentContainer::remove(const char* name) {
    CCComponent* component = get(name);
    if (!component) return false;
    // The hook and the owner change come before the dictionary lets go, since that may drop the
    // last reference.
    component->onExit();
    component->setOwner(nullptr);
    m_pComponents->removeObjectForKey(std::string(name));
    return true;
}

void CCComponentContainer::removeAll() {
    if (!m_pComponents) return;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pComponents, element) {
        CCComponent* component = static_cast<CCComponent*>(element->getObject());
        component->onExit();
        component->setOwner(nullptr);
    }
    // Entries go only after the walk is over, so the dictionary is not emptied while it is being
    // iterated.
    m_pComponents->removeAllObjects();
}

void CCComponentContainer::visit(float delta) {
    if (!m_pComponents) return;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pComponents, element) { static_cast<CCComponent*>(element->getObject())->update(delta); }
}

bool CCComponentContainer::isEmpty() const { return !m_pComponents || m_pComponents->count() == 0; }

}  // namespace engine
