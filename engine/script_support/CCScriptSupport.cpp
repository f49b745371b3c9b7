/*
 * Keeps one process-wide slot for a script engine and ties handler entries to it. The manager is
 * created on first request and owns the engine it is given, deleting it when it is replaced,
 * removed or purged. An entry that is destroyed asks whichever engine is installed at that moment
 * to drop its handler.
 */
#include "engine/script_support/CCScriptSupport.h"

namespace engine {

namespace {
CCScriptEngineManager* s_pSharedScriptEngineManager = nullptr;
int s_nextEntryId = 0;
}  // namespace

CCScriptEngineManager* CCScriptEngineManager::sharedManager() {
    if (!s_pSharedScriptEngineManager) s_pSharedScriptEngineManager = new CCScriptEngineManager();
    return s_pSharedScriptEngineManager;
}

void CCScriptEngineManager::purgeSharedManager() {
    delete s_pSharedScriptEngineManager;
    s_pSharedScriptEngineManager = nullptr;
}

CCScriptEngineManager::~CCScriptEngineManager() { removeScriptEngine(); }

void CCScriptEngineManager::setScriptEngine(CCScriptEngineProtocol* engine) {
    // Setting the engine already held must do nothing, or the next line would delete it and the
    // slot would keep a dangling pointer.
    if (engine == m_pScriptEngine) return;
    removeScriptEngine();
    m_pScriptEngine = engine;
}

void CCScriptEngineManager::removeScriptEngine() {
    delete m_pScriptEngine;
    m_pScriptEngine = nullptr;
}

CCScriptHandlerEntry::CCScriptHandlerEntry(int handler) : m_nHandler(handler), m_nEntryId(++s_nextEntryId) {}

CCScriptHandlerEntry::~CCScriptHandlerEntry() {
    // Handler 0 stands for no handler, so the engine is not told. After a purge, sharedManager()
    // makes a new manager without an engine, and the removal is skipped.
    if (m_nHandler == 0) return;
    if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(m_nHandler);
    }
}

CCScriptHandlerEntry* CCScriptHandlerEntry::create(int handler) {
    CCScriptHandlerEntry* entry = new CCScriptHandlerEntry(handler);
    entry->autorelease();
    return entry;
}

CCTouchScriptHandlerEntry* CCTouchScriptHandlerEntry::create(int handler, bool isMultiTouches, int priority,
                                                             bool swallowsTouches) {
    CCTouchScriptHandlerEntry* entry = new CCTouchScriptHandlerEntry(handler);
    entry->m_bIsMultiTouches = isMultiTouches;
    entry->m_nPriority = priority;
    entry->m_bSwallowsTouches = swallowsTouches;
    entry->autorelease();
    return entry;
}

}  // namespace engine
