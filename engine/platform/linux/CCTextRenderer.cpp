/*
 * Turns a UTF-8 string into a premultiplied RGBA image, using fontconfig to find fonts and
 * FreeType to rasterise glyphs. renderText() drives the work: it resolves a font name to a
 * "path#index" key, picks a face for each code point, wraps the glyphs into lines, sizes the
 * canvas with computeTextBox(), draws fill and stroke masks, then composes shadow, fill and
 * outline. Open faces, registered folders and fallback choices sit in one process-wide FontState,
 * which registerFontFolder() also changes. A face carries its current size and a single glyph
 * slot, so code sets the size before it loads a glyph and uses the slot before the next load.
 */
#include "engine/platform/linux/CCTextRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_SYNTHESIS_H

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"

namespace engine {
namespace text_render {

// Places the text block in its box and adds room for effects. Text 100x20 in a 200x50 box with
// align 0x33 and shadow (-3, 2) gets startY 15, margins 3 and 2, a 203x52 canvas, and a 200x50
// rectangle whose rectX is 3 and rectTop 17.
TextBox computeTextBox(int textWidth, int textHeight, int constraintWidth, int constraintHeight, int align,
                       bool shadow, float shadowX, float shadowY, bool outline, float outlineWidth) {
    TextBox box;
    // The high four bits of `align` choose the vertical place: 1 is top, 3 is centre, and other
    // values put the text at the bottom. renderText() reads the horizontal place from the low four
    // bits.
    const int vertical = (align >> 4) & 0x0f;
    if (constraintHeight > 0 && constraintHeight > textHeight) {
        if (vertical == 1)
            box.startY = 0;
        else if (vertical == 3)
            box.startY = (constraintHeight - textHeight) / 2;
        else
            box.startY = constraintHeight - textHeight;
    }
    // A constraint smaller than the text does not shrink the canvas; the text size wins. The
    // rectangle is therefore never narrower than the widest line.
    box.canvasWidth = (constraintWidth > 0 && constraintWidth > textWidth) ? constraintWidth : textWidth;
    box.canvasHeight =
        (constraintHeight > 0 && constraintHeight > textHeight) ? constraintHeight : textHeight;

    if (outline) {
        // Rounded up so that a fractional width still gets whole pixels: 1.2 gives a margin of 2.
        // A negative width counts as 0.
        box.marginX = box.marginY = static_cast<int>(std::ceil(std::max(0.0f, outlineWidth)));
    }
    // Offsets are cut towards zero, exactly as renderText() cuts them when it moves the shadow, so
    // margin and movement agree: -2.7 becomes -2 in both places.
    const int offsetX = shadow ? static_cast<int>(shadowX) : 0;
    const int offsetY = shadow ? static_cast<int>(shadowY) : 0;
    if (shadow) {
        // Outline and shadow share one margin, the larger of the two, instead of adding up.
        box.marginX = std::max(box.marginX, std::abs(offsetX));
        box.marginY = std::max(box.marginY, std::abs(offsetY));
    }
    box.canvasWidth += box.marginX;
    box.canvasHeight += box.marginY;

    // A shadow to the left or upwards needs the margin before the text.
    box.rectX = (shadow && shadowX < 0) ? box.marginX : 0;
    // Positive shadowY moves the shadow up, so the margin then has to lie above the text.
    // Otherwise the text starts at startY and the margin is left below it.
    box.rectTop = (shadow && shadowY > 0) ? box.marginY + box.startY : box.startY;
    box.rectWidth = box.canvasWidth - box.marginX;
    box.rectHeight = box.canvasHeight - box.marginY;
    return box;
}

namespace {

constexpr int kDefaultFontSize = 12;

// Everything kept between calls. `folders` entries end in "/", because resolveFaceKey() appends
// the file name directly. The faces stay open, so an FT_Face taken from here remains valid while
// glyphs of several fonts are mixed.
struct FontState {
    FT_Library library = nullptr;
    bool fontconfigReady = false;
    bool resourceFontsRegistered = false;
    std::vector<std::string> folders;
    std::map<std::string, FT_Face> faces;  // "path#index" -> face (null: unusable)
    // Per weight (regular, bold): code point -> face key ("" = none), and the faces that served
    // as fallbacks in the order they were first needed.
    std::map<uint32_t, std::string> fallbackFor[2];
    // Index 0 is regular and 1 is bold, as in fallbackFor. The two must be cleared together, as
    // registerFontFolder() does.
    std::vector<std::string> fallbackFaces[2];
};

// The object is created on first use and never deleted, so no destructor runs at exit while a face
// might still be in use. It has no lock, so calls that reach it must not overlap.
FontState& state() {
    static FontState* s = new FontState();  // lives for the process; fonts stay open
    return *s;
}

bool isFile(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// FreeType's own words for its error codes, from its error list.
const char* freetypeErrorText(FT_Error error) {
#undef FTERRORS_H_
// These macros make FreeType's error header expand into rows of {code, text}. The header was
// already read once through FT_FREETYPE_H, so its include guard has to be undefined first or the
// second include would yield nothing.
#define FT_ERRORDEF(code, value, text) {value, text},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
    static const struct {
        int code;
        const char* text;
    } kErrors[] =
#include FT_ERRORS_H
        for (const auto& entry : kErrors) {
        // The closing row of the table has a null text; the test keeps it from being returned as a
        // message.
        if (entry.text && entry.code == error) return entry.text;
    }
    return "unknown FreeType error";
}

// Starts whatever is not running yet and can be called repeatedly: a library that failed to start
// is tried again at the next call. FreeType comes first, and without it nothing else is attempted.
bool ensureLibraries() {
    FontState& s = state();
    if (!s.library) {
        const FT_Error error = FT_Init_FreeType(&s.library);
        if (error != 0) {
            CCLog("CCImage::initWithStringShadowStroke(): FreeType: %s", freetypeErrorText(error));
            s.library = nullptr;
            return false;
        }
    }
    if (!s.fontconfigReady) {
        s.fontconfigReady = FcInit() == FcTrue;
        if (!s.fontconfigReady) CCLog("CCImage::initWithStringShadowStroke(): fontconfig cannot start");
    }
    if (!s.resourceFontsRegistered) {
        // Set before the call, so the resource folder is tried once even when it does not exist.
        s.resourceFontsRegistered = true;
        registerFontFolder(CCFileUtilsLinux::getResourceRoot() + "Font");
    }
    return s.fontconfigReady;
}

std::string lowered(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // UTF-8 bytes become where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Family names compare ignoring case, spaces and hyphens ("Marker Felt" = "MarkerFelt").
std::string nameKey(const std::string& text) {
    // Underscores are dropped as well, so "Marker_Felt" gives the same key, "markerfelt".
    std::string key;
    for (char c : text)
        if (c != ' ' && c != '-' && c != '_')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The index tells apart the faces of one collection file. openFace() splits at the last "#", so a
// path that contains "#" itself still works: "/f/a#b.ttc#2" is face 2 of "/f/a#b.ttc".
std::string faceKey(const std::string& path, int index) { return path + "#" + std::to_string(index); }

// Returns the cached face for a key made by faceKey(), opening it on first use. Null means the
// face cannot be used. The FreeType library must be running, which resolveFaceKey() sees to before
// any key is handed out. The cache owns the face, so callers must not free it.
FT_Face openFace(const std::string& key) {
    FontState& s = state();
    auto found = s.faces.find(key);
    if (found != s.faces.end()) return found->second;
    const size_t hash = key.rfind('#');
    const std::string path = key.substr(0, hash);
    const long index = std::strtol(key.c_str() + hash + 1, nullptr, 10);
    FT_Face face = nullptr;
    // Logged once: a face that cannot be used is remembered as such.
    const FT_Error error = FT_New_Face(s.library, path.c_str(), index, &face);
    if (error != 0) {
        CCLog("CCImage::initWithStringShadowStroke(): %s: FreeType: %s", path.c_str(),
              freetypeErrorText(error));
        face = nullptr;
    }
    // setSize() needs either outlines or at least one fixed size, so a face with neither could
    // never be drawn.
    if (face && !FT_IS_SCALABLE(face) && face->num_fixed_sizes == 0) {
        CCLog("CCImage::initWithStringShadowStroke(): %s: a bitmap font without sizes", path.c_str());
        FT_Done_Face(face);
        face = nullptr;
    }
    // Failures are stored too, so the file is not opened and logged again for later texts.
    s.faces[key] = face;
    return face;
}

// Finds the font fontconfig picks for the pattern; with a family name, only a font of
// that name counts. Bold asks fontconfig for the bold weight.
std::string matchFontconfig(const std::string& family, bool requireName, uint32_t codePoint, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcCharSet* charset = nullptr;
    // A code point of 0 means that no particular character is required.
    if (codePoint) {
        charset = FcCharSetCreate();
        FcCharSetAddChar(charset, codePoint);
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    }
    // Fontconfig expects both substitutions before a match: the first applies the configured rules
    // and aliases, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::string key;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        // FcFontMatch returns the nearest font it has, not necessarily the one asked for. The
        // names are therefore compared afterwards; otherwise an unknown family would pass as found
        // and the later steps of resolveFaceKey() would not run.
        bool accepted = !requireName;
        const std::string wanted = nameKey(family);
        const char* kNameFields[] = {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME};
        for (const char* field : kNameFields) {
            FcChar8* value = nullptr;
            // A font can list several values for one name field, for example in different
            // languages, so they are walked until one matches or the list ends.
            for (int i = 0; !accepted && FcPatternGetString(match, field, i, &value) == FcResultMatch; ++i)
                if (nameKey(reinterpret_cast<const char*>(value)) == wanted) accepted = true;
        }
        FcCharSet* covered = nullptr;
        // The nearest font may also lack the character. Rejecting it here gives an empty key,
        // which faceForCodePoint() remembers as "no font".
        if (accepted && codePoint &&
            (FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) != FcResultMatch ||
             !FcCharSetHasChar(covered, codePoint)))
            accepted = false;
        FcChar8* file = nullptr;
        int index = 0;
        if (accepted && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The file string belongs to `match`, so the key has to be built before the pattern is
            // destroyed.
            key = faceKey(reinterpret_cast<const char*>(file), index);
        }
        FcPatternDestroy(match);
    }
    if (charset) FcCharSetDestroy(charset);
    FcPatternDestroy(pattern);
    return key;
}

// Strips folders and whatever follows the last dot: "fonts/Marker Felt.ttf" becomes "Marker Felt".
// A dot in first place is kept, so ".ttf" stays as it is.
std::string stemOf(const std::string& name) {
    std::string stem = name;
    const size_t slash = stem.rfind('/');
    if (slash != std::string::npos) stem = stem.substr(slash + 1);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
    return stem;
}

// A font name that asks for a weight: "Helvetica-Bold", "Arial Bold", "Arial-BoldMT" are the
// bold face of their family (or of the fallback when the family is not installed).
struct FontRequest {
    std::string family;
    bool bold = false;
};

// Looks at the part after the last hyphen or space. "Arial-BoldMT" splits into "Arial" and
// "boldmt", giving {"Arial", bold}; "Helvetica-BoldOblique" is no exact match and stays whole and
// not bold. A separator in first place is ignored, so the family is not empty when bold is set.
FontRequest fontRequest(const std::string& stem) {
    const size_t cut = stem.find_last_of("- ");
    if (cut != std::string::npos && cut > 0) {
        const std::string weight = lowered(stem.substr(cut + 1));
        if (weight == "bold" || weight == "boldmt") return {stem.substr(0, cut), true};
    }
    return {stem, false};
}

// Tries sources from the most exact to the most general and returns the first key whose face
// opens: a resource file, a registered folder, an installed font of that name, its family in bold,
// then the default sans-serif. A font that is found but cannot be opened moves the search on. An
// empty key means that even the default failed.
std::string resolveFaceKey(const std::string& fontName) {
    if (!ensureLibraries()) return std::string();
    FontState& s = state();
    const std::string stem = stemOf(fontName);
    const FontRequest request = fontRequest(stem);

    if (!fontName.empty()) {
        // A font file among the resources, named as it is.
        const std::string ext = lowered(fontName.size() > 4 ? fontName.substr(fontName.size() - 4) : "");
        // The extension was lowered for this test alone; the file is looked up under the name as
        // given. For a collection, the first face is taken.
        if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") {
            const std::string full = CCFileUtils::sharedFileUtils()->fullPathForFilename(fontName.c_str());
            if (full.size() > 0 && full[0] == '/' && isFile(full) && openFace(faceKey(full, 0)))
                return faceKey(full, 0);
        }
        // A file of a registered folder named after the font.
        if (!stem.empty() && ccIsSafeRelativeName(stem)) {
            // File names are case-sensitive on Linux, so both usual spellings are tried. The order
            // also decides which file wins when a folder holds several with the same stem.
            static const char* kExtensions[] = {".ttf", ".otf", ".ttc", ".TTF", ".OTF", ".TTC"};
            for (const std::string& folder : s.folders)
                for (const char* extension : kExtensions) {
                    const std::string path = folder + stem + extension;
                    if (isFile(path) && openFace(faceKey(path, 0))) return faceKey(path, 0);
                }
        }
        // An installed (or registered) font of that name, then of the family it names with
        // the weight it asks for.
        if (!stem.empty()) {
            // The whole stem goes first, since "Helvetica-Bold" may itself be a full or PostScript
            // name. The family without the weight comes second.
            const std::string key = matchFontconfig(stem, true, 0, request.bold);
            if (!key.empty() && openFace(key)) return key;
        }
        if (request.bold && !request.family.empty()) {
            const std::string key = matchFontconfig(request.family, true, 0, true);
            if (!key.empty() && openFace(key)) return key;
        }
    }
    const std::string key = matchFontconfig("sans-serif", false, 0, request.bold);
    return (!key.empty() && openFace(key)) ? key : std::string();
}

bool asksForBold(const std::string& fontName) { return fontRequest(stemOf(fontName)).bold; }

// Scalable faces take the size in pixels. Bitmap faces use their first built-in size whatever was
// asked for, so their glyphs may come out larger or smaller than `size`.
bool setSize(FT_Face face, int size) {
    if (FT_IS_SCALABLE(face)) return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0;
    return face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0;
}

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const char* text) {
    std::vector<uint32_t> out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = *p;
        int extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xe0) == 0xc0) {
            c &= 0x1f;
            extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            c &= 0x0f;
            extra = 2;
        } else if ((c & 0xf8) == 0xf0) {
            c &= 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or an impossible lead byte costs one replacement
            // character, and decoding resumes at the next byte.
            out.push_back(0xfffd);
            ++p;
            continue;
        }
        ++p;
        bool bad = false;
        for (int i = 0; i < extra; ++i) {
            // The offending byte is not consumed, so it is decoded afresh: E2 82 41 gives U+FFFD
            // and then "A". The terminating zero fails this test too, which keeps a cut-off
            // sequence from running past the end.
            if ((*p & 0xc0) != 0x80) {
                bad = true;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            c = (c << 6) | (*p & 0x3f);
            ++p;
        }
        if (bad || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) c = 0xfffd;
        out.push_back(c);
    }
    return out;
}

