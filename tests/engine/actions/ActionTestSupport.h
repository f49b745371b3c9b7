#pragma once
// Shared pieces of the action tests: a fixture with its own action manager and nodes, and
// a probe action that records what the manager does to it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/cocoa/CCAutoreleasePool.h"

namespace engine_test {

using namespace engine;

// An interval action that logs its life and can run a hook inside its step.
class ProbeAction : public CCActionInterval {
public:
    ProbeAction(std::vector<std::string>* log, std::string name, float duration = 10)
        : m_log(log), m_name(std::move(name)) {
        initWithDuration(duration);
    }
    ~ProbeAction() override {
        if (destroyed) *destroyed = true;
    }
    void startWithTarget(CCNode* target) override {
        CCActionInterval::startWithTarget(target);
        ++starts;
    }
    void step(float dt) override {
        m_log->push_back(m_name);
        CCActionInterval::step(dt);
        if (onStep) onStep();
    }
    void stop() override {
        ++stops;
        CCActionInterval::stop();
    }
    void update(float t) override { lastT = t; }

    std::function<void()> onStep;
    int starts = 0;
    int stops = 0;
    float lastT = -1;
    bool* destroyed = nullptr;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director pushes its own pool when it is made: make it before anything is
        // autoreleased so drain() reaches every pending object.
        CCDirector::sharedDirector();
        manager = new CCActionManager();
    }
    void TearDown() override {
        manager->release();
        drain();
        for (CCNode* n : nodes) {
            EXPECT_EQ(n->retainCount(), 1u) << "a node is still held";
            n->release();
        }
    }
    template <class T = CCNode>
    T* node() {
        T* n = new T();
        n->init();
        nodes.push_back(n);
        return n;
    }
    ProbeAction* probe(const std::string& name, float duration = 10) {
        ProbeAction* p = new ProbeAction(&log, name, duration);
        p->autorelease();
        return p;
    }
    // Runs an action on a node and takes the first frame (the one that ignores time).
    void run(CCAction* action, CCNode* target) {
        manager->addAction(action, target, false);
        manager->update(0);
    }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) manager->update(dt);
    }
    static void drain() { CCPoolManager::sharedPoolManager()->getCurReleasePool()->clear(); }

    CCActionManager* manager = nullptr;
    std::vector<CCNode*> nodes;
    std::vector<std::string> log;
};

}  // namespace engine_test
