#include "engine/cocoa/CCDataVisitor.h"

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCDouble.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCSet.h"
#include "engine/cocoa/CCString.h"

namespace engine {

// A visitor that does not care for a class treats its objects as plain objects.
void CCDataVisitor::visit(const CCBool* p) { visitObject(p); }
void CCDataVisitor::visit(const CCInteger* p) { visitObject(p); }
void CCDataVisitor::visit(const CCFloat* p) { visitObject(p); }
void CCDataVisitor::visit(const CCDouble* p) { visitObject(p); }
void CCDataVisitor::visit(const CCString* p) { visitObject(p); }
void CCDataVisitor::visit(const CCArray* p) { visitObject(p); }
void CCDataVisitor::visit(const CCDictionary* p) { visitObject(p); }
void CCDataVisitor::visit(const CCSet* p) { visitObject(p); }

}  // namespace engine
