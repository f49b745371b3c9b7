/*
 * Checks how strings turn into bools and numbers, how they are built from raw bytes and formats,
 * and how strings and boxed values compare and copy. Number parsing must not change under a locale
 * with a decimal comma, so one test finds or compiles such a locale and converts in a child
 * process. The fixture's guard purges the pool manager after each test body, so strings from
 * create stay usable throughout the body and need no release.
 */
#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <string>

#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDouble.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"
#include "tracked_object.h"

using namespace engine;

namespace {

class StringTest : public ::testing::Test {
protected:
    PoolGuard guard;
    static CCString* text(const std::string& s) { return CCString::create(s); }
};

}  // namespace

TEST_F(StringTest, BoolValue) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"", false},  {"0", false},  {"false", false}, {"FALSE", true},
                 {"no", true}, {"0.0", true}, {" 0", true},     {"1", true}};
    // Only the exact texts "", "0" and "false" give false here. Nothing is trimmed, case-folded or
    // read as a number, so " 0", "FALSE" and "0.0" are all true.
    for (const auto& c : cases) EXPECT_EQ(text(c.text)->boolValue(), c.expected) << '"' << c.text << '"';
}

TEST_F(StringTest, IntValueReadsLikeAtoiAndSaturates) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},
        {"12abc", 12},
        {"abc", 0},
        {" -7", -7},
        {"\t\n+42", 42},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
        {"0x10", 0},
        {"007", 7},
    };
    // Reading stops at the first character that does not fit, so "0x10" gives 0. Out-of-range
    // values clamp to the nearest limit: 2147483648 is one past INT_MAX and gives INT_MAX, where
    // atoi would leave the result undefined.
    for (const auto& c : cases) EXPECT_EQ(text(c.text)->intValue(), c.expected) << '"' << c.text << '"';
}

TEST_F(StringTest, FloatingValuesReadLikeAtofAndSaturate) {
    EXPECT_EQ(text("1.5e2")->floatValue(), 150.0f);
    EXPECT_EQ(text("")->floatValue(), 0.0f);
    EXPECT_EQ(text("abc")->doubleValue(), 0.0);
    EXPECT_EQ(text("  -0.25xyz")->doubleValue(), -0.25);
    EXPECT_EQ(text("0.1")->floatValue(), static_cast<float>(0.1));
    EXPECT_EQ(text("0.1")->doubleValue(), 0.1);
    // 1e39 fits a double but exceeds FLT_MAX, about 3.4e38, so the narrowing has to clamp to a
    // finite value. 1e400 is too large even for a double.
    EXPECT_EQ(text("1e39")->floatValue(), FLT_MAX);
    EXPECT_EQ(text("-1e39")->floatValue(), -FLT_MAX);
    EXPECT_EQ(text("1e400")->doubleValue(), DBL_MAX);
    EXPECT_EQ(text("-1e400")->floatValue(), -FLT_MAX);
}

// Folder for LOCPATH holding a decimal-comma locale compiled from the Debian locale
// sources, or empty when the installed locales already have one. False when neither works.
bool prepareCommaLocale(std::string* folder) {
    // The locale is opened only to learn whether it exists, so it is freed at once.
    if (locale_t installed = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr))) {
        freelocale(installed);
        return true;
    }
    // Both the tool and its source are checked before the folder is made, so giving up here leaves
    // nothing to remove.
    if (access("/usr/bin/localedef", X_OK) != 0 || access("/usr/share/i18n/locales/de_DE", R_OK) != 0) {
        return false;
    }
    char pattern[] = "/tmp/lf_locale_XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so pattern has to be a writable array.
    if (!mkdtemp(pattern)) return false;
    *folder = pattern;
    std::string command = "/usr/bin/localedef -i de_DE -f UTF-8 " + *folder + "/de_DE.UTF-8 >/dev/null 2>&1";
    // A result of -1 says only that the command could not be started; its exit status is not
    // looked at, and a readable output decides success.
    return std::system(command.c_str()) != -1 && access((*folder + "/de_DE.UTF-8").c_str(), R_OK) == 0;
}

// Runs in a child process: glibc keeps the LOCPATH list it reads for the process's life.
[[noreturn]] void convertUnderCommaLocale(const std::string& folder) {
    // LOCPATH has to be in place before newlocale looks the locale up.
    if (!folder.empty()) setenv("LOCPATH", folder.c_str(), 1);
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    // Each failure has its own exit code, which tells the steps apart. _exit ends the child
    // without running destructors or exit handlers.
    if (!comma) _exit(5);
    uselocale(comma);
    // With a decimal comma, strtod stops at the dot and returns 2.0. If it returned 2.5, the
    // conversions below would prove nothing about locales.
    if (std::strtod("2.5", nullptr) != 2.0) _exit(4);  // the locale really reads '.' differently
    if (CCString("2.5").floatValue() != 2.5f) _exit(2);
    if (CCString("0.75").doubleValue() != 0.75) _exit(3);
    _exit(0);
}

