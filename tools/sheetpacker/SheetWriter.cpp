/*
 * Turns frames and their placements into a texture sheet: a pixel buffer, its PVR and CCZ
 * wrappings, and an XML property list. The output of composeSheet has the layout encodePvr reads,
 * and any byte buffer, such as a finished PVR, can go through encodeCcz. The frames and placed
 * vectors run in parallel, so index i must mean the same picture in both. Pass one SheetOptions to
 * every step, because the PVR header and the property list each state the pixel format from it.
 * Failures are reported only by encodeCcz and writeFile, through their return values.
 */
#include "SheetWriter.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/support/zip_support/ZipUtils.h"

namespace sheetpacker {

namespace {

// Shifting rather than copying memory makes the result independent of the host's byte order:
// 0x12345678 becomes 78 56 34 12. The PVR headers are built from these words.
void putLE32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putBE16(std::vector<uint8_t>* out, uint16_t value) {
    out->push_back(static_cast<uint8_t>(value >> 8));
    out->push_back(static_cast<uint8_t>(value));
}

// Most significant byte first, as the CCZ header needs, unlike the PVR header inside it.
void putBE32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 3; i >= 0; --i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The first character goes in the lowest byte, so putLE32 writes the four in reading order. The
// inner casts stop a negative char from spreading its sign bits over the other bytes.
uint32_t fourBytes(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// Adding 127 rounds to the nearest step instead of down: 127 gives 2032 / 255 = 7, 128 gives 2047
// / 255 = 8, and 255 still gives 15.
uint16_t toFourBits(uint8_t value) { return static_cast<uint16_t>((value * 15 + 127) / 255); }

// Values are whole or half pixels: "12", "-3.5".
std::string number(double value) {
    char text[32];
    // Halves are exact in binary floating point, so this comparison is reliable and one decimal
    // loses nothing.
    if (value == std::floor(value))
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

std::string pair(double a, double b) { return "{" + number(a) + "," + number(b) + "}"; }

std::string rect(double x, double y, double w, double h) { return "{" + pair(x, y) + "," + pair(w, h) + "}"; }

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again.
// Apostrophes pass through, which is fine because the results are used only as element text.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// From the centre of the untrimmed picture to the centre of the kept part, y up.
double offsetX(const Frame& f) { return f.trimX + f.width / 2.0 - f.sourceWidth / 2.0; }
// Rows count downwards, so the signs are opposite to offsetX. With a source height of 100, trimY
// 10 and height 40, the kept centre is at row 30 and the result is 50 - 10 - 20 = 20, meaning 20
// up.
double offsetY(const Frame& f) { return f.sourceHeight / 2.0 - f.trimY - f.height / 2.0; }

// An alias shares the first frame's offset and source size, so all values behind those must agree.
// The kept size is not compared; callers use this only for frames linked by duplicateOf.
bool sameTrim(const Frame& a, const Frame& b) {
    return a.sourceWidth == b.sourceWidth && a.sourceHeight == b.sourceHeight && a.trimX == b.trimX &&
           a.trimY == b.trimY;
}

}  // namespace

// Placements must already lie inside width x height, and placed must be at least as long as
// frames; neither is checked here.
std::vector<uint8_t> composeSheet(const std::vector<Frame>& frames, const std::vector<PackItem>& placed,
                                  int width, int height) {
    // Zero filling leaves padding and unused areas fully transparent. The cast comes first so that
    // the product is computed in size_t, not int.
    std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // The first copy supplies the pixels. sheetPlist may still read placed[i] for a duplicate,
        // so that entry has to carry the first copy's position and rotation.
        if (f.duplicateOf >= 0) continue;
        const PackItem& at = placed[i];
        const int storedW = at.rotated ? f.height : f.width;
        const int storedH = at.rotated ? f.width : f.height;
        for (int sy = 0; sy < storedH; ++sy) {
            for (int sx = 0; sx < storedW; ++sx) {
                // Turned a quarter turn clockwise: the picture's bottom-left lands top-left.
                const int ix = at.rotated ? sy : sx;
                // For a turned picture 3 wide and 2 high, the stored area is 2 x 3: stored (0,0)
                // reads picture (0,1), and stored (1,0) reads picture (0,0), so the old top-left
                // ends up top-right.
                const int iy = at.rotated ? f.height - 1 - sx : sy;
                const uint8_t* from = &f.pixels[(static_cast<size_t>(iy) * f.width + ix) * 4];
                uint8_t* to = &sheet[(static_cast<size_t>(at.y + sy) * width + at.x + sx) * 4];
                std::memcpy(to, from, 4);
            }
        }
    }
    return sheet;
}

std::vector<uint8_t> encodePvr(const std::vector<uint8_t>& rgba, int width, int height,
                               const SheetOptions& options) {
    std::vector<uint8_t> pixels;
    const bool is4444 = options.pixelFormat == PixelFormat::RGBA4444;
    if (is4444) {
        pixels.reserve(rgba.size() / 2);
        // Writing the test as i + 3 keeps it correct for an empty buffer, where size() - 3 would
        // wrap around.
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            // Red takes the top four bits and alpha the lowest, matching the version 2 masks
            // below. Opaque red becomes 0xF00F, stored as the bytes 0F F0.
            const uint16_t packed =
                static_cast<uint16_t>(toFourBits(rgba[i]) << 12 | toFourBits(rgba[i + 1]) << 8 |
                                      toFourBits(rgba[i + 2]) << 4 | toFourBits(rgba[i + 3]));
            pixels.push_back(static_cast<uint8_t>(packed));
            pixels.push_back(static_cast<uint8_t>(packed >> 8));
        }
    } else {
        pixels = rgba;
    }

