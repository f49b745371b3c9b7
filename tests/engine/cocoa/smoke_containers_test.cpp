/*
 * Includes only the main engine header, nests an array in a dictionary, then prints, copies and
 * releases it, and purges the pool manager last, once nothing made by the create calls is needed.
 */
#include <gtest/gtest.h>

#include "engine.h"

using namespace engine;

TEST(ContainersSmoke, StoreAndPrint) {
    auto* dict = new CCDictionary();
    CCArray* array = CCArray::create(CCInteger::create(5), CCString::create("a"), nullptr);
    dict->setObject(array, "k");
    CCPrettyPrinter printer;
    dict->acceptVisitor(printer);
    EXPECT_EQ(printer.getResult(), "\n<dict>\n\tk: \n\t<array>\n\t\t00: 5\n\t\t01: a\n\t</array>\n</dict>");
    CCDictionary* copy = static_cast<CCDictionary*>(dict->copy());
    EXPECT_EQ(copy->count(), 1u);
    copy->release();
    dict->release();
    EXPECT_TRUE(CCRectFromString("{{1,2},{30,40}}").equals(CCRect(1, 2, 30, 40)));
    CCPoolManager::purgePoolManager();
}
