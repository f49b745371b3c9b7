// XML property lists read through libxml2's streaming reader; the values are built from its
// events, so libxml2 alone decides what the text means and enforces its own limits.
#include "engine/platform/linux/CCPlistXml.h"

#include <libxml/chvalid.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <sodium/utils.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

namespace {

// libplist's dates count seconds from 2001-01-01, the Unix time below.
constexpr int64_t kReferenceDate = 978307200;

// Plist, Dict and Array stay open while other elements arrive inside them; Key and the scalar
// kinds are leaves, collected as text until they close. Unknown covers every other name and is
// refused.
enum class Kind { Plist, Dict, Array, Key, String, Integer, Real, True, False, Date, Data, Unknown };

// Names must match exactly, case included: "Dict" is Unknown. The caller passes local names, so a
// namespace prefix plays no part.
Kind kindOf(const char* name) {
    static const struct {
        const char* name;
        Kind kind;
    } kinds[] = {
        {"plist", Kind::Plist},   {"dict", Kind::Dict},       {"array", Kind::Array}, {"key", Kind::Key},
        {"string", Kind::String}, {"integer", Kind::Integer}, {"real", Kind::Real},   {"true", Kind::True},
        {"false", Kind::False},   {"date", Kind::Date},       {"data", Kind::Data},
    };
    for (const auto& entry : kinds) {
        if (std::strcmp(name, entry.name) == 0) return entry.kind;
    }
    return Kind::Unknown;
}

// Exactly XML's four white-space characters; std::isspace would add vertical tab and form feed and
// follow the locale.
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A text of spaces alone comes back empty, which trueValue and falseValue rely on.
std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isXmlSpace(text[begin])) ++begin;
    while (end > begin && isXmlSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Decimal or 0x-hexadecimal with an optional sign; negative values as 64-bit two's
// complement, as libplist keeps them.
bool parseInteger(const std::string& text, uint64_t* value) {
    const std::string digits = trimmed(text);
    size_t at = 0;
    // The sign is taken off by hand, because strtoull would accept a minus itself and return the
    // negated value as unsigned.
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) ++at;
    int base = 10;
    // at never exceeds digits.size(), so compare does not throw even for "" or "-".
    if (digits.compare(at, 2, "0x") == 0 || digits.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    // strtoull would skip spaces and take a second sign, so a digit must come first: "- 5" and
    // "+-5" fail here. A letter such as "f" passes, but in base 10 strtoull stops on it and the
    // *end test refuses it.
    if (at >= digits.size() || !std::isxdigit(static_cast<unsigned char>(digits[at]))) return false;
    // strtoull reports overflow through errno and leaves it alone on success, so an old value has
    // to be cleared first.
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(digits.c_str() + at, &end, base);
    if (errno == ERANGE || *end != '\0') return false;
    if (negative) {
        // A negative value may reach a magnitude of 2^63, one more than INT64_MAX. For "-1" the
        // magnitude is 1, and ~1 + 1 gives 0xFFFFFFFFFFFFFFFF.
        if (magnitude > static_cast<unsigned long long>(INT64_MAX) + 1) return false;
        *value = ~static_cast<uint64_t>(magnitude) + 1;
    } else {
        *value = magnitude;
    }
    return true;
}

bool parseReal(const std::string& text, double* value) {
    const std::string number = trimmed(text);
    if (number.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(number.c_str(), &end);
    // strtod must have used the whole text. When it converts nothing, end stays at the first
    // character, which is not the terminator because empty text was refused above.
    return *end == '\0';
}

// "YYYY-MM-DDTHH:MM:SSZ" in UTC, as seconds from the reference date; false when it does not
// read or does not fit libplist's 32-bit seconds.
bool parseDate(const std::string& text, int32_t* seconds) {
    const std::string date = trimmed(text);
    struct tm fields = {};
    int consumed = 0;
    // %n adds nothing to the count of six and is stored only once the Z has matched. Without the
    // Z, or with anything after it, consumed differs from the text's length and the date is
    // refused.
    if (std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &fields.tm_year, &fields.tm_mon,
                    &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &consumed) != 6 ||
        static_cast<size_t>(consumed) != date.size()) {
        return false;
    }
    // timegm would roll month 13 over into the next year instead of failing, so such values are
    // stopped first. Second 60 is let through for leap seconds.
    if (fields.tm_mon < 1 || fields.tm_mon > 12 || fields.tm_mday < 1 || fields.tm_mday > 31 ||
        fields.tm_hour > 23 || fields.tm_min > 59 || fields.tm_sec > 60) {
        return false;
    }
    // struct tm counts years from 1900 and months from 0, so 2001-01 becomes 101 and 0.
    // "2001-01-01T00:00:10Z" is then 978307210 in Unix time and 10 from the reference date.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    const int64_t since = static_cast<int64_t>(timegm(&fields)) - kReferenceDate;
    if (since < INT32_MIN || since > INT32_MAX) return false;
    *seconds = static_cast<int32_t>(since);
    return true;
}

// Base64 with the line breaks and indentation property-list writers put in.
bool decodeBase64(const std::string& text, std::vector<char>* bytes) {
    // Four characters make at most three bytes, and the extra 3 covers a last incomplete group: 10
    // characters reserve 9 bytes. The buffer is cut to the decoded length afterwards.
    bytes->assign(text.size() / 4 * 3 + 3, 0);
    size_t length = 0;
    // With a null end pointer, libsodium fails on characters left unread instead of reporting
    // where it stopped. The four white-space characters are skipped wherever they stand.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes->data()), bytes->size(), text.data(),
                          text.size(), " \t\r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    bytes->resize(length);
    return true;
}

// The scalar elements: each makes its value from its text, or refuses the text (null) with the
// reason `refusal` after "<name>" (and the text in quotes where quotesText).
struct Scalar {
    Kind kind;
    // Returns a new node for the caller to place in the tree, or null to refuse the text.
    plist_t (*value)(const std::string& text);
    bool quotesText;
    const char* refusal;
};

// The text is not trimmed, unlike in the other scalars: spaces inside <string> belong to the
// value.
plist_t stringValue(const std::string& text) { return plist_new_string(text.c_str()); }
plist_t integerValue(const std::string& text) {
    uint64_t number = 0;
    return parseInteger(text, &number) ? plist_new_uint(number) : nullptr;
}
plist_t realValue(const std::string& text) {
    double number = 0;
    return parseReal(text, &number) ? plist_new_real(number) : nullptr;
}
plist_t trueValue(const std::string& text) { return trimmed(text).empty() ? plist_new_bool(1) : nullptr; }
plist_t falseValue(const std::string& text) { return trimmed(text).empty() ? plist_new_bool(0) : nullptr; }
plist_t dateValue(const std::string& text) {
    int32_t seconds = 0;
    return parseDate(text, &seconds) ? plist_new_date(seconds, 0) : nullptr;
}
plist_t dataValue(const std::string& text) {
    std::vector<char> bytes;
    return decodeBase64(text, &bytes) ? plist_new_data(bytes.data(), bytes.size()) : nullptr;
}

// Holds an entry for each leaf kind except Key, which closeLeaf handles itself. A new scalar kind
// needs a row here as well as a name in kindOf.
constexpr Scalar kScalars[] = {
    {Kind::String, stringValue, false, ""},
    {Kind::Integer, integerValue, true, "is not a number"},
    {Kind::Real, realValue, true, "is not a number"},
    {Kind::True, trueValue, false, "holds text"},
    {Kind::False, falseValue, false, "holds text"},
    {Kind::Date, dateValue, true, "is not a date between 1901 and 2038"},
    {Kind::Data, dataValue, false, "is not base64"},
};

// One open element: the document's <plist>, or a dictionary or array being filled.
struct Open {
    Kind kind;
    // Not owned: the node already hangs in the tree under root_. Null for <plist>, which has no
    // node of its own.
    plist_t node;
    std::string key;  // a dictionary's key waiting for its value
    // Kept apart from key because an empty <key> is a valid key, so key.empty() could not tell
    // that one is waiting.
    bool hasKey;
    bool hasValue;  // <plist>: its one value arrived
};

// Builds the tree from the reader's events; any event out of place stops it with a reason.
class TreeBuilder {
public:
    explicit TreeBuilder(int maxDepth) : maxDepth_(maxDepth) {}
    // Frees a tree that finish() did not hand out. Containers join the tree as soon as they are
    // opened, so freeing the root frees a half-built tree too.
    ~TreeBuilder() {
        if (root_) plist_free(root_);
    }
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    // Takes an opening tag. Leaves only start collecting text here and get their node in
    // closeLeaf; dictionaries and arrays are created and placed at once.
    bool element(const char* name, bool empty) {
        if (inLeaf_) return fail(std::string("element <") + name + "> inside a <" + leafName_ + ">");
        const Kind kind = kindOf(name);
        if (kind == Kind::Unknown) return fail(std::string("unknown element <") + name + ">");
        if (kind == Kind::Plist) {
            if (!open_.empty() || root_) return fail("<plist> inside a value");
            open_.push_back({kind, nullptr, std::string(), false, false});
        } else if (kind == Kind::Key) {
            if (open_.empty() || open_.back().kind != Kind::Dict) return fail("<key> outside a dictionary");
            if (open_.back().hasKey) return fail("two keys in a row in a dictionary");
            openLeaf(kind, name);
        } else {
            // Applies only when the innermost open element is a dictionary; values in an array or
            // directly under <plist> need no key.
            if (!open_.empty() && open_.back().kind == Kind::Dict && !open_.back().hasKey)
                return fail(std::string("<") + name + "> without a key in a dictionary");
            // The <plist> wrapper is optional, so a second top value is caught both with it
            // (hasValue) and without it (root_ already set).
            if ((open_.empty() && root_) ||
                (!open_.empty() && open_.back().kind == Kind::Plist && open_.back().hasValue))
                return fail("more than one top value");
            if (kind == Kind::Dict || kind == Kind::Array) {
                // Counts dictionaries and arrays only; endElement takes the count down again. With
                // a limit of 200, the 201st nested container is refused before its node is made.
                if (++depth_ > maxDepth_)
                    return fail("nested deeper than " + std::to_string(maxDepth_) +
                                " dictionaries and arrays");
                plist_t node = kind == Kind::Dict ? plist_new_dict() : plist_new_array();
                // Must come before push_back: place() puts the node into the container at the back
                // of open_, which still has to be the parent.
                place(node);
                open_.push_back({kind, node, std::string(), false, false});
            } else {
                openLeaf(kind, name);
            }
        }
        // The reader sends no end event for an element written as <dict/> or <true/>, so it is
        // closed here.
        return !empty || endElement();
    }

    // Closes the leaf if one is being read, otherwise the innermost open element. libxml2 checks
    // that tag names match, so no name is needed.
    bool endElement() {
        if (inLeaf_) return closeLeaf();
        if (open_.empty()) return fail("closing tag without an opening one");
        // A copy, because pop_back destroys the entry while its key is still needed for the
        // message.
        const Open closing = open_.back();
        open_.pop_back();
        if (closing.kind == Kind::Dict && closing.hasKey)
            return fail("key \"" + closing.key + "\" without a value");
        if (closing.kind == Kind::Plist && !closing.hasValue) return fail("<plist> holds no value");
        if (closing.kind != Kind::Plist) --depth_;
        return true;
    }

    // One leaf can arrive in several pieces, since a comment or a CDATA section splits it:
    // <string>a<!--x-->b</string> gives "a" and then "b", joined to "ab". Outside a leaf only
    // indentation is allowed.
    bool text(const char* value) {
        if (inLeaf_) {
            leafText_ += value;
            return true;
        }
        for (const char* c = value; *c; ++c) {
            if (!isXmlSpace(*c)) return fail("text outside a value");
        }
        return true;
    }

    // The tree once the document ended; null with the reason when it is unfinished.
    plist_t finish() {
        if (!open_.empty() || inLeaf_) {
            fail("the document ends before its values are closed");
            return nullptr;
        }
        if (!root_) {
            fail("no property-list value");
            return nullptr;
        }
        // Ownership passes to the caller; root_ is cleared so that the destructor does not free
        // the tree as well.
        plist_t root = root_;
        root_ = nullptr;
        return root;
    }

    const std::string& reason() const { return reason_; }

private:
    // Keeps the first reason and returns false, so a caller can refuse and explain in one return
    // statement.
    bool fail(const std::string& why) {
        if (reason_.empty()) reason_ = why;
        return false;
    }

    void openLeaf(Kind kind, const char* name) {
        inLeaf_ = true;
        leaf_ = kind;
        leafName_ = name;
        leafText_.clear();
    }

    // The new value goes into the innermost container, or becomes the root.
    void place(plist_t value) {
        // Under <plist> or with nothing open the value is the root, which element() has already
        // checked to be the only one.
        if (open_.empty() || open_.back().kind == Kind::Plist) {
            root_ = value;
            if (!open_.empty()) open_.back().hasValue = true;
        } else if (open_.back().kind == Kind::Array) {
            plist_array_append_item(open_.back().node, value);
        } else {
            // The tree owns the value from here on. Clearing hasKey makes the dictionary demand a
            // new key before its next value; for a repeated key the later value stays.
            plist_dict_set_item(open_.back().node, open_.back().key.c_str(), value);
            open_.back().hasKey = false;
        }
    }

    bool closeLeaf() {
        inLeaf_ = false;
        // libxml2 hands out C strings, so a zero byte cannot be inside; libplist would
        // abort on one later.
        if (leafText_.find('\0') != std::string::npos) return fail("<" + leafName_ + "> holds a zero byte");
        // A key makes no node: it waits in the open dictionary, which element() made sure is the
        // innermost one, until place() uses it.
        if (leaf_ == Kind::Key) {
            open_.back().key = leafText_;
            open_.back().hasKey = true;
            return true;
        }
        for (const Scalar& scalar : kScalars) {
            if (scalar.kind != leaf_) continue;
            plist_t value = scalar.value(leafText_);
            if (!value) {
                const std::string text = scalar.quotesText ? " \"" + leafText_ + "\"" : std::string();
                return fail("<" + leafName_ + ">" + text + " " + scalar.refusal);
            }
            place(value);
            return true;
        }
        return fail("unexpected <" + leafName_ + ">");
    }

    const int maxDepth_;
    std::vector<Open> open_;
    plist_t root_ = nullptr;
    // Number of open dictionaries and arrays; smaller than open_.size() by one when <plist> is
    // open.
    int depth_ = 0;
    bool inLeaf_ = false;
    Kind leaf_ = Kind::Unknown;
    std::string leafName_;
    std::string leafText_;
    std::string reason_;
};

// libxml2's first error, kept as the reason.
void keepFirstError(void* context, xmlErrorPtr error) {
    std::string* reason = static_cast<std::string*>(context);
    // Warnings are passed over. An error kept here does not refuse the document by itself: it is
    // reported only if reading stops or the builder refuses without a reason.
    if (!reason->empty() || !error || error->level < XML_ERR_ERROR) return;
    std::string message = error->message ? error->message : "unknown error";
    while (!message.empty() && isXmlSpace(message.back())) message.pop_back();
    *reason = "line " + std::to_string(error->line) + ": " + message;
}

}  // namespace

