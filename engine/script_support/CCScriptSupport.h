#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

enum ccScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua,
    kScriptTypeJavascript,
};

// What an installed script engine would be told. No script engine exists in this system,
// so nothing implements it; the hooks only keep their places.
class CCScriptEngineProtocol {
public:
    virtual ~CCScriptEngineProtocol() = default;
    virtual ccScriptType getScriptType() { return kScriptTypeNone; }
    virtual void removeScriptObjectByCCObject(CCObject* object) { (void)object; }
    virtual void removeScriptHandler(int handler) { (void)handler; }
};

// Holder of the installed script engine: always none.
class CCScriptEngineManager {
public:
    static CCScriptEngineManager* sharedManager();
    static void purgeSharedManager();

    CCScriptEngineProtocol* getScriptEngine() { return m_pScriptEngine; }
    void setScriptEngine(CCScriptEngineProtocol* engine);
    void removeScriptEngine();

private:
    CCScriptEngineManager() = default;
    ~CCScriptEngineManager();

    CCScriptEngineProtocol* m_pScriptEngine = nullptr;
};

// A script handler with an entry id from a process-wide counter (the first entry is 1).
class CCScriptHandlerEntry : public CCObject {
public:
    ~CCScriptHandlerEntry() override;

    static CCScriptHandlerEntry* create(int handler);

    int getHandler() const { return m_nHandler; }
    int getEntryId() const { return m_nEntryId; }

protected:
    explicit CCScriptHandlerEntry(int handler);

    int m_nHandler;
    int m_nEntryId;
};

// A script touch handler's registration: multi-touch, priority and swallowing.
class CCTouchScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    static CCTouchScriptHandlerEntry* create(int handler, bool isMultiTouches, int priority,
                                             bool swallowsTouches);

    bool isMultiTouches() const { return m_bIsMultiTouches; }
    int getPriority() const { return m_nPriority; }
    bool getSwallowsTouches() const { return m_bSwallowsTouches; }

private:
    explicit CCTouchScriptHandlerEntry(int handler) : CCScriptHandlerEntry(handler) {}

    bool m_bIsMultiTouches = false;
    int m_nPriority = 0;
    bool m_bSwallowsTouches = false;
};

}  // namespace engine