bool breaksAnywhere(uint32_t c) {
    // Ideographs, kana and hangul and their punctuation wrap between any two characters.
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) || (c >= 0xf900 && c <= 0xfaff) ||
           (c >= 0xff00 && c <= 0xffef) || (c >= 0x20000 && c <= 0x2fa1f);
}

struct Glyph {
    uint32_t codePoint;
    FT_Face face;
    FT_UInt index;
    FT_Pos advance;  // 26.6
    bool embolden;   // bold asked for, and the face that has the glyph is not bold
};

// Loads a glyph into its face's slot, made heavier when it must stand in for a bold face
// (a family without one, such as the Chinese fallback).
bool loadGlyph(const Glyph& glyph, FT_Int32 flags) {
    if (FT_Load_Glyph(glyph.face, glyph.index, flags) != 0) return false;
    if (glyph.embolden) FT_GlyphSlot_Embolden(glyph.face->glyph);
    return true;
}

struct Line {
    size_t begin;
    size_t end;  // glyphs [begin, end), trailing spaces excluded from width
    FT_Pos width;
};

// Finds a face that has `c` and writes its glyph index. If none does, the result is the primary
// face with index 0, the font's own missing-glyph shape. Control characters are never looked up
// elsewhere.
FT_Face faceForCodePoint(FT_Face primary, uint32_t c, int size, bool bold, FT_UInt* index) {
    *index = FT_Get_Char_Index(primary, c);
    if (*index != 0 || c < 0x20) return primary;
    FontState& s = state();
    std::map<uint32_t, std::string>& fallbackFor = s.fallbackFor[bold ? 1 : 0];
    std::vector<std::string>& fallbackFaces = s.fallbackFaces[bold ? 1 : 0];
    auto known = fallbackFor.find(c);
    std::string key;
    if (known != fallbackFor.end()) {
        key = known->second;
    } else {
        // Fonts that already served as fallbacks are asked before fontconfig is.
        for (const std::string& candidate : fallbackFaces) {
            // Reusing an earlier fallback saves a fontconfig match and keeps neighbouring
            // characters of one script in the same font.
            FT_Face face = openFace(candidate);
            if (face && FT_Get_Char_Index(face, c) != 0) {
                key = candidate;
                break;
            }
        }
        if (key.empty()) {
            key = matchFontconfig("sans-serif", false, c, bold);
            if (!key.empty()) fallbackFaces.push_back(key);
        }
        // An empty key is stored as well, so a character without a font does not start a new
        // search each time it appears.
        fallbackFor[c] = key;
    }
    FT_Face face = key.empty() ? nullptr : openFace(key);
    // The size must be set here, because renderText() reads the fallback's ascender and line
    // height straight after the call.
    if (face && setSize(face, size)) {
        const FT_UInt fallbackIndex = FT_Get_Char_Index(face, c);
        if (fallbackIndex != 0) {
            *index = fallbackIndex;
            return face;
        }
    }
    return primary;
}

