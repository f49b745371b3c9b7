/*
 * Turns values and nested containers into text by double dispatch: an object's acceptVisitor calls
 * back the visit overload for its type, which appends to the result. Containers write an opening
 * tag, their children one tab deeper, and a closing tag at their own indent. Each child gets a
 * fresh printer whose finished text is appended by the parent. The result accumulates over
 * successive visits until clear is called, so one printer can render several objects in a row.
 */
#include "engine/cocoa/CCPrettyPrinter.h"

#include <cstdarg>
#include <cstdio>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCDouble.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCSet.h"
#include "engine/cocoa/CCString.h"

namespace engine {

namespace {

__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
    char buffer[64];
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy, taken beforehand.
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    std::string text;
    // Only n < 64 means the text and its terminator both fit: 63 characters are taken from the
    // stack buffer, 64 go to the second pass. A negative n leaves the text empty.
    if (n >= 0 && static_cast<size_t>(n) < sizeof(buffer)) {
        text.assign(buffer, static_cast<size_t>(n));
    } else if (n >= 0) {
        // One extra byte makes room for the terminator vsnprintf writes; the resize afterwards
        // drops it again.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), fmt, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

// Each child is printed by its own printer one level deeper.
std::string printChild(CCObject* child, int level) {
    CCPrettyPrinter printer(level);
    child->acceptVisitor(printer);
    return printer.getResult();
}

}  // namespace

CCPrettyPrinter::CCPrettyPrinter(int indentLevel) { setIndentLevel(indentLevel); }

void CCPrettyPrinter::clear() { m_sResult.clear(); }

std::string CCPrettyPrinter::getResult() { return m_sResult; }

void CCPrettyPrinter::setIndentLevel(int indentLevel) {
    m_nIndentLevel = indentLevel;
    // A negative level is kept as the level but gives no tabs.
    m_sIndentStr.assign(indentLevel > 0 ? static_cast<size_t>(indentLevel) : 0, '\t');
}

void CCPrettyPrinter::visitObject(const CCObject* p) {
    m_sResult += format("%p", static_cast<const void*>(p));
}

void CCPrettyPrinter::visit(const CCBool* p) { m_sResult += p->getValue() ? "true" : "false"; }

void CCPrettyPrinter::visit(const CCInteger* p) { m_sResult += format("%d", p->getValue()); }

void CCPrettyPrinter::visit(const CCFloat* p) {
    m_sResult += format("%f", static_cast<double>(p->getValue()));
}

void CCPrettyPrinter::visit(const CCDouble* p) { m_sResult += format("%lf", p->getValue()); }

void CCPrettyPrinter::visit(const CCString* p) { m_sResult += p->getString(); }

void CCPrettyPrinter::visit(const CCArray* p) {
    // Copied because setIndentLevel overwrites m_sIndentStr, while the closing tag still needs the
    // container's own indent. At level 0, an array holding the integer 7 gives a line break,
    // "<array>", a line with a tab and "00: 7", then "</array>".
    const std::string outer = m_sIndentStr;
    const int level = m_nIndentLevel;
    m_sResult += "\n" + outer + "<array>\n";
    setIndentLevel(level + 1);
    unsigned int i = 0;
    for (CCObject* element : *p) {
        // A null element ends the listing, so nothing after it is printed.
        if (!element) break;
        if (i > 0) m_sResult += "\n";
        m_sResult += format("%s%02d: ", m_sIndentStr.c_str(), static_cast<int>(i));
        m_sResult += printChild(element, level + 1);
        ++i;
    }
    setIndentLevel(level);
    m_sResult += "\n" + outer + "</array>";
}

void CCPrettyPrinter::visit(const CCDictionary* p) {
    const std::string outer = m_sIndentStr;
    const int level = m_nIndentLevel;
    m_sResult += "\n" + outer + "<dict>\n";
    setIndentLevel(level + 1);
    bool first = true;
    for (CCDictElement* element = p->firstElement(); element; element = element->next()) {
        if (!first) m_sResult += "\n";
        first = false;
        m_sResult += m_sIndentStr + element->getStrKeyString() + ": ";
        m_sResult += printChild(element->getObject(), level + 1);
    }
    setIndentLevel(level);
    m_sResult += "\n" + outer + "</dict>";
}

void CCPrettyPrinter::visit(const CCSet* p) {
    const std::string outer = m_sIndentStr;
    const int level = m_nIndentLevel;
    m_sResult += "\n" + outer + "<set>\n";
    setIndentLevel(level + 1);
    bool first = true;
    for (CCObject* member : *p) {
        if (!first) m_sResult += "\n";
        first = false;
        m_sResult += m_sIndentStr;
        m_sResult += printChild(member, level + 1);
    }
    setIndentLevel(level);
    m_sResult += "\n" + outer + "</set>\n";
}

}  // namespace engine
