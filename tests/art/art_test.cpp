// The generated art and sound, as the game finds and loads them: every name through the
// engine's file lookup with the game's search paths for each resolution folder, sheets into
// the sprite-frame cache with the build's texture key, textures, launch images, sounds through
// the audio decoders; the sizes the game's rules need; and a second generator run giving the
// same bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/CDConfig.h"
#include "audio/CDOpenALSupport.h"
#include "engine/CCConfiguration.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/support/zip_support/ZipUtils.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "support/child_program.h"
#include "support/gl_fixture.h"
#include "support/repeat_budget.h"
#include "support/temp_files.h"

using namespace engine;

namespace {

const std::string kResources = LF_RESOURCE_DIR;

// One resolution folder as the game uses it: its content scale, its design size in points,
// and the folder searched after it (the tall phone's fallback).
struct Folder {
    const char* name;
    bool tablet;
    float scale;
    float designWidth;
    float designHeight;
    const char* fallback;
};

const Folder kFolders[] = {
    {"640x960", false, 2.0f, 480, 320, nullptr},
    {"640x1136", false, 2.0f, 568, 320, "640x960"},
    {"768x1024", true, 1.0f, 1024, 768, nullptr},
    {"1536x2048", true, 2.0f, 1024, 768, nullptr},
};

// The game's rules in points: phone and tablet values.
struct Rules {
    float groundLine;    // a block's height
    float widestDesign;  // nine columns span it
    float footBoxRight;  // a pet frame is wider
    float footBoxWidth;  // a column is wider
    float jumpTravel;    // a column is well under it
};
const Rules kPhone = {95, 568, 57, 17, 120};
const Rules kTablet = {195, 1024, 115, 35, 232};

struct Sheet {
    const char* key;
    std::vector<std::string> frames;
};

std::vector<std::string> withPrefix(const std::string& prefix, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& name : names) out.push_back(prefix + name + ".png");
    return out;
}

std::vector<std::string> bothLanguages(const std::vector<std::string>& stems) {
    std::vector<std::string> out;
    for (const std::string& stem : stems) {
        out.push_back(stem + "-zh");
        out.push_back(stem + "-en");
    }
    return out;
}

std::vector<std::string> bothStates(const std::vector<std::string>& stems) {
    std::vector<std::string> out;
    for (const std::string& stem : stems) {
        out.push_back(stem + "_1");
        out.push_back(stem + "_2");
    }
    return out;
}

std::vector<std::string> concat(std::vector<std::vector<std::string>> lists) {
    std::vector<std::string> out;
    for (auto& list : lists) out.insert(out.end(), list.begin(), list.end());
    return out;
}

std::vector<std::string> characters(const std::string& prefix) {
    std::vector<std::string> out;
    for (char c : std::string("0123456789:.")) out.push_back(prefix + c + ".png");
    return out;
}

std::vector<std::string> petFrames(int pet) {
    std::vector<std::string> out;
    const std::string prefix = "Pet_" + std::to_string(pet) + "/";
    for (int i = 0; i <= 4; ++i) out.push_back(prefix + "run_" + std::to_string(i) + ".png");
    out.push_back(prefix + "jump.png");
    return out;
}

// Every sheet the screens load and the frames they take from it.
std::vector<Sheet> gameSheets() {
    return {
        {"MainMenuLayer/MainMenuLayerBg", {}},
        {"MainMenuLayer/MainMenuLayer",
         withPrefix(
             "MainMenuLayer/",
             concat({{"logo", "button_play", "button_settings", "button_rate", "button_rankings", "loading"},
                     bothLanguages({"setting", "rate", "button_rate", "featureGame", "button_install"}),
                     bothStates({"button_support", "button_share"})}))},
        {"Common/Common", withPrefix("Common/", concat({{"titleBg", "icon_music", "icon_sound", "button_bg",
                                                         "check", "button_close"},
                                                        bothLanguages({"music", "sound"})}))},
        {"Common/AlertBg_1", {}},
        {"Common/AlertBg_2", {}},
        {"GameLayer/GameLayer",
         concat({withPrefix("GameLayer/",
                            concat({{"shadow", "recordBg", "bestRecordBg"},
                                    bothLanguages({"ready", "gameOver", "topTime", "time", "bestRecord"}),
                                    bothStates({"left_jump", "right_jump", "button_pause", "button_main",
                                                "button_share", "button_retry", "button_resume"})})),
                 characters("GameLayer/time/"), characters("GameLayer/record/")})},
        {"GameLayer/GameLayerBg_1", {}},
        {"GameLayer/GameLayerBg_2", {}},
        {"GameLayer/Pet_1", petFrames(1)},
        {"GameLayer/Pet_2", petFrames(2)},
        {"GameLayer/Item", {"item.png"}},
    };
}