// Coverage for the whole canvas, one byte per pixel, row by row from the top. Fill and stroke stay
// apart so that they can be coloured and layered later.
struct Masks {
    int width;
    int height;
    std::vector<uint8_t> fill;
    std::vector<uint8_t> stroke;
};

// Copies glyph coverage into a mask, clipped to the canvas. Bitmaps that are not 8-bit grey leave
// the mask unchanged.
void blendBitmap(std::vector<uint8_t>& mask, int maskWidth, int maskHeight, const FT_Bitmap& bitmap, int left,
                 int top) {
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= maskHeight) continue;
        // The row is widened to a signed type so that a negative pitch steps backwards instead of
        // wrapping round in unsigned arithmetic.
        const unsigned char* source = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = left + static_cast<int>(col);
            if (x < 0 || x >= maskWidth) continue;
            uint8_t& target = mask[static_cast<size_t>(y) * maskWidth + x];
            // Taking the larger value, not the sum, lets glyph boxes overlap without overflowing a
            // byte or darkening the shared edge.
            target = std::max<uint8_t>(target, source[col]);
        }
    }
}

// Draws one glyph's fill (and stroke) coverage with its origin at (x, baseline).
void drawGlyph(const Glyph& glyph, int size, FT_Pos penX, int baseline, FT_Stroker stroker, Masks* masks) {
    if (!setSize(glyph.face, size)) return;
    // Outlines are preferred because the stroker needs them; an embedded bitmap is accepted when
    // there is no outline to load.
    if (!loadGlyph(glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) && !loadGlyph(glyph, FT_LOAD_DEFAULT)) return;
    FT_Glyph source = nullptr;
    if (FT_Get_Glyph(glyph.face->glyph, &source) != 0) return;

    // The pen is in 1/64 pixel. The fraction goes to the rasteriser and the whole part places the
    // bitmap: 200 is 3 pixels plus 8/64.
    FT_Vector origin = {penX & 63, 0};
    const int whole = static_cast<int>(penX >> 6);
    if (stroker && source->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph stroked = nullptr;
        // Stroking replaces the glyph it is given, so it works on a copy and leaves `source` for
        // the fill.
        if (FT_Glyph_Copy(source, &stroked) == 0) {
            if (FT_Glyph_Stroke(&stroked, stroker, 1) == 0 &&
                FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
                FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(stroked);
                // FreeType measures `top` upwards from the baseline while mask rows count
                // downwards, hence the subtraction.
                blendBitmap(masks->stroke, masks->width, masks->height, bitmap->bitmap, whole + bitmap->left,
                            baseline - bitmap->top);
            }
            FT_Done_Glyph(stroked);
        }
    }
    if (FT_Glyph_To_Bitmap(&source, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
        FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(source);
        blendBitmap(masks->fill, masks->width, masks->height, bitmap->bitmap, whole + bitmap->left,
                    baseline - bitmap->top);
    }
    // A successful conversion has already freed the outline and put the bitmap glyph in `source`;
    // after a failure it still holds the outline. One release fits both cases.
    FT_Done_Glyph(source);
}

// Separable box blur (rows, then columns), run twice, close enough to the soft shadows of
// the original look; outside the canvas counts as empty. Each pass keeps a running sum of
// its window, so the cost grows with the pixel count only, whatever the radius. The sums are
// in double so adding and taking out values along a row leaves no drift that could show.
void blur(std::vector<float>& mask, int width, int height, int radius) {
    if (radius <= 0 || width <= 0 || height <= 0) return;
    std::vector<float> temp(mask.size());
    std::vector<double> columns(static_cast<size_t>(width));
    const double scale = 1.0 / (2.0 * radius + 1.0);
    const auto row = [width](std::vector<float>& pixels, int y) {
        return pixels.data() + static_cast<size_t>(y) * width;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < height; ++y) {
            const float* in = row(mask, y);
            float* out = row(temp, y);
            double sum = 0;
            // The sum starts with the first `radius` values, and the loop then adds the one
            // entering on the right before writing. With radius 1, the row 0 3 0 becomes 1 1 1.
            // The bound by `width` covers a radius wider than the row.
            for (int x = 0; x < std::min(radius, width); ++x) sum += in[x];
            for (int x = 0; x < width; ++x) {
                if (x + radius < width) sum += in[x + radius];
                out[x] = static_cast<float>(sum * scale);
                if (x >= radius) sum -= in[x - radius];
            }
        }
        std::fill(columns.begin(), columns.end(), 0.0);
        // Columns work the same way, with one running sum per column, so memory is still read row
        // by row.
        for (int y = 0; y < std::min(radius, height); ++y) {
            const float* in = row(temp, y);
            for (int x = 0; x < width; ++x) columns[x] += in[x];
        }
        for (int y = 0; y < height; ++y) {
            if (y + radius < height) {
                const float* entering = row(temp, y + radius);
                for (int x = 0; x < width; ++x) columns[x] += entering[x];
            }
            float* out = row(mask, y);
            for (int x = 0; x < width; ++x) out[x] = static_cast<float>(columns[x] * scale);
            if (y >= radius) {
                // The leaving row comes from `temp`, which this half does not change; in `mask` it
                // has already been overwritten.
                const float* leaving = row(temp, y - radius);
                for (int x = 0; x < width; ++x) columns[x] -= leaving[x];
            }
        }
    }
}