    std::vector<uint8_t> out;
    // Any version other than 2 takes the second branch. Both headers are 13 words, 52 bytes, with
    // height before width.
    if (options.pvrVersion == 2) {
        putLE32(&out, 52);
        putLE32(&out, static_cast<uint32_t>(height));
        putLE32(&out, static_cast<uint32_t>(width));
        putLE32(&out, 0);                                   // mipmaps beside level 0
        putLE32(&out, (is4444 ? 0x10u : 0x12u) | 0x8000u);  // pixel type, has alpha
        putLE32(&out, static_cast<uint32_t>(pixels.size()));
        putLE32(&out, is4444 ? 16 : 32);
        // Channel masks for a pixel read as a little-endian word. In the 32-bit case red is the
        // first byte in memory, hence the lowest bits.
        putLE32(&out, is4444 ? 0xF000u : 0x000000FFu);
        putLE32(&out, is4444 ? 0x0F00u : 0x0000FF00u);
        putLE32(&out, is4444 ? 0x00F0u : 0x00FF0000u);
        putLE32(&out, is4444 ? 0x000Fu : 0xFF000000u);
        putLE32(&out, fourBytes('P', 'V', 'R', '!'));
        putLE32(&out, 1);
    } else {
        putLE32(&out, 0x03525650);
        // Only records the state of the pixels; nothing here multiplies them. The version 2 header
        // above does not carry this setting.
        putLE32(&out, options.premultiplied ? 2u : 0u);
        // These two words form one format description: channel names in order, then the bits of
        // each channel.
        putLE32(&out, fourBytes('r', 'g', 'b', 'a'));
        putLE32(&out, is4444 ? fourBytes(4, 4, 4, 4) : fourBytes(8, 8, 8, 8));
        putLE32(&out, 0);                 // linear RGB
        putLE32(&out, is4444 ? 4u : 0u);  // unsigned short or unsigned byte, normalised
        putLE32(&out, static_cast<uint32_t>(height));
        putLE32(&out, static_cast<uint32_t>(width));
        putLE32(&out, 1);  // depth
        putLE32(&out, 1);  // surfaces
        putLE32(&out, 1);  // faces
        putLE32(&out, 1);  // mipmap levels
        putLE32(&out, 0);  // metadata bytes
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// On failure out keeps its old contents, since it is cleared only after compression has succeeded.
bool encodeCcz(const std::vector<uint8_t>& payload, const SheetOptions& options, std::vector<uint8_t>* out) {
    // Holds the buffer's capacity going into compress2 and the real compressed size coming out,
    // which is why packed is resized afterwards.
    uLongf packedLength = compressBound(static_cast<uLong>(payload.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, payload.data(), static_cast<uLong>(payload.size()), 9) !=
        Z_OK) {
        return false;
    }
    packed.resize(packedLength);

    out->clear();
    const char* signature = options.encipher ? "CCZp" : "CCZ!";
    // GCC 12 at -O2 believes the cleared vector keeps its old four-byte buffer and reports
    // this insert as writing past it; the insert reallocates, so the warning is false.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    out->insert(out->end(), signature, signature + 4);
#pragma GCC diagnostic pop
    putBE16(out, 0);                         // zlib
    putBE16(out, options.encipher ? 0 : 2);  // version
    putBE32(out, 0);                         // reserved
    // The size before compression. At offset 12, it is the first word the enciphering covers.
    putBE32(out, static_cast<uint32_t>(payload.size()));
    out->insert(out->end(), packed.begin(), packed.end());

    if (options.encipher) {
        // Everything from the length field on, as little-endian words; a tail shorter than
        // a word stays as it is.
        engine::ZipUtils::ccSetPvrEncryptionKey(options.key[0], options.key[1], options.key[2],
                                                options.key[3]);
        // The header alone is 16 bytes, so the subtraction cannot wrap. With 10 compressed bytes,
        // 14 / 4 gives 3 words and the last 2 bytes stay plain.
        const size_t count = (out->size() - 12) / 4;
        std::vector<uint32_t> words(count);
        std::memcpy(words.data(), out->data() + 12, count * 4);
        // Using the decoding routine to encipher relies on it being its own inverse under the same
        // key, so the key has to be set before this call.
        engine::ZipUtils::ccDecodeEncodedPvr(words.data(), static_cast<int>(count));
        std::memcpy(out->data() + 12, words.data(), count * 4);
    }
    return true;
}

std::string sheetPlist(const std::vector<Frame>& frames, const std::vector<PackItem>& placed, int width,
                       int height, const std::string& textureFileName, const SheetOptions& options) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const PackItem& at = placed[i];
        // In format 3 an identical picture with the same trim is an alias of the first.
        if (options.plistFormat == 3 && f.duplicateOf >= 0 && sameTrim(f, frames[f.duplicateOf])) continue;

        // A format 3 duplicate with a different trim also gets here, and receives its own entry
        // with its own offset.
        xml << "\t\t<key>" << escapeXml(f.name) << "</key>\n\t\t<dict>\n";
        // The size is that of the unturned picture even when it is stored turned: a 30 x 50
        // picture covering 50 x 30 in the sheet is still written as {30,50}, with the rotated flag
        // telling the difference.
        const std::string shown = rect(at.x, at.y, f.width, f.height);
        const std::string offset = pair(offsetX(f), offsetY(f));
        const std::string source = pair(f.sourceWidth, f.sourceHeight);
        const char* rotated = at.rotated ? "<true/>" : "<false/>";
        if (options.plistFormat == 3) {
            xml << "\t\t\t<key>aliases</key>\n\t\t\t<array>\n";
            // Searching only forwards requires a duplicate to come after the frame it refers to;
            // an earlier one would be skipped above and never listed.
            for (size_t j = i + 1; j < frames.size(); ++j) {
                if (frames[j].duplicateOf == static_cast<int>(i) && sameTrim(frames[j], f)) {
                    xml << "\t\t\t\t<string>" << escapeXml(frames[j].name) << "</string>\n";
                }
            }
            xml << "\t\t\t</array>\n";
            xml << "\t\t\t<key>spriteOffset</key>\n\t\t\t<string>" << offset << "</string>\n";
            xml << "\t\t\t<key>spriteSize</key>\n\t\t\t<string>" << pair(f.width, f.height) << "</string>\n";
            xml << "\t\t\t<key>spriteSourceSize</key>\n\t\t\t<string>" << source << "</string>\n";
            xml << "\t\t\t<key>textureRect</key>\n\t\t\t<string>" << shown << "</string>\n";
            xml << "\t\t\t<key>textureRotated</key>\n\t\t\t" << rotated << "\n";
        } else {
            xml << "\t\t\t<key>frame</key>\n\t\t\t<string>" << shown << "</string>\n";
            xml << "\t\t\t<key>offset</key>\n\t\t\t<string>" << offset << "</string>\n";
            xml << "\t\t\t<key>rotated</key>\n\t\t\t" << rotated << "\n";
            xml << "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>"
                << rect(f.trimX, f.trimY, f.width, f.height) << "</string>\n";
            xml << "\t\t\t<key>sourceSize</key>\n\t\t\t<string>" << source << "</string>\n";
        }
        xml << "\t\t</dict>\n";
    }
    xml << "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n";
    xml << "\t\t<key>format</key>\n\t\t<integer>" << options.plistFormat << "</integer>\n";
    xml << "\t\t<key>pixelFormat</key>\n\t\t<string>"
        << (options.pixelFormat == PixelFormat::RGBA4444 ? "RGBA4444" : "RGBA8888") << "</string>\n";
    xml << "\t\t<key>premultiplyAlpha</key>\n\t\t" << (options.premultiplied ? "<true/>" : "<false/>")
        << "\n";
    xml << "\t\t<key>realTextureFileName</key>\n\t\t<string>" << escapeXml(textureFileName) << "</string>\n";
    xml << "\t\t<key>size</key>\n\t\t<string>" << pair(width, height) << "</string>\n";
    xml << "\t\t<key>textureFileName</key>\n\t\t<string>" << escapeXml(textureFileName) << "</string>\n";
    xml << "\t</dict>\n</dict>\n</plist>\n";
    return xml.str();
}

// Replaces an existing file. The error text is set only on failure, and a failed write can leave a
// partial file behind.
bool writeFile(const std::string& path, const void* data, size_t length, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = path + ": cannot be written";
        return false;
    }
    const bool written = std::fwrite(data, 1, length, file) == length;
    // Closing comes first in the condition so that it happens even after a short write. Its result
    // matters because buffered bytes may reach the disk only then.
    if (std::fclose(file) != 0 || !written) {
        *error = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace sheetpacker