struct LaunchImage {
    const char* name;
    int width;
    int height;
};
const LaunchImage kLaunchImages[] = {
    {"Default.png", 320, 480},
    {"Default@2x.png", 640, 960},
    {"Default-568h@2x.png", 640, 1136},
    {"Default-Landscape~ipad.png", 1024, 768},
    {"Default-Landscape@2x~ipad.png", 2048, 1536},
};

// The texture key and switch of the build, from the settings the program reads.
void applyTextureKey() {
    const std::string source = LF_SETTINGS_PLIST;
    CCDictionary* settings = CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(source);
    ASSERT_NE(settings, nullptr) << source;
    CCString* enabled = settings->valueForKey("kGameTextureEncrptionEnable");
    if (enabled && enabled->boolValue()) {
        for (int i = 1; i <= 4; ++i) {
            CCString* part = settings->valueForKey("kGameTexturePvrSecretKey" + std::to_string(i));
            ASSERT_NE(part, nullptr);
            ZipUtils::ccSetPvrEncryptionKeyPart(
                i - 1, static_cast<uint32_t>(std::strtoul(part->getCString(), nullptr, 0)));
        }
    }
    settings->release();
}

class ArtFolderTest : public lftest::GLTest, public ::testing::WithParamInterface<Folder> {
protected:
    void SetUp() override {
        GLTest::SetUp();
        CCPoolManager::sharedPoolManager()->push();
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
        CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
        CCFileUtils::purgeFileUtils();
        CCFileUtilsLinux::setResourceRoot(kResources);
        applyTextureKey();
        // The game's search paths for this folder.
        std::vector<std::string> paths = {GetParam().name, "Sound", "Font"};
        if (GetParam().fallback) paths.push_back(GetParam().fallback);
        CCFileUtils::sharedFileUtils()->setSearchPaths(paths);
    }
    void TearDown() override {
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        CCPoolManager::sharedPoolManager()->pop();
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
        ccGLBindTexture2D(0);
        CCShaderCache::purgeSharedShaderCache();
        CCFileUtils::purgeFileUtils();
        CCFileUtilsLinux::setResourceRoot("");
        GLTest::TearDown();
    }

    const Rules& rules() const { return GetParam().tablet ? kTablet : kPhone; }
    float points(float pixels) const { return pixels / GetParam().scale; }

    // The folder a name resolved into, relative to the resources.
    std::string folderOf(const std::string& name) {
        const std::string full = CCFileUtils::sharedFileUtils()->fullPathForFilename(name.c_str());
        const std::string root = CCFileUtilsLinux::getResourceRoot();
        if (full.compare(0, root.size(), root) != 0) return "";
        const std::string inside = full.substr(root.size());
        return inside.substr(0, inside.find('/'));
    }

    CCSpriteFrame* frame(const std::string& name) {
        return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str());
    }

    CCSize framePoints(const std::string& name) {
        CCSpriteFrame* f = frame(name);
        if (!f) return CCSizeZero;
        const CCSize pixels = f->getOriginalSizeInPixels();
        return CCSize(points(pixels.width), points(pixels.height));
    }

    void loadSheet(const char* key) {
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(
            (std::string(key) + ".plist").c_str());
    }
};

std::string folderName(const ::testing::TestParamInfo<Folder>& info) {
    std::string name = std::string(info.param.tablet ? "Tablet" : "Phone") + info.param.name;
    std::replace(name.begin(), name.end(), 'x', '_');
    return name;
}

