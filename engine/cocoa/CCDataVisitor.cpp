#include "cocoa/CCDataVisitor.h"

namespace engine {

// Placeholder defaults until the value classes exist.
void CCDataVisitor::visit(const CCBool*) {}
void CCDataVisitor::visit(const CCInteger*) {}
void CCDataVisitor::visit(const CCFloat*) {}
void CCDataVisitor::visit(const CCDouble*) {}
void CCDataVisitor::visit(const CCString*) {}
void CCDataVisitor::visit(const CCArray*) {}
void CCDataVisitor::visit(const CCDictionary*) {}
void CCDataVisitor::visit(const CCSet*) {}

}  // namespace engine
