#pragma once

#include <string>

#include "engine/cocoa/CCDataVisitor.h"

namespace engine {

// Renders a tree of containers and values as tab-indented text.
class CCPrettyPrinter : public CCDataVisitor {
public:
    explicit CCPrettyPrinter(int indentLevel = 0);

    virtual void clear();
    virtual std::string getResult();

    // Rebuilds the indent text as that many tabs.
    void setIndentLevel(int indentLevel);

    void visitObject(const CCObject* p) override;
    void visit(const CCBool* p) override;
    void visit(const CCInteger* p) override;
    void visit(const CCFloat* p) override;
    void visit(const CCDouble* p) override;
    void visit(const CCString* p) override;
    void visit(const CCArray* p) override;
    void visit(const CCDictionary* p) override;
    void visit(const CCSet* p) override;

private:
    std::string m_sResult;
    std::string m_sIndentStr;
    int m_nIndentLevel = 0;
};

}  // namespace engine
