/*
 * Copying any of these boxes builds a new box of the same type around the same value and ignores
 * the zone. The copy is not autoreleased, so the caller owns its one reference. Visiting passes
 * the typed box on, which selects the matching visit overload.
 */
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDataVisitor.h"
#include "engine/cocoa/CCDouble.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"

namespace engine {

CCObject* CCInteger::copyWithZone(CCZone*) { return new CCInteger(m_value); }
void CCInteger::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

CCObject* CCFloat::copyWithZone(CCZone*) { return new CCFloat(m_value); }
void CCFloat::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

CCObject* CCDouble::copyWithZone(CCZone*) { return new CCDouble(m_value); }
void CCDouble::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

CCObject* CCBool::copyWithZone(CCZone*) { return new CCBool(m_value); }
void CCBool::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace engine