// Each sheet resolves in this folder (the tall phone takes all but its own backgrounds from
// the folder it falls back to), loads into the cache with the build's key, and holds every
// frame the screens ask for, each inside a loaded texture.
TEST_P(ArtFolderTest, EverySheetResolvesAndLoadsWithItsFrames) {
    for (const Sheet& sheet : gameSheets()) {
        SCOPED_TRACE(sheet.key);
        const std::string plist = std::string(sheet.key) + ".plist";
        const std::string texture = std::string(sheet.key) + ".pvr.ccz";
        const std::string plistFolder = folderOf(plist);
        ASSERT_FALSE(plistFolder.empty()) << "not found";
        EXPECT_EQ(folderOf(texture), plistFolder);
        if (GetParam().fallback) {
            const bool ownBackground =
                std::strstr(sheet.key, "LayerBg_1") || std::strstr(sheet.key, "MainMenuLayerBg");
            EXPECT_EQ(plistFolder, ownBackground ? GetParam().name : GetParam().fallback);
        } else {
            EXPECT_EQ(plistFolder, GetParam().name);
        }

        loadSheet(sheet.key);
        CCTexture2D* loaded = CCTextureCache::sharedTextureCache()->addImage(texture.c_str());
        ASSERT_NE(loaded, nullptr) << "the texture does not load (key or format)";
        for (const std::string& name : sheet.frames) {
            SCOPED_TRACE(name);
            CCSpriteFrame* f = frame(name);
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(f->getTexture(), loaded);
            const CCRect rect = f->getRectInPixels();
            EXPECT_GT(rect.size.width, 0);
            EXPECT_GT(rect.size.height, 0);
            const float right = rect.origin.x + (f->isRotated() ? rect.size.height : rect.size.width);
            const float top = rect.origin.y + (f->isRotated() ? rect.size.width : rect.size.height);
            EXPECT_LE(right, loaded->getPixelsWide());
            EXPECT_LE(top, loaded->getPixelsHigh());
        }
    }
}