// Feeds the reader's events to a TreeBuilder and returns its tree, owned by the caller, or null.
// reason must not be null, as it is written without a check; ccParsePlist substitutes a string of
// its own when given none.
plist_t ccPlistFromXml(const char* data, size_t length, int maxDepth, std::string* reason) {
    static std::once_flag initialised;
    // Sets up libxml2's global state once, even when several threads read their first list
    // together.
    std::call_once(initialised, xmlInitParser);
    // xmlReaderForMemory takes the length as an int, so a larger one would be cut by the cast.
    if (length > static_cast<size_t>(INT_MAX)) {
        *reason = "XML property list too large";
        return nullptr;
    }
    // No network, no DTD loaded or applied, entities left unexpanded (and refused below),
    // libxml2's own depth and size limits kept (no XML_PARSE_HUGE).
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlTextReaderPtr reader = xmlReaderForMemory(data, static_cast<int>(length), nullptr, nullptr, options);
    if (!reader) {
        *reason = "libxml2 cannot start reading";
        return nullptr;
    }
    std::string parserError;
    // The reader keeps this pointer and writes through it while reading, so parserError has to
    // outlive the reader.
    xmlTextReaderSetStructuredErrorHandler(reader, keepFirstError, &parserError);
    TreeBuilder builder(maxDepth);
    bool ok = true;
    int status = 0;
    // 1 means another event, 0 the end of the document and a negative value a parse error. A
    // refusal by the builder ends the loop with status still 1, which is why ok is tested first
    // below.
    while (ok && (status = xmlTextReaderRead(reader)) == 1) {
        switch (xmlTextReaderNodeType(reader)) {
            case XML_READER_TYPE_ELEMENT: {
                // The string belongs to the reader and may change at the next read; the builder
                // copies what it keeps.
                const xmlChar* name = xmlTextReaderConstLocalName(reader);
                ok = builder.element(name ? reinterpret_cast<const char*>(name) : "",
                                     xmlTextReaderIsEmptyElement(reader) == 1);
                break;
            }
            case XML_READER_TYPE_END_ELEMENT:
                ok = builder.endElement();
                break;
            case XML_READER_TYPE_TEXT:
            case XML_READER_TYPE_CDATA:
            case XML_READER_TYPE_WHITESPACE:
            // White space has to reach the builder too, or <string> </string> would lose its
            // content.
            case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
                const xmlChar* value = xmlTextReaderConstValue(reader);
                ok = builder.text(value ? reinterpret_cast<const char*>(value) : "");
                break;
            }
            case XML_READER_TYPE_ENTITY_REFERENCE:
            case XML_READER_TYPE_ENTITY:
                // Passing over the reference would silently drop part of a text, so the document
                // is refused. Predefined ones such as &amp; arrive as plain text and are not
                // affected.
                ok = false;
                parserError = "entity references are not read";
                break;
            default:
                break;  // declarations, the document type, comments and processing instructions
        }
    }
    plist_t root = nullptr;
    if (!ok) {
        *reason = "XML property list refused: " + (builder.reason().empty() ? parserError : builder.reason());
    } else if (status != 0) {
        *reason =
            "XML property list damaged: " + (parserError.empty() ? "libxml2 stopped reading" : parserError);
    } else if (!(root = builder.finish())) {
        *reason = "XML property list refused: " + builder.reason();
    }
    // Reached on success and on failure. The tree holds copies of the texts and does not depend on
    // the reader.
    xmlFreeTextReader(reader);
    return root;
}

