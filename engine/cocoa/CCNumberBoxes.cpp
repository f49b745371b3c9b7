#include "cocoa/CCBool.h"
#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"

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
