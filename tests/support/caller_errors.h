#pragma once
// Caller errors that would touch memory out of bounds or through null: a Debug build stops
// at the assertion, a Release build refuses the call with one log line and goes on. The macro
// checks whichever the build does; the caller checks the failure value under NDEBUG.

#include <gtest/gtest.h>

#include <string>

#ifdef NDEBUG
#define EXPECT_CALLER_ERROR_REFUSED(statement, message)                          \
    do {                                                                         \
        ::testing::internal::CaptureStdout();                                    \
        statement;                                                               \
        const std::string refusalLog = ::testing::internal::GetCapturedStdout(); \
        EXPECT_NE(refusalLog.find(message), std::string::npos) << refusalLog;    \
    } while (0)
#else
#define EXPECT_CALLER_ERROR_REFUSED(statement, message) \
    do {                                                \
        GTEST_FLAG_SET(death_test_style, "threadsafe"); \
        EXPECT_DEATH(statement, message);               \
    } while (0)
#endif