// True when the bytes are well-formed UTF-8 made only of characters XML allows; empty text passes.
// A zero byte is not such a character, so callers may treat accepted text as a C string.
bool ccIsXmlText(const char* text, size_t length) {
    // Decoded here: libxml2's xmlGetUTF8Char takes a continuation byte for a lead byte and
    // overlong forms, which its own parser then refuses.
    static const uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    while (at < length) {
        // The lead byte gives the length and the top bits. 0xc0 and 0xc1 could only start overlong
        // forms and 0xf5 upwards would exceed U+10FFFF, so they fall to the refusal with stray
        // continuation bytes.
        const unsigned lead = bytes[at];
        size_t used = 0;
        uint32_t character = 0;
        if (lead < 0x80) {
            used = 1;
            character = lead;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            used = 2;
            character = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            used = 3;
            character = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            used = 4;
            character = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (length - at < used) return false;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. The
        // kShortest test then refuses overlong forms: E0 80 80 gives 0, below the 0x800 that three
        // bytes require.
        for (size_t i = 1; i < used; ++i) {
            if ((bytes[at + i] & 0xc0) != 0x80) return false;
            character = (character << 6) | (bytes[at + i] & 0x3f);
        }
        // XML's Char production also rules out surrogates, U+FFFE and U+FFFF.
        if (character < kShortest[used] || character > 0x10ffff || !xmlIsCharQ(character)) return false;
        at += used;
    }
    return true;
}

}  // namespace engine