// Screens draw some textures whole: the two backgrounds fill the screen, the alert panels fit
// on it, and the scrolling strip is at least half a screen wide (three tiles cover a screen
// while one moves to the end).
TEST_P(ArtFolderTest, WholeTexturesFitTheScreen) {
    const Folder& folder = GetParam();
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    for (const char* name : {"MainMenuLayer/MainMenuLayerBg.pvr.ccz", "GameLayer/GameLayerBg_1.pvr.ccz"}) {
        SCOPED_TRACE(name);
        CCTexture2D* texture = cache->addImage(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_FLOAT_EQ(points(texture->getPixelsWide()), folder.designWidth);
        EXPECT_FLOAT_EQ(points(texture->getPixelsHigh()), folder.designHeight);
    }
    for (const char* name : {"Common/AlertBg_1.pvr.ccz", "Common/AlertBg_2.pvr.ccz"}) {
        SCOPED_TRACE(name);
        CCTexture2D* texture = cache->addImage(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_LT(points(texture->getPixelsWide()), folder.designWidth * 0.9f);
        EXPECT_LT(points(texture->getPixelsHigh()), folder.designHeight * 0.9f);
    }
    CCTexture2D* strip = cache->addImage("GameLayer/GameLayerBg_2.pvr.ccz");
    ASSERT_NE(strip, nullptr);
    EXPECT_GE(points(strip->getPixelsWide()), rules().widestDesign / 2);
    EXPECT_GT(points(strip->getPixelsHigh()), rules().groundLine);
    EXPECT_LE(points(strip->getPixelsHigh()), folder.designHeight);
}

// The ground and the pets keep the play rules: a block is as tall as the ground line, nine
// columns span the widest screen, a column is wider than a pet's foot box and well under a
// jump; a pet frame is wider than the foot box's right end and runs 4 to 8 frames of one size.
TEST_P(ArtFolderTest, GroundAndPetsKeepThePlayRules) {
    loadSheet("GameLayer/Item");
    const CCSize block = framePoints("item.png");
    EXPECT_FLOAT_EQ(block.height, rules().groundLine);
    EXPECT_GE(9 * block.width, rules().widestDesign);
    EXPECT_GT(block.width, rules().footBoxWidth);
    EXPECT_LT(block.width, rules().jumpTravel * 0.6f);

    for (int pet = 1; pet <= 2; ++pet) {
        SCOPED_TRACE(pet);
        const std::string prefix = "Pet_" + std::to_string(pet) + "/";
        loadSheet(("GameLayer/Pet_" + std::to_string(pet)).c_str());
        const CCSize standing = framePoints(prefix + "run_0.png");
        EXPECT_GT(standing.width, rules().footBoxRight);
        // The running cycle is read from run_1 on, until the first missing number.
        int cycle = 0;
        while (frame(prefix + "run_" + std::to_string(cycle + 1) + ".png")) {
            const CCSize size = framePoints(prefix + "run_" + std::to_string(cycle + 1) + ".png");
            EXPECT_FLOAT_EQ(size.width, standing.width);
            EXPECT_FLOAT_EQ(size.height, standing.height);
            ++cycle;
        }
        EXPECT_GE(cycle, 4);
        EXPECT_LE(cycle, 8);
        const CCSize jumping = framePoints(prefix + "jump.png");
        EXPECT_FLOAT_EQ(jumping.width, standing.width);
        EXPECT_FLOAT_EQ(jumping.height, standing.height);
    }
}

// Where a frame's drawn pixels land, in points: the sprite at `position` with `anchor` and
// `scale` (the sheet keeps the trimmed rectangle and its offset from the frame's centre).
CCRect inkBox(CCSpriteFrame* f, float pixelsPerPoint, CCPoint position, CCPoint anchor, float scale) {
    const CCSize original = f->getOriginalSizeInPixels();
    const CCSize trimmed = f->getRectInPixels().size;
    const CCPoint offset = f->getOffsetInPixels();
    const float left = original.width / 2 + offset.x - trimmed.width / 2;
    const float bottom = original.height / 2 + offset.y - trimmed.height / 2;
    const float x = position.x + scale * (left - anchor.x * original.width) / pixelsPerPoint;
    const float y = position.y + scale * (bottom - anchor.y * original.height) / pixelsPerPoint;
    return CCRect(x, y, scale * trimmed.width / pixelsPerPoint, scale * trimmed.height / pixelsPerPoint);
}

// Frames the screens lay over each other keep their drawn pixels apart where they are placed:
// the pulsing ready prompt (0.8 to 1.05, centred) stays above both standing pets and under
// the top banner; the new-record badge over the game-over panel's corner stays clear of the
// box of times under it.
TEST_P(ArtFolderTest, OverlaidFramesKeepTheirPixelsApart) {
    const Folder& folder = GetParam();
    const float scale = folder.scale;
    const float w = folder.designWidth, h = folder.designHeight;
    const float banner = folder.tablet ? 90 : 50;
    loadSheet("GameLayer/GameLayer");
    loadSheet("GameLayer/Pet_1");
    loadSheet("GameLayer/Pet_2");
    for (const char* ready : {"GameLayer/ready-en.png", "GameLayer/ready-zh.png"}) {
        SCOPED_TRACE(ready);
        ASSERT_NE(frame(ready), nullptr);
        for (float pulse : {0.8f, 1.05f}) {
            const CCRect prompt = inkBox(frame(ready), scale, ccp(w / 2, h / 2), ccp(0.5f, 0.5f), pulse);
            EXPECT_LE(prompt.getMaxY(), h - banner) << pulse;
            for (int pet = 1; pet <= 2; ++pet) {
                const std::string name = "Pet_" + std::to_string(pet) + "/run_0.png";
                ASSERT_NE(frame(name), nullptr);
                const CCRect body = inkBox(
                    frame(name), scale, ccp((pet == 1 ? 0.1f : 0.3f) * w, rules().groundLine), ccp(0, 0), 1);
                EXPECT_FALSE(prompt.intersectsRect(body))
                    << "pulse " << pulse << ": the prompt's pixels reach down to " << prompt.getMinY()
                    << ", pet " << pet << "'s up to " << body.getMaxY();
            }
        }
    }

    CCTexture2D* panel = CCTextureCache::sharedTextureCache()->addImage("Common/AlertBg_1.pvr.ccz");
    ASSERT_NE(panel, nullptr);
    const float panelWidth = points(panel->getPixelsWide());
    const float k = folder.tablet ? 0.5f : 0.24f;  // the panel's base values, in points
    const CCRect box = inkBox(frame("GameLayer/recordBg.png"), scale,
                              ccp(panelWidth / 2, folder.tablet ? 88 : 42.24f), ccp(0.5f, 0), 1);
    const CCRect badge =
        inkBox(frame("GameLayer/bestRecordBg.png"), scale, ccp(-60 * k, 522 * k), ccp(0, 0.5f), 1);
    EXPECT_FALSE(box.intersectsRect(badge))
        << "the badge's pixels reach down to " << badge.getMinY() << ", the box's up to " << box.getMaxY();
}

// Each launch image the splash screen may ask for resolves in this folder and has its size.
TEST_P(ArtFolderTest, LaunchImagesLoadAtTheirSizes) {
    for (const LaunchImage& image : kLaunchImages) {
        SCOPED_TRACE(image.name);
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(image.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), static_cast<unsigned>(image.width));
        EXPECT_EQ(texture->getPixelsHigh(), static_cast<unsigned>(image.height));
    }
}

// The two pets are told apart at a glance: the mean colour of their drawn pixels differs
// clearly (orange and teal).
TEST_P(ArtFolderTest, ThePetsHaveClearlyDifferentColours) {
    float mean[2][3] = {};
    for (int pet = 1; pet <= 2; ++pet) {
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(
            ("GameLayer/Pet_" + std::to_string(pet) + ".pvr.ccz").c_str());
        ASSERT_NE(texture, nullptr);
        // Read the texture back through a framebuffer it is attached to.
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        const int w = static_cast<int>(texture->getPixelsWide());
        const int h = static_cast<int>(texture->getPixelsHigh());
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        double sum[3] = {};
        double weight = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i + 3] < 250) continue;  // opaque body pixels only
            for (int c = 0; c < 3; ++c) sum[c] += pixels[i + c];
            weight += 1;
        }
        ASSERT_GT(weight, 1000);
        for (int c = 0; c < 3; ++c) mean[pet - 1][c] = static_cast<float>(sum[c] / weight);
    }
    const float distance =
        std::sqrt(std::pow(mean[0][0] - mean[1][0], 2) + std::pow(mean[0][1] - mean[1][1], 2) +
                  std::pow(mean[0][2] - mean[1][2], 2));
    EXPECT_GT(distance, 100) << "pet 1 (" << mean[0][0] << ", " << mean[0][1] << ", " << mean[0][2]
                             << ") pet 2 (" << mean[1][0] << ", " << mean[1][1] << ", " << mean[1][2] << ")";
}