TEST_F(StringTest, NumbersIgnoreTheProcessLocale) {
    std::string folder;
    // The locales package (installed by scripts/setup) holds the sources when no such locale is
    // installed: without either the check cannot run, which must not pass unnoticed.
    ASSERT_TRUE(prepareCommaLocale(&folder)) << "no locale with a decimal comma: install the locales package";
    // The child reads the compiled locale from the folder, so the folder may be removed only after
    // this returns.
    EXPECT_EXIT(convertUnderCommaLocale(folder), ::testing::ExitedWithCode(0), "");
    if (!folder.empty()) {
        EXPECT_NE(std::system(("rm -rf " + folder).c_str()), -1);
    }
}

TEST_F(StringTest, CreateWithDataEndsAtTheFirstZero) {
    const unsigned char bytes[] = {'a', 0, 'b'};
    CCString* s = CCString::createWithData(bytes, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->getCString(), "a");
    // Three bytes go in, but the zero at index 1 ends the text.
    EXPECT_EQ(s->length(), 1u);
    const unsigned char unterminated[] = {'x', 'y'};
    // With no zero in the data, the length passed in marks the end.
    EXPECT_STREQ(CCString::createWithData(unterminated, 2)->getCString(), "xy");
    EXPECT_EQ(CCString::createWithData(nullptr, 3), nullptr);
}

TEST_F(StringTest, Formatting) {
    EXPECT_STREQ(CCString::createWithFormat("%d-%s", 3, "x")->getCString(), "3-x");
    // Around the small first buffer and at the cap.
    for (size_t length :
         {size_t(511), size_t(512), size_t(513), size_t(5000), CCString::kMaxFormattedLength}) {
        std::string expected(length, 'q');
        EXPECT_EQ(CCString::createWithFormat("%s", expected.c_str())->getString(), expected) << length;
    }
    std::string tooLong(200000, 'r');
    CCString* cut = CCString::createWithFormat("%s!", tooLong.c_str());
    // The full text would have 200001 characters; the cut keeps the first 102399, so the "!" is
    // lost.
    EXPECT_EQ(cut->length(), 102399u);
    EXPECT_EQ(cut->getString(), tooLong.substr(0, 102399));

    auto* s = new CCString("old");
    EXPECT_TRUE(s->initWithFormat("%05.1f|%c", 2.25, 'z'));
    // Width 5 pads with zeros, and 2.25, an exact tie in binary, rounds to the even digit: 002.2.
    EXPECT_STREQ(s->getCString(), "002.2|z");
    s->release();
}

TEST_F(StringTest, EqualityCompareAndCopy) {
    CCString* a = text("same");
    EXPECT_TRUE(a->isEqual(text("same")));
    EXPECT_FALSE(a->isEqual(text("Same")));
    EXPECT_FALSE(a->isEqual(CCInteger::create(0)));
    EXPECT_FALSE(a->isEqual(nullptr));
    // The sign works as with strcmp: "same" sorts before "samf" and after its own prefix "sam".
    EXPECT_LT(a->compare("samf"), 0);
    EXPECT_EQ(a->compare("same"), 0);
    EXPECT_GT(a->compare("sam"), 0);

    CCObject* copy = a->copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_TRUE(copy->isEqual(a));
    // The copy starts with a single reference that belongs to the caller, hence the release by
    // hand.
    EXPECT_EQ(copy->retainCount(), 1u);
    copy->release();
}

TEST_F(StringTest, BoxesCopyToNewBoxes) {
    // ASSERT_NE returns from the lambda only, so a null copy of one box does not stop the checks
    // of the others. getValue casts back to the box's own type, since copy is held as a CCObject.
    auto check = [](CCObject* box, auto getValue) {
        CCObject* copy = box->copy();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, box);
        EXPECT_EQ(copy->retainCount(), 1u);
        EXPECT_EQ(getValue(copy), getValue(box));
        copy->release();
    };
    check(CCInteger::create(-9), [](CCObject* o) { return static_cast<CCInteger*>(o)->getValue(); });
    check(CCFloat::create(0.125f), [](CCObject* o) { return static_cast<CCFloat*>(o)->getValue(); });
    check(CCDouble::create(1e300), [](CCObject* o) { return static_cast<CCDouble*>(o)->getValue(); });
    check(CCBool::create(true), [](CCObject* o) { return static_cast<CCBool*>(o)->getValue(); });
}
