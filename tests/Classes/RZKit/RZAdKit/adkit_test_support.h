#pragma once
// Shared pieces of the featured-games kit tests: a driven wall clock, a data folder per
// test, and a fixture that drains the pools.

#include <gtest/gtest.h>

#include <string>

#include "RZKit/RZAdKit/RZAdDate.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/engine.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "support/stand_in_services.h"
#include "support/temp_files.h"
#include "support/test_settings.h"

namespace adkit_test {

// The wall clock the kit reads while a test runs.
inline long long& fakeNow() {
    static long long now = 1700000000;
    return now;
}
inline long long readFakeNow() { return fakeNow(); }

// Drives the clock, gives every test a fresh data folder and drains the pools afterwards.
class AdKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow() = 1700000000;
        razorbill::RZAdDate::setClock(&readFakeNow);
        lftest::resetSettings();
        engine::CCFileUtilsLinux::setDataDirectory(data.path());
    }
    void TearDown() override {
        engine::CCPoolManager::purgePoolManager();
        razorbill::RZAdDate::setClock(nullptr);
        lftest::resetSettings();
        engine::CCFileUtilsLinux::setDataDirectory("");
    }

    lftest::StandInServices services;  // the shell's, which the kit reaches through the bridge
    lftest::TempFolder data{"lf_adkit"};
};

}  // namespace adkit_test