INSTANTIATE_TEST_SUITE_P(Folders, ArtFolderTest, ::testing::ValuesIn(kFolders), folderName);

// --- Sounds --------------------------------------------------------------------------------

class ArtSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCPoolManager::sharedPoolManager()->push();
        CCFileUtils::purgeFileUtils();
        CCFileUtilsLinux::setResourceRoot(kResources);
        CCFileUtils::sharedFileUtils()->setSearchPaths({"640x960", "Sound", "Font"});
    }
    void TearDown() override {
        CCFileUtils::purgeFileUtils();
        CCFileUtilsLinux::setResourceRoot("");
        CCPoolManager::sharedPoolManager()->pop();
    }
    static std::string path(const char* name) {
        return CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
    }
};

// The effects are short 16-bit PCM that start and end in silence, so they never click.
TEST_F(ArtSoundTest, EffectsAreShortPcmThatStartAndEndQuietly) {
    for (const char* name : {"button_tap.wav", "jump.wav", "break_record.wav"}) {
        SCOPED_TRACE(name);
        const std::string full = path(name);
        ASSERT_EQ(full.rfind(kResources, 0), 0u) << full;
        int size = 0, format = 0, frequency = 0;
        void* data = audio::CDGetOpenALAudioData(full.c_str(), &size, &format, &frequency);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(format, audio::CD_FORMAT_MONO16);
        const int frames = size / 2;
        const double seconds = static_cast<double>(frames) / frequency;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 1.5);
        const int16_t* samples = static_cast<const int16_t*>(data);
        int peak = 0;
        for (int i = 0; i < frames; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        EXPECT_GT(peak, 8000) << "too quiet";
        for (int i = 0; i < 4; ++i) {
            EXPECT_LT(std::abs(samples[i]), 600) << "start " << i;
            EXPECT_LT(std::abs(samples[frames - 1 - i]), 600) << "end " << i;
        }
        std::free(data);
    }
}