// Converts 1/64 pixels to whole pixels, rounding up: 64 gives 1 and 65 gives 2.
FT_Pos ceil26(FT_Pos value) { return (value + 63) >> 6; }

}  // namespace

// Makes the fonts of a folder available both by file name and through fontconfig. A path that is
// empty, already known or not a folder is ignored. It does not need FreeType, so it may run before
// any text is drawn.
void registerFontFolder(const std::string& folder) {
    if (folder.empty()) return;
    // The slash makes "Font" and "Font/" count as the same folder in the duplicate test below.
    std::string path = folder;
    if (path.back() != '/') path += '/';
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    FontState& s = state();
    if (std::find(s.folders.begin(), s.folders.end(), path) != s.folders.end()) return;
    s.folders.push_back(path);
    if (!s.fontconfigReady) s.fontconfigReady = FcInit() == FcTrue;
    if (s.fontconfigReady) FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
    // The new folder may hold characters that had no font before or suit them better, so
    // remembered choices are dropped. Open faces are kept, as their keys still name the same
    // files.
    for (auto& known : s.fallbackFor) known.clear();
    for (auto& faces : s.fallbackFaces) faces.clear();
}

// Gives the path alone, without the face index. An empty key has no "#", and the whole empty
// string comes back.
std::string resolveFontFile(const std::string& fontName) {
    const std::string key = resolveFaceKey(fontName);
    return key.substr(0, key.rfind('#'));
}

