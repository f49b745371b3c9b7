/*
 * Stores the best time alone and reads a missing or negative one as 0, so the other counters start
 * at 0 in each new object.
 */
#include "Model/GameData.h"

#include "RZKit/RZCoder/RZCoder.h"

using razorbill::RZCoder;

void GameUser::encodeWithCoder(RZCoder* coder) { coder->encodeIntForKey(m_topTime, "TopTime"); }

void GameUser::initWithCoder(RZCoder* coder) {
    const int top = coder->decodeIntForKey("TopTime", 0);
    m_topTime = top < 0 ? 0 : top;
}