// The lobby music decodes (gapless, the encoder's delay and padding removed) to a whole
// number of beats of 20 to 40 s, and its end runs into its start without a gap or a jump.
TEST_F(ArtSoundTest, MusicLoopsWithoutAGapOrClick) {
    std::unique_ptr<audio::CDStreamDecoder> decoder = audio::CDStreamDecoder::open(path("lobby.mp3").c_str());
    ASSERT_NE(decoder, nullptr);
    ASSERT_EQ(decoder->channels(), 1);
    const int rate = decoder->sampleRate();
    std::vector<int16_t> samples;
    std::vector<int16_t> chunk(4096);
    for (int64_t got; (got = decoder->read(chunk.data(), static_cast<int64_t>(chunk.size()))) > 0;)
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + got);
    const double seconds = static_cast<double>(samples.size()) / rate;
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 40.0);
    // Half a second is one beat: any delay or padding left in would break the count.
    EXPECT_EQ(samples.size() % static_cast<size_t>(rate / 2), 0u) << samples.size() << " frames";

    // Sound on both sides of the loop point: no silent gap.
    const size_t edge = static_cast<size_t>(rate / 200);  // 5 ms
    auto peak = [&](size_t from, size_t count) {
        int p = 0;
        for (size_t i = from; i < from + count; ++i) p = std::max(p, std::abs(static_cast<int>(samples[i])));
        return p;
    };
    EXPECT_GT(peak(0, edge), 30);
    EXPECT_GT(peak(samples.size() - edge, edge), 30);
    // The step from the last sample to the first is no larger than steps inside the music.
    int largestStep = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    EXPECT_LE(std::abs(samples.front() - samples.back()), std::max(200, largestStep / 4));
}

// --- Font ----------------------------------------------------------------------------------

// The one font name the game asks for, "Arial", has no file in "Font": fontconfig's sans
// serif face stands in, and characters it lacks come from a face that has them. So every
// character of the test screen's Chinese texts is drawn as its own glyph, none as the box of a
// missing one (which would look the same for all of them).
TEST_F(ArtSoundTest, ArialResolvesThroughFontconfigWithEveryChineseGlyph) {
    CCFileUtils::sharedFileUtils()->setSearchPaths({"640x960", "Sound", "Font"});
    auto render = [](const std::string& text) {
        CCImage image;
        EXPECT_TRUE(image.initWithString(text.c_str(), 0, 0, CCImage::kAlignCenter, "Arial", 24)) << text;
        return std::string(reinterpret_cast<const char*>(image.getData()),
                           static_cast<size_t>(image.getDataLen()));
    };
    const std::string missing = render("\xEE\x80\x80");  // U+E000, a private character no font draws
    const char* characters[] = {"请", "选", "择", "测", "试", "语", "言", "和", "分", "辨", "率",
                                "英", "文", "中", "动", "匹", "配", "进", "入", "游", "戏"};
    std::vector<std::string> glyphs;
    for (const char* c : characters) {
        SCOPED_TRACE(c);
        const std::string glyph = render(c);
        EXPECT_NE(glyph.find_first_not_of('\0'), std::string::npos) << "nothing drawn";
        EXPECT_NE(glyph, missing);
        for (const std::string& other : glyphs) EXPECT_NE(glyph, other);
        glyphs.push_back(glyph);
    }
}

// --- Generator -----------------------------------------------------------------------------

