/*
 * Runs the sheetpacker program through the shell and checks the sheets it writes by loading them
 * with the engine's own readers. A sheet passes through two paths that meet at the end: its
 * property list becomes a map of frame rectangles, and its texture is drawn to the GL target and
 * read back as pixels. Each frame is then compared, pixel by pixel, with the source picture it
 * came from. The fixture sets up the GL state this drawing needs, and the encryption key has to be
 * set before a keyed texture is loaded. Further tests cover turned pictures, refused requests and
 * a key taken from the environment.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/CCConfiguration.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/cocoa/CCString.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/support/zip_support/ZipUtils.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTexturePVR.h"
#include "support/gl_fixture.h"
#include "support/gl_projection.h"
#include "support/temp_files.h"

using namespace engine;

namespace {

const std::string kTool = std::string(LF_TEST_BINARY_DIR) + "/../tools/sheetpacker/sheetpacker";
const std::string kData = std::string(LF_TEST_SOURCE_DIR) + "/tools/data/";
// Given to the packer as hexadecimal text and to ZipUtils as these four numbers; the two must
// agree for a keyed sheet to load.
constexpr uint32_t kKey[4] = {0xA1B2C3D4, 0x01020304, 0xDEADBEEF, 0x7F6E5D4C};

class TempFolder : public lftest::TempFolder {
public:
    TempFolder() : lftest::TempFolder("lf_sheet") {}
};

// Runs the packer (with one more VAR=VALUE in its environment when given); returns its exit
// status, with its messages in *output.
int runTool(const std::string& arguments, std::string* output = nullptr,
            const std::string& environment = "") {
    // The arguments go to the shell as they are, so callers put quotes round their paths. Since
    // popen reads standard output alone, 2>&1 is needed to catch the error messages too.
    const std::string command =
        (environment.empty() ? "" : "env '" + environment + "' ") + "'" + kTool + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe)) text += buffer;
    // pclose waits for the packer and gives its wait status, not its exit code. A packer ended by
    // a signal has no exit code and comes back as -1, as does a pipe that could not be opened.
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A source picture as the engine decodes it (premultiplied RGBA, rows top down).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    // Four bytes to a pixel, rows without padding: in a picture 64 wide, pixel (3, 2) starts at
    // byte (2 * 64 + 3) * 4 = 524. The coordinates are not checked.
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Opaque pictures read the same either way, so the straight-alpha cases use only those.
Picture loadPicture(const std::string& path) {
    Picture picture;
    CCImage* image = new CCImage();
    // EXPECT, not ASSERT: GoogleTest's fatal checks return without a value, so they cannot stand
    // in a function that returns one.
    EXPECT_TRUE(image->initWithImageFile(path.c_str())) << path;
    picture.width = image->getWidth();
    picture.height = image->getHeight();
    picture.rgba.assign(image->getData(), image->getData() + image->getDataLen());
    image->release();
    return picture;
}

// One frame as the property list gives it. The rectangle's origin is a place in the sheet, but its
// size is that of the upright kept part, so a rotated frame covers height by width there. The
// offset runs from the centre of the source picture to the centre of the kept part, with y up.
struct FrameInfo {
    CCRect rect;
    CCPoint offset;
    CCSize source;
    bool rotated = false;
};

// A missing key and a value that is not a string both give an empty text. The pointer belongs to
// the string in the dictionary, so use it before the dictionary is released.
const char* text(CCDictionary* dict, const char* key) {
    CCString* value = dynamic_cast<CCString*>(dict->objectForKey(key));
    return value ? value->getCString() : "";
}

// A flag may arrive as a CCBool or as a string, and both are understood. A missing key or any
// other kind of value counts as false.
bool boolean(CCDictionary* dict, const char* key) {
    CCObject* value = dict->objectForKey(key);
    if (auto* b = dynamic_cast<CCBool*>(value)) return b->getValue();
    if (auto* s = dynamic_cast<CCString*>(value)) return s->boolValue();
    return false;
}

// Gives the tests a GL target and a projection in which sheets can be drawn one texel to one
// pixel.
class SheetPackerTest : public lftest::GLTest {
protected:
    // The base fixture goes first, because the GPU query needs a current GL context. The
    // projection spans 480 by 320 units with y up, which is the room sheetPixels has for a sheet.
    void SetUp() override {
        GLTest::SetUp();
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, 480, 0, 320, -1, 1);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
    }
    void TearDown() override {
        // Attributes, texture binding and shaders are let go while the base fixture is still up,
        // since deleting GL programs needs its context.
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
        ccGLBindTexture2D(0);
        CCShaderCache::purgeSharedShaderCache();
        GLTest::TearDown();
        kmGLFreeAll();
    }

    // The sheet texture drawn 1:1 and read back: texture row 0 first.
    std::vector<unsigned char> sheetPixels(CCTexture2D* texture) {
        const float w = static_cast<float>(texture->getPixelsWide());
        const float h = static_cast<float>(texture->getPixelsHigh());
        CCGLProgram* program = texture->getShaderProgram();
        program->use();
        program->setUniformsForBuiltins();
        // Source times one plus target times zero writes the texture's values unmixed, alpha
        // included, so nothing drawn before can show through in the pixels compared.
        ccGLBlendFunc(GL_ONE, GL_ZERO);
        ccGLBindTexture2D(texture->getName());
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
        // The corners follow triangle strip order, and texture coordinate 0 lies at y 0. GL counts
        // rows from the bottom, so texture row 0 lands on the first row read back, and the result
        // can be indexed like the source pictures, top row first.
        const GLfloat positions[] = {0, 0, w, 0, 0, h, w, h};
        const GLfloat coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        // With no buffer bound, the pointers below are taken as addresses of these arrays; with
        // one bound, GL would read them as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        return lftest::readPixels(0, 0, static_cast<int>(w), static_cast<int>(h));
    }

    // Reads the sheet's frames in either format.
    static std::map<std::string, FrameInfo> readFrames(CCDictionary* plist, int format,
                                                       std::map<std::string, std::string>* aliases) {
        std::map<std::string, FrameInfo> frames;
        CCDictionary* all = dynamic_cast<CCDictionary*>(plist->objectForKey("frames"));
        // A function that returns a value cannot use ASSERT, so the failure is recorded here and
        // an empty map is returned.
        EXPECT_NE(all, nullptr);
        if (!all) return frames;
        for (CCDictElement* e = all->firstElement(); e; e = e->next()) {
            CCDictionary* d = static_cast<CCDictionary*>(e->getObject());
            FrameInfo f;
            // The two formats hold the same facts under different keys. Any format but 3 is read
            // with the keys of format 2.
            if (format == 3) {
                const CCRect textureRect = CCRectFromString(text(d, "textureRect"));
                const CCSize size = CCSizeFromString(text(d, "spriteSize"));
                // Just the origin comes from textureRect. The size is taken from spriteSize,
                // because checkFrames counts on the upright size of the kept part.
                f.rect = CCRect(textureRect.origin.x, textureRect.origin.y, size.width, size.height);
                f.offset = CCPointFromString(text(d, "spriteOffset"));
                f.source = CCSizeFromString(text(d, "spriteSourceSize"));
                f.rotated = boolean(d, "textureRotated");
                // Maps each alias to the name of the frame that holds its pixels. Format 2 has no
                // such list here, so its aliases map stays as the caller passed it.
                if (CCArray* names = dynamic_cast<CCArray*>(d->objectForKey("aliases"))) {
                    for (unsigned int i = 0; i < names->count(); ++i) {
                        (*aliases)[static_cast<CCString*>(names->objectAtIndex(i))->getCString()] =
                            e->getStrKey();
                    }
                }
            } else {
                f.rect = CCRectFromString(text(d, "frame"));
                f.offset = CCPointFromString(text(d, "offset"));
                f.source = CCSizeFromString(text(d, "sourceSize"));
                f.rotated = boolean(d, "rotated");
            }
            frames[e->getStrKey()] = f;
        }
        return frames;
    }

    // Every frame's kept pixels sit in the sheet where its rectangle, rotation and offset
    // say, and everything it trimmed away was transparent.
    void checkFrames(const std::map<std::string, FrameInfo>& frames,
                     const std::map<std::string, std::string>& sources,
                     const std::vector<unsigned char>& sheet, int sheetWidth, int sheetHeight,
                     int tolerance) {
        // Walks every pixel of the source picture, not of the sheet, so the trimmed margins are
        // checked as well as the kept part.
        for (const auto& entry : frames) {
            const FrameInfo& f = entry.second;
            SCOPED_TRACE(entry.first);
            auto found = sources.find(entry.first);
            // A fatal check in a helper leaves just the helper: the frames after this one go
            // unchecked, but the calling test carries on.
            ASSERT_NE(found, sources.end());
            const Picture picture = loadPicture(found->second);
            EXPECT_EQ(f.source.width, picture.width);
            EXPECT_EQ(f.source.height, picture.height);
            const int w = static_cast<int>(f.rect.size.width);
            const int h = static_cast<int>(f.rect.size.height);
            const int x0 = static_cast<int>(f.rect.origin.x);
            const int y0 = static_cast<int>(f.rect.origin.y);
            // A turned frame takes its height across the sheet and its width down it.
            EXPECT_LE(x0 + (f.rotated ? h : w), sheetWidth);
            EXPECT_LE(y0 + (f.rotated ? w : h), sheetHeight);
            // The kept part's top-left inside the picture, from the centre offset (y up).
            const double trimX = f.offset.x - w / 2.0 + picture.width / 2.0;
            // For a part of 30x12 kept from 64x24 with offset (3, 0), trimX is 3 - 15 + 32 = 20
            // and trimY is 12 - 0 - 6 = 6. The y offset is subtracted because it points up while
            // picture rows count down.
            const double trimY = picture.height / 2.0 - f.offset.y - h / 2.0;
            // The part must start on a whole pixel. A kept width of 29 in a picture 64 wide gives
            // 32 - 14.5, so its offset has to end in .5 to make up for the half.
            ASSERT_EQ(trimX, std::floor(trimX));
            ASSERT_EQ(trimY, std::floor(trimY));
            // Bad pixels are counted and reported once for the frame, so one misplaced picture
            // does not produce thousands of failures.
            int wrong = 0;
            for (int iy = 0; iy < picture.height; ++iy) {
                for (int ix = 0; ix < picture.width; ++ix) {
                    const unsigned char* want = picture.at(ix, iy);
                    const int kx = ix - static_cast<int>(trimX);
                    const int ky = iy - static_cast<int>(trimY);
                    // Outside the kept part the sheet holds nothing to compare with. The source
                    // pixel must then be fully transparent, or trimming has lost something
                    // visible.
                    if (kx < 0 || ky < 0 || kx >= w || ky >= h) {
                        if (want[3] != 0) ++wrong;
                        continue;
                    }
                    // Stored turned a quarter turn clockwise: sheet (sx, sy) shows picture
                    // (sy, h - 1 - sx).
                    const int sx = f.rotated ? h - 1 - ky : kx;
                    // For a turned part 30 wide and 12 high, its pixel (4, 2) is looked up at sx =
                    // 12 - 1 - 2 = 9 and sy = 4, counted from the frame's corner in the sheet.
                    const int sy = f.rotated ? kx : ky;
                    const unsigned char* got =
                        &sheet[(static_cast<size_t>(y0 + sy) * sheetWidth + x0 + sx) * 4];
                    for (int c = 0; c < 4; ++c) {
                        // The first channel out of tolerance settles the pixel, so it is counted
                        // once however many channels differ.
                        if (std::abs(int(got[c]) - int(want[c])) > tolerance) {
                            ++wrong;
                            break;
                        }
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
};

// One combination of packer options. The format, pvr and pixelFormat values go onto the command
// line as they stand, and key says whether the sheet is enciphered with kKey.
struct Config {
    const char* name;
    int format;
    int pvr;
    const char* pixelFormat;
    bool key;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Config. Without it, failures would show the parameter as raw bytes.
void PrintTo(const Config& config, std::ostream* out) { *out << config.name; }

class SheetPackerConfigTest : public SheetPackerTest, public ::testing::WithParamInterface<Config> {};

}  // namespace

// Sheets of every combination load through the engine's own readers and show every source
// picture where the property list says.
TEST_P(SheetPackerConfigTest, SheetShowsEveryPictureWhereThePropertyListSays) {
    const Config& config = GetParam();
    TempFolder folder;
    // The slash binds tighter than the plus, so folder / "out/sheet" is one path before the quotes
    // are joined on. The folder named out does not exist yet, hence --make-folders.
    std::string arguments = "--make-folders --output '" + folder / "out/sheet" + "' --format " +
                            std::to_string(config.format) + " --pvr " + std::to_string(config.pvr) +
                            " --pixel-format " + config.pixelFormat;
    if (config.key) {
        // The longest text is 7 characters for the option, 4 times 8 digits, 3 commas and the
        // closing null: 43 in all. Leading zeros are not printed, so the second word goes out as
        // 1020304.
        char key[64];
        std::snprintf(key, sizeof(key), " --key %x,%x,%x,%x", kKey[0], kKey[1], kKey[2], kKey[3]);
        arguments += key;
    }
    arguments += " '" + kData + "art/GameLayer' '" + kData + "art/item.png'";
    std::string messages;
    ASSERT_EQ(runTool(arguments, &messages), 0) << messages;

    CCDictionary* plist =
        CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(folder / "out/sheet.plist");
    ASSERT_NE(plist, nullptr);
    CCDictionary* metadata = dynamic_cast<CCDictionary*>(plist->objectForKey("metadata"));
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->valueForKey("format")->intValue(), config.format);
    EXPECT_STREQ(text(metadata, "textureFileName"), "sheet.pvr.ccz");

    std::map<std::string, std::string> aliases;
    const std::map<std::string, FrameInfo> frames = readFrames(plist, config.format, &aliases);
    // The frames and aliases are values and copied strings, so they outlive the property list.
    plist->release();

    const std::string art = kData + "art/";
    // Frame names expected from the two kinds of input: a folder puts its own name and its
    // subfolders before the file name, while a single file gives its bare name.
    const std::map<std::string, std::string> sources = {
        {"GameLayer/button_1.png", art + "GameLayer/button_1.png"},
        {"GameLayer/button_copy.png", art + "GameLayer/button_copy.png"},
        {"GameLayer/shadow.png", art + "GameLayer/shadow.png"},
        {"GameLayer/sub/tall.png", art + "GameLayer/sub/tall.png"},
        {"GameLayer/empty.png", art + "GameLayer/empty.png"},
        {"item.png", art + "item.png"},
    };
    if (config.format == 3) {
        // The duplicate is an alias of the first picture.
        EXPECT_EQ(frames.size(), 5u);
        // Counted first, because looking the name up with [] would add it to the map when it is
        // missing.
        ASSERT_EQ(aliases.count("GameLayer/button_copy.png"), 1u);
        EXPECT_EQ(aliases["GameLayer/button_copy.png"], "GameLayer/button_1.png");
    } else {
        // Without aliases the copy keeps an entry of its own, so there are six, and two of them
        // must name the same place in the sheet.
        ASSERT_EQ(frames.size(), 6u);
        EXPECT_TRUE(
            frames.at("GameLayer/button_copy.png").rect.equals(frames.at("GameLayer/button_1.png").rect));
    }
    // Trimming: the shadow keeps 30x12 of its 64x24, 5 right and 0 up of the centre.
    const FrameInfo& shadow = frames.at("GameLayer/shadow.png");
    EXPECT_EQ(shadow.rect.size.width, 30.f);
    EXPECT_EQ(shadow.rect.size.height, 12.f);
    // The margins trimmed away are 20 on the left and 14 on the right, and half their difference
    // is 3. Above and below they are 6 each, so the y offset is 0.
    EXPECT_EQ(shadow.offset.x, 3.f);
    EXPECT_EQ(shadow.offset.y, 0.f);

    // Distinct pictures never overlap.
    std::vector<CCRect> places;
    for (const auto& entry : frames) {
        // In format 2 the copy shares its place with the first button by design, so it would count
        // as an overlap.
        if (entry.first == "GameLayer/button_copy.png") continue;
        const FrameInfo& f = entry.second;
        // Width and height change places for a turned frame, since the area it covers in the sheet
        // is what matters here.
        places.push_back(CCRect(f.rect.origin.x, f.rect.origin.y,
                                f.rotated ? f.rect.size.height : f.rect.size.width,
                                f.rotated ? f.rect.size.width : f.rect.size.height));
    }
    for (size_t i = 0; i < places.size(); ++i) {
        for (size_t j = i + 1; j < places.size(); ++j) EXPECT_FALSE(places[i].intersectsRect(places[j]));
    }

    // Set for every configuration, before loading: keyed sheets need it, and plain ones must load
    // with a key set too.
    ZipUtils::ccSetPvrEncryptionKey(kKey[0], kKey[1], kKey[2], kKey[3]);
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithPVRFile((folder / "out/sheet.pvr.ccz").c_str()));
    const bool is4444 = std::string(config.pixelFormat) == "RGBA4444";
    EXPECT_EQ(texture->getPixelFormat(),
              is4444 ? kCCTexture2DPixelFormat_RGBA4444 : kCCTexture2DPixelFormat_RGBA8888);
    const int width = static_cast<int>(texture->getPixelsWide());
    const int height = static_cast<int>(texture->getPixelsHigh());
    // The sheet is drawn at full size into the 480 by 320 target. A larger one would be clipped,
    // and the comparison would read pixels that were never drawn.
    ASSERT_LE(width, 480);
    ASSERT_LE(height, 320);
    const std::vector<unsigned char> sheet = sheetPixels(texture);
    texture->release();

    // Limits the sources to the frames the sheet lists; in format 3 that leaves out the copy,
    // which is an alias. A frame name without a source throws here.
    std::map<std::string, std::string> shownSources;
    for (const auto& entry : frames) shownSources[entry.first] = sources.at(entry.first);
    // Four bits give 16 levels 17 apart, so rounding to the nearest moves a channel by up to 8; 9
    // leaves one step more. Eight-bit channels may differ by a single step.
    checkFrames(frames, shownSources, sheet, width, height, is4444 ? 9 : 1);

    // Without the key an enciphered sheet does not load.
    if (config.key) {
        ZipUtils::ccSetPvrEncryptionKey(0, 0, 0, 0);
        CCTexture2D* locked = new CCTexture2D();
        EXPECT_FALSE(locked->initWithPVRFile((folder / "out/sheet.pvr.ccz").c_str()));
        locked->release();
    }
}

// Four of the possible combinations, chosen so that each format meets each PVR version once and
// each pixel format twice. Both keyed sheets are PVR version 2.
INSTANTIATE_TEST_SUITE_P(Configs, SheetPackerConfigTest,
                         ::testing::Values(Config{"Format2Pvr3Rgba8888", 2, 3, "RGBA8888", false},
                                           Config{"Format3Pvr2Rgba8888Key", 3, 2, "RGBA8888", true},
                                           Config{"Format2Pvr2Rgba4444Key", 2, 2, "RGBA4444", true},
                                           Config{"Format3Pvr3Rgba4444", 3, 3, "RGBA4444", false}),
                         [](const ::testing::TestParamInfo<Config>& testCase) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters and digits.
                             return std::string(testCase.param.name);
                         });

// A picture that fits only turned is stored turned, and reads back upright.
TEST_F(SheetPackerTest, StoresPicturesTurnedWhenOnlyThatFits) {
    TempFolder folder;
    std::string messages;
    // The block is 50x60, so in a sheet of 64x64 it leaves at most 14 pixels beside it and 4
    // below. The strip has to be turned to use that room.
    ASSERT_EQ(runTool("--output '" + folder / "rot" + "' --max-size 64 --straight-alpha '" + kData +
                          "rotation/block.png' '" + kData + "rotation/strip.png'",
                      &messages),
              0)
        << messages;
    CCDictionary* plist =
        CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(folder / "rot.plist");
    ASSERT_NE(plist, nullptr);
    std::map<std::string, std::string> aliases;
    // No --format is given above, so this counts on the packer writing the keys of format 2 by
    // default.
    const std::map<std::string, FrameInfo> frames = readFrames(plist, 2, &aliases);
    plist->release();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames.at("strip.png").rotated);
    EXPECT_FALSE(frames.at("block.png").rotated);

    // Straight alpha: the version 3 header says so.
    CCTexturePVR* pvr = CCTexturePVR::create((folder / "rot.pvr.ccz").c_str());
    // CCTexturePVR::create hands out an autoreleased object, so it is not released here, unlike
    // the texture made with new below.
    ASSERT_NE(pvr, nullptr);
    EXPECT_FALSE(pvr->hasPremultipliedAlpha());
    EXPECT_LE(pvr->getWidth(), 64u);
    EXPECT_LE(pvr->getHeight(), 64u);

    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithPVRFile((folder / "rot.pvr.ccz").c_str()));
    const std::vector<unsigned char> sheet = sheetPixels(texture);
    // Tolerance 0: the pictures are opaque, so premultiplying changes nothing in them and every
    // byte must match.
    checkFrames(
        frames, {{"block.png", kData + "rotation/block.png"}, {"strip.png", kData + "rotation/strip.png"}},
        sheet, static_cast<int>(texture->getPixelsWide()), static_cast<int>(texture->getPixelsHigh()), 0);
    texture->release();
}

// Bad requests fail with a message that names what is wrong, and write nothing.
TEST_F(SheetPackerTest, RefusesBadInputs) {
    TempFolder folder;
    // Spaces at both ends let a case put its own options and inputs straight after it. All cases
    // but the missing-folder one share this output name, so one look at the end covers them.
    const std::string out = " --output '" + folder / "bad" + "' ";
    struct Case {
        const char* what;
        std::string arguments;
        std::string message;
    };
    // The name ends in .png but the content is text, so the refusal has to come from reading the
    // file.
    const std::string notPng = folder / "fake.png";
    lftest::writeText(notPng, "not a picture");
    // A real PNG (made by ImageMagick) cut off inside its pixel data.
    const std::string cut = folder / "cut.png";
    // Needs ImageMagick's convert on the path; without it the test stops here as failed.
    ASSERT_EQ(std::system(("convert -size 64x64 plasma:fractal -seed 3 '" + cut + "'").c_str()), 0);
    std::vector<unsigned char> bytes = lftest::readFile(cut);
    // Half of more than 400 bytes keeps the signature and header, which take 33, so the reader
    // gets as far as the pixel data before the file ends.
    ASSERT_GT(bytes.size(), 400u);
    bytes.resize(bytes.size() / 2);
    lftest::writeFile(cut, bytes);
    const std::string block = " '" + kData + "rotation/block.png'";
    const std::string strip = " '" + kData + "rotation/strip.png'";
    // Each message is looked for as a substring, so the last three cases just require that the
    // complaint opens with the option's name. The block is too large for 32x32 with and without
    // trimming, and the wording must tell the two apart. At 60x60 the block fits by itself, so
    // there the complaint must be about the pictures together.
    const Case cases[] = {
        {"missing input", out + "'" + folder / "none.png" + "'", folder / "none.png" + ": no such file"},
        // libpng's own reasons, after the file's name.
        {"not a PNG", out + "'" + notPng + "'", notPng + ": Not a PNG file"},
        {"PNG cut short", out + "'" + cut + "'", cut + ": Read Error"},
        {"same frame name twice", out + "'" + kData + "art/item.png' '" + kData + "art/item.png'",
         "two inputs give the frame name item.png"},
        {"one picture larger than a sheet", out + "--no-trim --max-size 32" + block,
         "block.png: 50x60 pixels, larger than the largest sheet, 32x32 (--max-size)"},
        {"trimmed picture larger than a sheet", out + "--max-size 32" + block,
         "block.png: 50x60 pixels after trimming"},
        {"pictures that fit only apart", out + "--no-trim --no-rotate --max-size 60" + block + strip,
         "the pictures do not fit together in one sheet of at most 60x60"},
        {"output folder missing", " --output '" + folder / "missing/bad" + "'" + block,
         "--output: no folder " + folder / "missing" + " (--make-folders creates it)"},
        {"bad key", out + "--key 1,2,3 '" + kData + "art/item.png'", "--key"},
        {"no key in the variable", out + "--key-env LF_SHEETPACKER_NO_SUCH_KEY '" + kData + "art/item.png'",
         "--key-env"},
        {"bad format", out + "--format 1 '" + kData + "art/item.png'", "--format"},
    };
    for (const Case& c : cases) {
        std::string messages;
        EXPECT_EQ(runTool(c.arguments, &messages), 1) << c.what;
        EXPECT_NE(messages.find("sheetpacker: " + c.message), std::string::npos)
            << c.what << ": " << messages;
    }
    EXPECT_EQ(std::fopen((folder / "bad.plist").c_str(), "rb"), nullptr);
    // Opening a folder for reading succeeds on Linux, so a null here shows that the missing output
    // folder was not created.
    EXPECT_EQ(std::fopen((folder / "missing").c_str(), "rb"), nullptr);
    // No arguments at all is a usage error, with status 2 to tell it from a request that was
    // understood but failed, status 1.
    EXPECT_EQ(runTool(""), 2);
}

// A key read from the environment enciphers exactly as the same key given on the command line.
TEST_F(SheetPackerTest, KeyFromTheEnvironmentMatchesTheKeyOption) {
    TempFolder folder;
    char key[64];
    // The bare list without an option name, because the same text serves as the value of --key and
    // of the variable.
    std::snprintf(key, sizeof(key), "%x,%x,%x,%x", kKey[0], kKey[1], kKey[2], kKey[3]);
    const std::string input = " '" + kData + "art/item.png'";
    ASSERT_EQ(runTool("--output '" + folder / "option" + "' --key " + key + input), 0);
    // The variable is set by env for this one command, so the test program's own environment stays
    // as it was.
    ASSERT_EQ(runTool("--output '" + folder / "env" + "' --key-env LF_SHEETPACKER_KEY" + input, nullptr,
                      std::string("LF_SHEETPACKER_KEY=") + key),
              0);
    // Just the textures are compared. The property lists name their texture file, and that name
    // differs between the two outputs.
    EXPECT_EQ(lftest::readFile(folder / "option.pvr.ccz"), lftest::readFile(folder / "env.pvr.ccz"));
}
