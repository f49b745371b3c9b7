/*
 * Pins the exact text a printing visitor builds for single values and nested containers, down to
 * tabs and line breaks. An object accepts the visitor, which gathers text until it is asked for
 * the result. A second visitor that handles only plain objects shows where the other types end up
 * by default. Each test purges the pool manager as it ends, after its last use of the objects from
 * the create calls.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCDouble.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCPrettyPrinter.h"
#include "engine/cocoa/CCSet.h"
#include "engine/cocoa/CCString.h"
#include "tracked_object.h"

using namespace engine;

namespace {

// Each call uses a new printer, so no text carries over from an earlier print; level sets the
// starting indent.
std::string print(CCObject* object, int level = 0) {
    CCPrettyPrinter printer(level);
    object->acceptVisitor(printer);
    return printer.getResult();
}

// Counts the calls a visitor gets when it overrides nothing but visitObject.
struct PlainVisitor : CCDataVisitor {
    int plain = 0;
    void visitObject(const CCObject*) override { ++plain; }
};

}  // namespace

TEST(PrettyPrinterTest, ValuesAndLeaves) {
    PoolGuard guard;
    EXPECT_EQ(print(CCBool::create(true)), "true");
    EXPECT_EQ(print(CCBool::create(false)), "false");
    EXPECT_EQ(print(CCInteger::create(-12)), "-12");
    EXPECT_EQ(print(CCFloat::create(1.5f)), "1.500000");
    EXPECT_EQ(print(CCDouble::create(0.25)), "0.250000");
    EXPECT_EQ(print(CCString::create("text")), "text");
    auto* plain = new CCObject();
    char address[32];
    // A plain object prints as its address. The expected text is made with %p as well, because the
    // look of a printed pointer depends on the platform.
    std::snprintf(address, sizeof(address), "%p", static_cast<void*>(plain));
    EXPECT_EQ(print(plain), address);
    plain->release();
}

TEST(PrettyPrinterTest, ContainersExactText) {
    PoolGuard guard;
    // The closing nullptr ends the argument list and is not stored as an element.
    EXPECT_EQ(print(CCArray::create(CCInteger::create(5), CCString::create("a"), nullptr)),
              "\n<array>\n\t00: 5\n\t01: a\n</array>");

    auto* dict = CCDictionary::create();
    dict->setObject(CCBool::create(true), "k");
    EXPECT_EQ(print(dict), "\n<dict>\n\tk: true\n</dict>");

    auto* set = CCSet::create();
    set->addObject(CCInteger::create(1));
    // Unlike an array or a dictionary, a set ends with a line break after its closing tag, and its
    // members carry no index or key.
    EXPECT_EQ(print(set), "\n<set>\n\t1\n</set>\n");

    auto* byNumber = CCDictionary::create();
    byNumber->setObject(CCString::create("x"), 4);
    // An entry stored under an integer key prints nothing before the colon.
    EXPECT_EQ(print(byNumber), "\n<dict>\n\t: x\n</dict>");

    EXPECT_EQ(print(CCArray::create()), "\n<array>\n\n</array>");
}

TEST(PrettyPrinterTest, NestingIndentsEachLevel) {
    PoolGuard guard;
    auto* inner = CCDictionary::create();
    inner->setObject(CCString::create("v"), "b");
    inner->setObject(CCInteger::create(2), "c");
    auto* outer = CCArray::create(CCString::create("first"), inner, nullptr);
    // The nested container begins with its own line break, which leaves "01: " alone on its line,
    // and everything inside it moves one tab further in.
    EXPECT_EQ(print(outer),
              "\n<array>\n"
              "\t00: first\n"
              "\t01: \n\t<dict>\n\t\tb: v\n\t\tc: 2\n\t</dict>\n"
              "</array>");
    EXPECT_EQ(print(CCArray::create(CCInteger::create(1), nullptr), 1), "\n\t<array>\n\t\t00: 1\n\t</array>");

    // One printer keeps appending across visits, so 1 and 2 join into "12" until clear drops the
    // text.
    CCPrettyPrinter printer;
    CCInteger::create(1)->acceptVisitor(printer);
    CCInteger::create(2)->acceptVisitor(printer);
    EXPECT_EQ(printer.getResult(), "12");
    printer.clear();
    EXPECT_EQ(printer.getResult(), "");
}

TEST(PrettyPrinterTest, VisitorDefaultsFallBackToPlainObjects) {
    PoolGuard guard;
    PlainVisitor visitor;
    CCObject* values[] = {CCBool::create(true),   CCInteger::create(1), CCFloat::create(1),
                          CCDouble::create(1),    CCString::create(""), CCArray::create(),
                          CCDictionary::create(), CCSet::create()};
    for (CCObject* value : values) value->acceptVisitor(visitor);
    // The containers are empty, so no child can add to the total: 8 fits one visitObject call for
    // each value.
    EXPECT_EQ(visitor.plain, 8);
}