// Runs a program with its standard error in a file; the exit status, -1 when it did not run.
int runProgramErrorsTo(const std::vector<std::string>& args, const std::string& errors) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Running the generators again gives byte-identical files: no dates, no machine names, no
// random dither (a sample of jobs: a launch image, a cut background, text and digits, the
// sounds). Each job is compared as soon as it has run. The first job always runs whole; the
// others only within a minute and a half, cheapest first, so a busy machine checks fewer.
TEST(ArtGenerator, ASecondRunGivesTheSameBytes) {
    lftest::TempFolder temp("lf_art");
    const std::string out = temp.path().substr(0, temp.path().size() - 1);
    const std::vector<std::string> common = {
        "--resources",  out,          "--work",         out + "/work", "--sheetpacker",
        LF_SHEETPACKER, "--settings", LF_SETTINGS_PLIST};
    auto artgen = [&](std::vector<std::string> job) {
        job.insert(job.begin(), {LF_PYTHON3, LF_ARTGEN});
        job.insert(job.end(), common.begin(), common.end());
        return job;
    };
    const struct {
        std::vector<std::string> command;
        std::vector<std::string> files;
    } jobs[] = {
        {artgen({"image", "Default@2x.png"}), {"640x960/Default@2x.png", "1536x2048/Default@2x.png"}},
        {artgen({"sheet", "640x1136", "MainMenuLayer/MainMenuLayerBg"}),
         {"640x1136/MainMenuLayer/MainMenuLayerBg.plist", "640x1136/MainMenuLayer/MainMenuLayerBg.pvr.ccz"}},
        {artgen({"sheet", "1536x2048", "GameLayer/Pet_2"}), {"1536x2048/GameLayer/Pet_2.pvr.ccz"}},
        {artgen({"sheet", "640x960", "GameLayer/GameLayer"}),
         {"640x960/GameLayer/GameLayer.plist", "640x960/GameLayer/GameLayer.pvr.ccz"}},
        {{LF_PYTHON3, LF_SOUNDGEN, "--output", out + "/Sound", "--work", out + "/sound_work"},
         {"Sound/button_tap.wav", "Sound/jump.wav", "Sound/break_record.wav", "Sound/lobby.mp3"}},
    };
    lftest::RepeatBudget budget("the generator jobs", static_cast<int>(std::size(jobs)), 90);
    for (const auto& job : jobs) {
        if (!budget.startAnother()) break;
        const std::string name = job.command[2] + " " + job.command[3];
        SCOPED_TRACE(name);
        const std::string log = out + "/job.log";
        lftest::ChildProgram generator;
        ASSERT_TRUE(generator.start(job.command, {}, log, log));
        const int status = generator.wait(budget.started() == 1 ? 1e9 : budget.secondsLeft());
        if (status == lftest::ChildProgram::kTimedOut) {
            budget.cutShort();
            std::printf("%s: stopped at the time bound\n", name.c_str());
            break;
        }
        ASSERT_EQ(status, 0) << readAll(log);
        for (const std::string& file : job.files) {
            SCOPED_TRACE(file);
            const std::string built = readAll(kResources + "/" + file);
            ASSERT_FALSE(built.empty());
            EXPECT_TRUE(built == readAll(out + "/" + file)) << "the bytes differ";
        }
    }
    budget.print();
}

// The build checks the frames the game asks for against the sheets it has just made: the
// built art passes; an animation declared one frame too long or too short, a frame name in
// the code that no sheet has, and an animation prefix the manifest does not declare fail,
// each named.
TEST(ArtGenerator, TheFrameCheckRefusesWhatTheSheetsLack) {
    lftest::TempFolder temp("lf_art_frames");
    const std::string dir = temp.path();
    const std::string manifest = readAll(std::string(LF_SOURCE_DIR) + "/art/manifest.txt");
    ASSERT_NE(manifest.find("animation Pet_1/run_ 6\n"), std::string::npos);
    const std::string code = dir + "code";
    ASSERT_EQ(mkdir(code.c_str(), 0755), 0);

    struct Case {
        const char* what;
        std::string manifest;
        std::string code;  // one more source file of the game, or none
        const char* named;
    };
    const auto replaced = [&manifest](const std::string& from, const std::string& to) {
        std::string text = manifest;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const Case cases[] = {
        {"the built art", manifest, "", ""},
        {"one frame too many", replaced("animation Pet_1/run_ 6", "animation Pet_1/run_ 7"), "",
         "no frame Pet_1/run_7.png in the sheets of 640x960"},
        {"one frame too few", replaced("animation Pet_2/run_ 6", "animation Pet_2/run_ 5"), "",
         "Pet_2/run_6.png in the sheets of 640x960 would make it 6 frames, not 5"},
        {"a missing frame", manifest, "const char* f = \"GameLayer/Pet_%d/wave.png\";\n",
         "no frame \"GameLayer/Pet_%d/wave.png\" in the sheets of 640x960"},
        {"an undeclared animation", manifest, "const char* p = \"Pet_%d/wave_\";\n",
         "the animation \"Pet_%d/wave_\" is not declared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir + "manifest.txt") << c.manifest;
        std::ofstream(code + "/extra.cpp") << c.code;
        const std::string errors = dir + "errors.txt";
        const int status =
            runProgramErrorsTo({LF_PYTHON3, LF_ARTGEN, "check-frames", "--resources", kResources,
                                "--manifest", dir + "manifest.txt", "--code",
                                std::string(LF_SOURCE_DIR) + "/Classes/CocoClasses", "--code", code},
                               errors);
        const std::string said = readAll(errors);
        if (*c.named == '\0') {
            EXPECT_EQ(status, 0) << said;
        } else {
            EXPECT_NE(status, 0);
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
        }
    }
}

}  // namespace