// Draws the text into `out`, or returns false with the reason in out->error. Success must be
// judged by the return value, since the error text is set early and not cleared. With a null
// `utf8` or `out`, nothing is touched.
bool renderText(const char* utf8, const TextStyle& style, int maxDimension, image_codecs::DecodedImage* out) {
    if (!utf8 || !out) return false;
    *out = image_codecs::DecodedImage();
    const int size = style.fontSize > 0 ? style.fontSize : kDefaultFontSize;
    out->error = "text larger than the largest image";  // the reason of every size check below
    if (size > maxDimension) return false;
    // A box or an effect margin beyond the largest canvas can only give an oversized one:
    // refused before the canvas arithmetic, which works in int.
    const auto fits = [maxDimension](float value) {
        // Infinities and NaN are refused here because converting them to int, as the margin code
        // does, is undefined.
        return std::isfinite(value) && std::fabs(value) <= static_cast<float>(maxDimension);
    };
    if (style.width > maxDimension || style.height > maxDimension) return false;
    if (style.outline && !fits(style.outlineWidth)) return false;
    if (style.shadow && (!fits(style.shadowX) || !fits(style.shadowY))) return false;

    const std::string key = resolveFaceKey(style.fontName);
    const bool bold = asksForBold(style.fontName);
    FT_Face primary = key.empty() ? nullptr : openFace(key);
    if (!primary) {
        out->error = "no usable font for \"" + style.fontName + "\"";
        return false;
    }
    if (!setSize(primary, size)) {
        out->error = "the font has no size " + std::to_string(size);
        return false;
    }

    // Shape: one glyph per code point, each from the first font that has it.
    const std::vector<uint32_t> codePoints = decodeUtf8(utf8);
    std::vector<Glyph> glyphs;
    glyphs.reserve(codePoints.size());
    // The tallest face used sets the metrics for the whole text, so every line has the same height
    // and a fallback glyph does not run into the line above.
    FT_Pos ascender = primary->size->metrics.ascender;
    FT_Pos lineHeight = primary->size->metrics.height;
    for (uint32_t c : codePoints) {
        Glyph glyph = {c, primary, 0, 0, false};
        // Control characters (a "\r" before "\n", say) take no room and draw nothing.
        if (c >= 0x20) {
            glyph.face = faceForCodePoint(primary, c, size, bold, &glyph.index);
            if (glyph.face != primary) {
                ascender = std::max(ascender, glyph.face->size->metrics.ascender);
                lineHeight = std::max(lineHeight, glyph.face->size->metrics.height);
            }
            // The weight is thickened artificially where the chosen face has no bold style; doing
            // it to a face that is already bold would make it too heavy.
            glyph.embolden = bold && !(glyph.face->style_flags & FT_STYLE_FLAG_BOLD);
            // If the glyph cannot be loaded, its advance stays 0 and it takes no room.
            if (setSize(glyph.face, size) && loadGlyph(glyph, FT_LOAD_DEFAULT))
                glyph.advance = glyph.face->glyph->advance.x;
        }
        glyphs.push_back(glyph);
    }
    const int linePixels = static_cast<int>(ceil26(lineHeight));
    const int ascentPixels = static_cast<int>(ceil26(ascender));
    if (linePixels <= 0) {
        out->error = "the font has no line height";
        return false;
    }

    // Lay out: paragraphs at "\n", words wrapped within the width.
    const FT_Pos limit = style.width > 0 ? static_cast<FT_Pos>(style.width) * 64 : -1;
    std::vector<Line> lines;
    size_t paragraph = 0;
    // The comparison includes the end, so an empty text still gives one empty line and "a\n" gives
    // two.
    while (paragraph <= glyphs.size()) {
        size_t paragraphEnd = paragraph;
        while (paragraphEnd < glyphs.size() && glyphs[paragraphEnd].codePoint != '\n') ++paragraphEnd;
        size_t lineStart = paragraph;
        size_t lastBreak = 0;  // 0: none (a line never starts at 0 after a break)
        FT_Pos width = 0;
        for (size_t i = paragraph; i < paragraphEnd; ++i) {
            const Glyph& g = glyphs[i];
            // Spaces never cause a wrap themselves. They may hang over the limit and are trimmed
            // from the line afterwards.
            if (g.codePoint == ' ') {
                width += g.advance;
                lastBreak = i + 1;
                continue;
            }
            // Such a character allows a break before it and, further down, after it, so Latin text
            // next to ideographs can also move to a new line.
            if (breaksAnywhere(g.codePoint) && i > lineStart) lastBreak = i;
            // The test i > lineStart keeps at least one glyph on each wrapped line, even one wider
            // than the limit.
            if (limit >= 0 && i > lineStart && width + g.advance > limit) {
                // Goes back to the last break, or splits the word here if there was none. With
                // advances of 10 pixels and a limit of 45, "ab cd" overflows at "d" (40 + 10):
                // lastBreak is 3, the line ends after "ab ", and "c" opens the next one with width
                // 10.
                const size_t end = (lastBreak > lineStart) ? lastBreak : i;
                lines.push_back({lineStart, end, 0});
                lineStart = end;
                while (lineStart < i && glyphs[lineStart].codePoint == ' ') ++lineStart;
                lastBreak = 0;
                width = 0;
                for (size_t j = lineStart; j < i; ++j) width += glyphs[j].advance;
            }
            width += g.advance;
            if (breaksAnywhere(g.codePoint)) lastBreak = i + 1;
        }
        lines.push_back({lineStart, paragraphEnd, 0});
        paragraph = paragraphEnd + 1;
    }
    // Trailing spaces are cut before measuring, so they do not push right-aligned or centred lines
    // off their place.
    for (Line& line : lines) {
        size_t end = line.end;
        while (end > line.begin && glyphs[end - 1].codePoint == ' ') --end;
        for (size_t i = line.begin; i < end; ++i) line.width += glyphs[i].advance;
        line.end = end;
    }
    // Within a height limit only whole lines that fit are kept, at least one.
    if (style.height > 0) {
        // A height of 50 with lines of 20 keeps two lines; a height of 10 would give none and is
        // raised to one.
        const size_t fit = std::max<size_t>(1, static_cast<size_t>(style.height / linePixels));
        if (lines.size() > fit) lines.resize(fit);
    }

    FT_Pos widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    // Computed in long long and compared with the limit first, so many lines cannot overflow the
    // int values passed on below.
    const long long textWidth = ceil26(widest);
    const long long textHeight = static_cast<long long>(lines.size()) * linePixels;
    if (textWidth > maxDimension || textHeight > maxDimension) return false;

    const TextBox box = computeTextBox(static_cast<int>(textWidth), static_cast<int>(textHeight), style.width,
                                       style.height, style.align, style.shadow, style.shadowX, style.shadowY,
                                       style.outline, style.outlineWidth);
    size_t bytes = 0;
    if (!image_codecs::pixelBufferSize(box.canvasWidth, box.canvasHeight, maxDimension, &bytes)) {
        // A canvas without area gets its own message in place of the size error set at the start.
        if (box.canvasWidth <= 0 || box.canvasHeight <= 0)
            out->error = "nothing to draw: empty text without a box";
        return false;
    }

    Masks masks{box.canvasWidth, box.canvasHeight, {}, {}};
    const size_t area = static_cast<size_t>(box.canvasWidth) * box.canvasHeight;
    masks.fill.assign(area, 0);
    masks.stroke.assign(area, 0);

    FT_Stroker stroker = nullptr;
    // The stroker's radius is in 1/64 pixel and covers half the width, hence the factor 32: a
    // width of 3 gives 96, or 1.5 pixels on each side of the edge. If no stroker can be made, the
    // text is drawn without its outline.
    if (style.outline && style.outlineWidth > 0 && FT_Stroker_New(state().library, &stroker) == 0) {
        // The outline is centred on the glyph edge, as a stroke of the given width is.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(style.outlineWidth * 32.0f), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    const int horizontal = style.align & 0x0f;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        const int top = box.rectTop + static_cast<int>(n) * linePixels;
        // A line that would cross the bottom of the rectangle ends the drawing, along with those
        // after it.
        if (top + linePixels > box.rectTop + box.rectHeight) break;
        FT_Pos penX = static_cast<FT_Pos>(box.rectX) * 64;
        // The free space beside the line, used whole for right alignment (2) and halved for
        // centring (3); other values start at the left.
        const FT_Pos room = static_cast<FT_Pos>(box.rectWidth) * 64 - line.width;
        if (horizontal == 2)
            penX += room;
        else if (horizontal == 3)
            penX += room / 2;
        // Rounds the start to a whole pixel, so a line's position does not blur its glyphs: 100
        // (about 1.6 pixels) becomes 128, which is 2.
        penX = (penX + 32) & ~static_cast<FT_Pos>(63);
        for (size_t i = line.begin; i < line.end; ++i) {
            if (glyphs[i].codePoint > ' ')
                drawGlyph(glyphs[i], size, penX, top + ascentPixels, stroker, &masks);
            penX += glyphs[i].advance;
        }
    }
    if (stroker) FT_Stroker_Done(stroker);

    // The loop at the end writes four bytes per pixel, so `bytes` has to cover area * 4.
    unsigned char* pixels = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!pixels) {
        out->error = "out of memory";
        return false;
    }

    // Shadow under everything drawn: black at a third of full opacity.
    std::vector<float> shadowMask;
    int offsetX = 0, offsetY = 0;
    if (style.shadow) {
        offsetX = static_cast<int>(style.shadowX);
        offsetY = -static_cast<int>(style.shadowY);  // positive offsets go up
        shadowMask.assign(area, 0.0f);
        for (int y = 0; y < box.canvasHeight; ++y)
            for (int x = 0; x < box.canvasWidth; ++x) {
                // Each pixel looks back to where its shadow comes from. With shadowY 2, offsetY is
                // -2 and row y reads row y + 2, so the shadow lands two rows higher.
                const int sx = x - offsetX, sy = y - offsetY;
                if (sx < 0 || sy < 0 || sx >= box.canvasWidth || sy >= box.canvasHeight) continue;
                const size_t from = static_cast<size_t>(sy) * box.canvasWidth + sx;
                shadowMask[static_cast<size_t>(y) * box.canvasWidth + x] =
                    std::max(masks.fill[from], masks.stroke[from]) / 255.0f;
            }
        // Past the canvas size a wider blur changes nothing that can be seen.
        const float reach = static_cast<float>(std::max(box.canvasWidth, box.canvasHeight));
        // Half the blur value serves as the radius, rounded up when passed on: 3 gives 1.5 and
        // then 2. Clamping comes before the conversion to int, and a value that is not finite
        // means no blur.
        const float radius =
            std::isfinite(style.shadowBlur) ? std::clamp(style.shadowBlur / 2.0f, 0.0f, reach) : 0.0f;
        blur(shadowMask, box.canvasWidth, box.canvasHeight, static_cast<int>(std::ceil(radius)));
    }

    const float fillColour[3] = {std::clamp(style.red, 0.0f, 1.0f), std::clamp(style.green, 0.0f, 1.0f),
                                 std::clamp(style.blue, 0.0f, 1.0f)};
    const float strokeColour[3] = {std::clamp(style.outlineRed, 0.0f, 1.0f),
                                   std::clamp(style.outlineGreen, 0.0f, 1.0f),
                                   std::clamp(style.outlineBlue, 0.0f, 1.0f)};
    // Colours stay premultiplied throughout. The shadow is black, so it adds to alpha alone: a
    // full shadow starts at 1/3, and a fill of one half over it gives 0.5 + 1/3 * 0.5 = 0.667,
    // stored as 170.
    for (size_t i = 0; i < area; ++i) {
        float rgba[4] = {0, 0, 0, 0};
        if (style.shadow) rgba[3] = shadowMask[i] / 3.0f;
        // Filled first, the outline stroked over it.
        const float layers[2] = {masks.fill[i] / 255.0f, masks.stroke[i] / 255.0f};
        const float* colours[2] = {fillColour, strokeColour};
        for (int layer = 0; layer < 2; ++layer) {
            const float a = layers[layer];
            if (a <= 0) continue;
            for (int c = 0; c < 3; ++c) rgba[c] = colours[layer][c] * a + rgba[c] * (1 - a);
            rgba[3] = a + rgba[3] * (1 - a);
        }
        for (int c = 0; c < 4; ++c)
            pixels[i * 4 + c] =
                static_cast<unsigned char>(std::lround(std::clamp(rgba[c], 0.0f, 1.0f) * 255.0f));
    }

    // The buffer is handed to `out` after the last point that can fail, so an unsuccessful call
    // leaves no pixels behind. It comes from calloc and has to be released with free.
    out->pixels = pixels;
    out->width = box.canvasWidth;
    out->height = box.canvasHeight;
    out->hasAlpha = true;
    out->premultiplied = true;
    return true;
}

}  // namespace text_render
}  // namespace engine
