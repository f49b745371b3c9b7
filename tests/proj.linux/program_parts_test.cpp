// The owner of the program's parts ends them last first, once, also when it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramParts.h"

using razorbill::ProgramParts;

TEST(ProgramPartsTest, PartsEndLastFirstAndOnceWhicheverWayTheOwnerEnds) {
    std::vector<std::string> ended;
    {
        ProgramParts parts;
        for (const char* name : {"window", "journal", "main queue"})
            parts.started(name, [&ended, name] { ended.push_back(name); });
        parts.started("nothing to end", nullptr);
        EXPECT_EQ(parts.names(),
                  (std::vector<std::string>{"window", "journal", "main queue", "nothing to end"}));
        parts.end();
        EXPECT_EQ(ended, (std::vector<std::string>{"main queue", "journal", "window"}));
        EXPECT_TRUE(parts.names().empty());
        // A start refused half-way: the owner going ends what was up.
        parts.started("audio", [&ended] { ended.push_back("audio"); });
    }
    EXPECT_EQ(ended, (std::vector<std::string>{"main queue", "journal", "window", "audio"}));
}
