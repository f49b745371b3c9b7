// Text rendered with FreeType and fontconfig, checked by where the ink lands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCImageCodecs.h"
#include "engine/platform/linux/CCTextRenderer.h"
#include "engine/platform/resource_test_util.h"

using engine::CCImage;
using engine::text_render::computeTextBox;
using engine::text_render::TextBox;

namespace {

// Bounds of the inked pixels, with both ends included. Without ink the minimums stay at INT_MAX
// and the maximums at -1, so the bounds and centres mean something only when any() is true.
struct Ink {
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    long count = 0;
    bool any() const { return count > 0; }
    double centreX() const { return (minX + maxX) / 2.0; }
    double centreY() const { return (minY + maxY) / 2.0; }
};

// Scans the alpha byte, the last of four per pixel, and widens the bounds for each pixel at or
// above the threshold. The default of 40 skips faint antialiased edges; pass 1 to count every
// pixel that was touched at all.
Ink inkOf(CCImage& image, int threshold = 40) {
    Ink ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            if (image.getData()[(static_cast<size_t>(y) * image.getWidth() + x) * 4 + 3] < threshold)
                continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ++ink.count;
        }
    return ink;
}

// The inked part of the picture, as alpha values, for comparing renderings.
std::vector<int> inkCrop(CCImage& image) {
    // Cropping to the ink makes the result independent of where the text sits on its canvas. The
    // threshold of 1 keeps the faintest edge pixels in the comparison.
    const Ink ink = inkOf(image, 1);
    std::vector<int> crop;
    for (int y = ink.minY; y <= ink.maxY; ++y)
        for (int x = ink.minX; x <= ink.maxX; ++x)
            crop.push_back(image.getData()[(static_cast<size_t>(y) * image.getWidth() + x) * 4 + 3]);
    // The column span keeps shapes apart that hold the same values in rows of another length, such
    // as 2 x 6 and 3 x 4. A blank picture skips the loops and yields this one entry, so two blank
    // pictures compare equal.
    crop.push_back(ink.maxX - ink.minX);
    return crop;
}

// Shorthand for plain text: colour, shadow and outline keep the defaults of
// initWithStringShadowStroke. A width or height of 0 means no limit on that side.
bool render(CCImage& image, const char* text, int width, int height, CCImage::ETextAlign align, int size = 20,
            const char* font = "DejaVu Sans") {
    return image.initWithStringShadowStroke(text, width, height, align, font, size);
}

}  // namespace

// The arguments are the text size, the box size, the alignment, then the shadow switch with its x
// and y offsets, and the outline switch with its width. The function is pure arithmetic, so no
// font is needed here.
TEST(TextBoxTest, CanvasArithmetic) {
    // Centred 20-pixel text in a 100 x 50 box starts 15 pixels down.
    TextBox centred = computeTextBox(60, 20, 100, 50, CCImage::kAlignCenter, false, 0, 0, false, 0);
    EXPECT_EQ(centred.startY, 15);
    EXPECT_EQ(centred.canvasWidth, 100);
    EXPECT_EQ(centred.canvasHeight, 50);
    EXPECT_EQ(computeTextBox(60, 20, 100, 50, CCImage::kAlignTop, false, 0, 0, false, 0).startY, 0);
    EXPECT_EQ(computeTextBox(60, 20, 100, 50, CCImage::kAlignBottom, false, 0, 0, false, 0).startY, 30);
    // No limit: the canvas is the text.
    TextBox free = computeTextBox(60, 20, 0, 0, CCImage::kAlignCenter, false, 0, 0, false, 0);
    EXPECT_EQ(free.canvasWidth, 60);
    EXPECT_EQ(free.canvasHeight, 20);
    EXPECT_EQ(free.startY, 0);
    // An outline of 2.5 adds 3 both ways.
    TextBox outlined = computeTextBox(60, 20, 0, 0, CCImage::kAlignCenter, false, 0, 0, true, 2.5f);
    EXPECT_EQ(outlined.canvasWidth, 63);
    EXPECT_EQ(outlined.canvasHeight, 23);
    // A shadow of (-2.7, 3) adds 2 and 3, and the text moves right by 2 and down by 3.
    TextBox shadowed = computeTextBox(60, 20, 0, 0, CCImage::kAlignCenter, true, -2.7f, 3, false, 0);
    // The canvas grows by the whole part of each offset, 60 + 2 and 20 + 3, while the text
    // rectangle keeps its own size. A positive y offset points the shadow up, which is why the
    // text has to move down to make room.
    EXPECT_EQ(shadowed.canvasWidth, 62);
    EXPECT_EQ(shadowed.canvasHeight, 23);
    EXPECT_EQ(shadowed.rectX, 2);
    EXPECT_EQ(shadowed.rectTop, 3);
    EXPECT_EQ(shadowed.rectWidth, 60);
    EXPECT_EQ(shadowed.rectHeight, 20);
    // A shadow down and right keeps the text at the top left.
    TextBox downRight = computeTextBox(60, 20, 0, 0, CCImage::kAlignCenter, true, 4, -4, false, 0);
    EXPECT_EQ(downRight.rectX, 0);
    EXPECT_EQ(downRight.rectTop, 0);
}

TEST(TextRenderTest, LinesStackAndTheWidestLineSetsTheWidth) {
    CCImage both, wide, narrow;
    ASSERT_TRUE(render(both, "A\nBB", 0, 0, CCImage::kAlignLeft));
    ASSERT_TRUE(render(wide, "BB", 0, 0, CCImage::kAlignLeft));
    ASSERT_TRUE(render(narrow, "A", 0, 0, CCImage::kAlignLeft));
    EXPECT_EQ(both.getWidth(), wide.getWidth());
    EXPECT_GT(wide.getWidth(), narrow.getWidth());
    // Heights come from the line height and not from the ink, so two lines are exactly twice one
    // line even though the letters differ.
    EXPECT_EQ(both.getHeight(), 2 * wide.getHeight());
    EXPECT_TRUE(both.isPremultipliedAlpha());
    EXPECT_EQ(both.getBitsPerComponent(), 8);
    // Windows line ends draw the same as plain ones.
    CCImage crlf;
    ASSERT_TRUE(render(crlf, "A\r\nBB", 0, 0, CCImage::kAlignLeft));
    // A carriage return that was drawn as a glyph would add ink or shift the letters and break
    // this match.
    EXPECT_EQ(inkCrop(crlf), inkCrop(both));
    // The second line's ink lies in the lower half.
    EXPECT_GT(inkOf(both).maxY, both.getHeight() / 2);
    // Together with the check above, this shows ink in both halves, so the lines do not land on
    // top of each other.
    EXPECT_LT(inkOf(both).minY, both.getHeight() / 2);
}

TEST(TextRenderTest, WrapsWithinTheBoxAndKeepsInkInside) {
    CCImage single, wrapped;
    const char* text = "a few words that wrap";
    ASSERT_TRUE(render(single, text, 0, 0, CCImage::kAlignLeft));
    // The width of 90 limits the lines, while the height of 0 lets the canvas grow with their
    // number. The canvas takes the full 90 pixels even when the longest line is narrower.
    ASSERT_TRUE(render(wrapped, text, 90, 0, CCImage::kAlignLeft));
    EXPECT_EQ(wrapped.getWidth(), 90);
    EXPECT_GE(wrapped.getHeight(), 3 * single.getHeight());
    const Ink ink = inkOf(wrapped);
    ASSERT_TRUE(ink.any());
    EXPECT_LT(ink.maxX, 90);
    // Text without spaces (Chinese) wraps between characters.
    CCImage chinese;
    ASSERT_TRUE(render(chinese, "你好世界你好世界", 50, 0, CCImage::kAlignLeft));
    EXPECT_EQ(chinese.getWidth(), 50);
    // The line height measured above belongs to the Latin text, so the Chinese lines get three
    // pixels of slack in total.
    EXPECT_GE(chinese.getHeight(), 3 * single.getHeight() - 3);
}

TEST(TextRenderTest, AlignmentMovesTheInk) {
    CCImage left, centre, right, top, bottom;
    ASSERT_TRUE(render(left, "Hi", 200, 100, CCImage::kAlignLeft));
    ASSERT_TRUE(render(centre, "Hi", 200, 100, CCImage::kAlignCenter));
    ASSERT_TRUE(render(right, "Hi", 200, 100, CCImage::kAlignRight));
    ASSERT_TRUE(render(top, "Hi", 200, 100, CCImage::kAlignTop));
    ASSERT_TRUE(render(bottom, "Hi", 200, 100, CCImage::kAlignBottom));
    // A box given on both sides fixes the canvas size, and alignment moves just the ink within it.
    for (CCImage* image : {&left, &centre, &right, &top, &bottom}) {
        EXPECT_EQ(image->getWidth(), 200);
        EXPECT_EQ(image->getHeight(), 100);
    }
    EXPECT_LT(inkOf(left).minX, 10);
    EXPECT_GT(inkOf(right).maxX, 190);
    EXPECT_NEAR(inkOf(centre).centreX(), 100, 4);
    // Centring works on the line height, and "Hi" has no descender to balance its ink within the
    // line. The vertical tolerance is therefore wider than the horizontal one.
    EXPECT_NEAR(inkOf(centre).centreY(), 50, 8);
    EXPECT_LT(inkOf(top).maxY, 40);
    EXPECT_GT(inkOf(bottom).minY, 60);
}

TEST(TextRenderTest, ColourOutlineAndShadow) {
    CCImage red;
    ASSERT_TRUE(red.initWithStringShadowStroke("W", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 30, 1, 0, 0));
    long solid = 0;
    for (int i = 0; i < red.getWidth() * red.getHeight(); ++i) {
        const unsigned char* p = red.getData() + i * 4;
        EXPECT_LE(p[0], p[3]);  // premultiplied
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
        // Fully covered pixels must carry the full text colour. The count shows that the loop met
        // enough of them for this check to mean something.
        if (p[3] == 255) {
            EXPECT_EQ(p[0], 255);
            ++solid;
        }
    }
    EXPECT_GT(solid, 20);

    CCImage plain, outlined;
    ASSERT_TRUE(plain.initWithStringShadowStroke("W", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 30));
    ASSERT_TRUE(outlined.initWithStringShadowStroke("W", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 30, 1, 1,
                                                    1, false, 0, 0, 0, 0, true, 0, 0, 1, 2.5f));
    // The outline width of 2.5 is rounded up to 3 and added once to each dimension, not once per
    // side.
    EXPECT_EQ(outlined.getWidth(), plain.getWidth() + 3);
    EXPECT_EQ(outlined.getHeight(), plain.getHeight() + 3);
    long blue = 0;
    for (int i = 0; i < outlined.getWidth() * outlined.getHeight(); ++i) {
        const unsigned char* p = outlined.getData() + i * 4;
        // The fill is white and the outline blue, so both have high blue; low red is what tells
        // the outline from the fill.
        if (p[3] > 200 && p[2] > 200 && p[0] < 40) ++blue;
    }
    EXPECT_GT(blue, 20);
    EXPECT_GT(inkOf(outlined).count, inkOf(plain).count);

    // A shadow down and right: dark ink beyond the text's own right and bottom edges.
    CCImage shadowed;
    // The blur is 0, so the shadow is an exact copy of the text shape moved by (4, -4), and the
    // edges can be compared to the pixel.
    ASSERT_TRUE(shadowed.initWithStringShadowStroke("W", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 30, 1, 1,
                                                    1, true, 4, -4, 1, 0));
    EXPECT_EQ(shadowed.getWidth(), plain.getWidth() + 4);
    EXPECT_EQ(shadowed.getHeight(), plain.getHeight() + 4);
    // The shadow has about a third of the text's alpha, so an edge pixel of 100 casts one of about
    // 33. The default threshold of 40 would lose it and move the measured edge.
    const Ink text = inkOf(plain, 1);
    const Ink all = inkOf(shadowed, 1);
    EXPECT_EQ(all.maxX, text.maxX + 4);
    EXPECT_EQ(all.maxY, text.maxY + 4);
    // Shadow-only pixels are black at a third of full opacity.
    long shadowOnly = 0;
    for (int i = 0; i < shadowed.getWidth() * shadowed.getHeight(); ++i) {
        const unsigned char* p = shadowed.getData() + i * 4;
        // The text is white, so a pixel it touches has red above 0. Alpha with no red therefore
        // comes from the shadow alone, whose limit is 255 / 3 = 85 plus one for rounding.
        if (p[3] == 0 || p[0] != 0) continue;
        ++shadowOnly;
        EXPECT_LE(p[3], 86);
    }
    EXPECT_GT(shadowOnly, 20);
}

TEST(TextRenderTest, FontLookupFallsBackAndCoversChinese) {
    // These lookups need the DejaVu fonts and WenQuanYi Micro Hei installed on the machine. An
    // unknown name falls back to DejaVu Sans, and a folder and extension are stripped before the
    // name is looked up.
    const std::string sans = engine::text_render::resolveFontFile("No Such Font");
    EXPECT_NE(sans.find("DejaVuSans"), std::string::npos) << sans;
    EXPECT_NE(engine::text_render::resolveFontFile("fonts/DejaVu Serif.ttf").find("DejaVuSerif"),
              std::string::npos);
    EXPECT_NE(engine::text_render::resolveFontFile("WenQuanYi Micro Hei").find("wqy"), std::string::npos);

    // Chinese in a Latin font comes from the CJK font, glyph for glyph.
    CCImage fallback, direct;
    ASSERT_TRUE(render(fallback, "你好", 0, 0, CCImage::kAlignLeft, 24, "No Such Font"));
    ASSERT_TRUE(render(direct, "你好", 0, 0, CCImage::kAlignLeft, 24, "WenQuanYi Micro Hei"));
    // Guards the comparison below, because two blank pictures would also be equal.
    EXPECT_GT(inkOf(fallback).count, 100);
    EXPECT_EQ(inkCrop(fallback), inkCrop(direct));
}

// fontconfig's weight of a font file (80 regular, 200 bold), read by its own tool.
int fontconfigWeight(const std::string& file) {
    // The single quotes keep a path with spaces in one piece, so the path itself must not contain
    // a single quote.
    const std::string command = "fc-query -f '%{weight}' '" + file + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char text[32] = {};
    // Reading one byte less than the zeroed buffer holds leaves a terminator for atoi. A command
    // that prints nothing yields -1, which matches none of the expected weights.
    const size_t read = std::fread(text, 1, sizeof text - 1, pipe);
    pclose(pipe);
    return read > 0 ? std::atoi(text) : -1;
}

// A name asking for the bold face gets one, whether its family is installed or not; the
// same names without the weight stay regular.
TEST(TextRenderTest, ABoldNameGivesABoldFace) {
    struct Case {
        const char* name;
        int weight;
    };
    // Covers the weight written after a hyphen, after a space and as "BoldMT", for families that
    // may or may not be installed. The names without a weight guard against bold being chosen for
    // everything.
    const Case cases[] = {
        {"Helvetica-Bold", 200}, {"Arial Bold", 200}, {"Arial-BoldMT", 200}, {"DejaVu Sans-Bold", 200},
        {"Helvetica", 80},       {"DejaVu Sans", 80}, {"No Such Font", 80},
    };
    for (const Case& c : cases) {
        const std::string file = engine::text_render::resolveFontFile(c.name);
        EXPECT_EQ(fontconfigWeight(file), c.weight) << c.name << ": " << file;
    }
    // Drawn heavier: more ink for the same words.
    CCImage bold, regular;
    ASSERT_TRUE(render(bold, "Featured game", 0, 0, CCImage::kAlignLeft, 24, "Helvetica-Bold"));
    ASSERT_TRUE(render(regular, "Featured game", 0, 0, CCImage::kAlignLeft, 24, "Helvetica"));
    // Bold must have more than a tenth extra ink: for 1000 regular pixels, over 1100. A bare
    // greater-than could pass on antialiasing differences alone.
    EXPECT_GT(inkOf(bold).count, inkOf(regular).count * 11 / 10);
    // Chinese has no bold face here: its glyphs are made heavier instead.
    CCImage boldChinese, regularChinese;
    // The glyphs come from the fallback font, so the weight asked for in the name has to carry
    // over to it.
    ASSERT_TRUE(render(boldChinese, "精品推荐", 0, 0, CCImage::kAlignLeft, 24, "Helvetica-Bold"));
    ASSERT_TRUE(render(regularChinese, "精品推荐", 0, 0, CCImage::kAlignLeft, 24, "Helvetica"));
    EXPECT_GT(inkOf(boldChinese).count, inkOf(regularChinese).count * 11 / 10);
}

TEST(TextRenderTest, GameFontFolderIsSearchedFirst) {
    resource_test::TempFolder resources;
    mkdir((resources / "Font").c_str(), 0700);
    // The path operator binds tighter than +, so the closing quote is passed as part of the file
    // name and ends up after the full path. The copy still carries the family name DejaVu Serif
    // inside, so "GameFont" can match by file name only.
    std::system(
        ("cp /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf '" + resources / "Font/GameFont.ttf'").c_str());
    // The resource root is static state shared by the tests in this program, so the old value is
    // kept here and put back at the end.
    const std::string previous = engine::CCFileUtilsLinux::getResourceRoot();
    engine::CCFileUtilsLinux::setResourceRoot(resources.path());
    engine::text_render::registerFontFolder(resources / "Font");

    // The bare name, a name with another folder and the real relative path must all lead to the
    // same file in the game's folder.
    EXPECT_EQ(engine::text_render::resolveFontFile("GameFont"), resources / "Font/GameFont.ttf");
    EXPECT_EQ(engine::text_render::resolveFontFile("fonts/GameFont.ttf"), resources / "Font/GameFont.ttf");
    EXPECT_EQ(engine::text_render::resolveFontFile("Font/GameFont.ttf"), resources / "Font/GameFont.ttf");
    CCImage game, serif;
    ASSERT_TRUE(render(game, "Rag", 0, 0, CCImage::kAlignLeft, 24, "GameFont"));
    ASSERT_TRUE(render(serif, "Rag", 0, 0, CCImage::kAlignLeft, 24, "DejaVu Serif"));
    // The file is a copy of DejaVu Serif, so equal ink shows that it was really loaded and not
    // replaced by the sans fallback.
    EXPECT_EQ(inkCrop(game), inkCrop(serif));
    engine::CCFileUtilsLinux::setResourceRoot(previous);
}

// A damaged font file is logged with FreeType's own words once, and the text falls back.
TEST(TextRenderTest, ADamagedFontSaysWhyAndTheTextFallsBack) {
    resource_test::TempFolder resources;
    mkdir((resources / "Font").c_str(), 0700);
    // Two hundred equal bytes hold no font header, so FreeType rejects the file when it is opened.
    // The name still resolves to it, which puts the failure in the loading step.
    resource_test::writeFile(resources / "Font/Broken.ttf", std::vector<unsigned char>(200, 'x'));
    const std::string previous = engine::CCFileUtilsLinux::getResourceRoot();
    engine::CCFileUtilsLinux::setResourceRoot(resources.path());
    engine::text_render::registerFontFolder(resources / "Font");

    CCImage image;
    testing::internal::CaptureStdout();
    // The result is stored and checked after the capture ends. An assertion that returned from
    // here would leave standard output captured.
    const bool rendered = render(image, "Rag", 0, 0, CCImage::kAlignLeft, 24, "Broken");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rendered);
    EXPECT_NE(log.find("Engine: CCImage::initWithStringShadowStroke(): " + resources / "Font/Broken.ttf" +
                       ": FreeType: unknown file format\n"),
              std::string::npos)
        << log;
    // Ink on the canvas shows that a fallback font drew the text, and that success was not
    // reported for a blank picture.
    EXPECT_GT(inkOf(image).count, 50);
    engine::CCFileUtilsLinux::setResourceRoot(previous);
}

TEST(TextRenderTest, NullAndEmptyTextFail) {
    CCImage none, empty;
    EXPECT_FALSE(none.initWithStringShadowStroke(nullptr));
    // Without a box the canvas takes its size from the text, and empty text gives it none. With a
    // box, as below, the same text succeeds as a blank picture of the box size.
    EXPECT_FALSE(empty.initWithStringShadowStroke("", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 20));
    CCImage boxed;
    EXPECT_TRUE(boxed.initWithStringShadowStroke("", 40, 20, CCImage::kAlignCenter, "DejaVu Sans", 20));
    EXPECT_EQ(boxed.getWidth(), 40);
}

TEST(TextRenderTest, MalformedTextAndExtremeSizesFailOrRenderCleanly) {
    // Oversized canvases are refused, not allocated.
    CCImage huge, wide;
    // The first canvas is too large through its font size and the second through its box width, so
    // both routes to the limit are covered.
    EXPECT_FALSE(huge.initWithStringShadowStroke("x", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 100000));
    EXPECT_FALSE(wide.initWithStringShadowStroke("x", 100000, 10, CCImage::kAlignCenter, "DejaVu Sans", 12));
    // Boxes and effects that could only make an oversized canvas fail before any arithmetic
    // on them can overflow.
    struct Extreme {
        int width, height;
        bool shadow;
        float shadowX, shadowY, blur;
        bool outline;
        float outlineWidth;
    };
    // Every ordered comparison with NaN is false, so a test such as "width > limit" would let it
    // through. The size check has to be written so that NaN fails as well.
    const float nan = std::nanf("");
    // INT_MAX plus an outline of 2 or a shadow of 3 would overflow an int, and converting 1e30 or
    // NaN to int is undefined. The rows put such values in the box, the outline and both shadow
    // offsets, with both signs for x.
    for (const Extreme& e :
         {Extreme{INT_MAX, 10, false, 0, 0, 0, true, 2}, Extreme{10, INT_MAX, true, 0, -3, 0, false, 0},
          Extreme{0, 0, false, 0, 0, 0, true, 1e30f}, Extreme{0, 0, false, 0, 0, 0, true, nan},
          Extreme{0, 0, true, -1e30f, 0, 0, false, 0}, Extreme{0, 0, true, 0, nan, 0, false, 0},
          Extreme{0, 0, true, 1e30f, 1, 0, false, 0}}) {
        CCImage image;
        EXPECT_FALSE(image.initWithStringShadowStroke(
            "x", e.width, e.height, CCImage::kAlignCenter, "DejaVu Sans", 12, 1, 1, 1, e.shadow, e.shadowX,
            e.shadowY, 1, e.blur, e.outline, 0, 0, 0, e.outlineWidth))
            << e.width << "x" << e.height << " shadow " << e.shadowX << "," << e.shadowY << " blur " << e.blur
            << " outline " << e.outlineWidth;
    }
    // A blur wider than the canvas only spreads the shadow thinner.
    for (float blur : {nan, 1e30f, -5.0f}) {
        CCImage image;
        EXPECT_TRUE(image.initWithStringShadowStroke("x", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 12, 1,
                                                     1, 1, true, 2, -2, 1, blur))
            << "blur " << blur;
    }
    // No glyph fits in one pixel, so wrapping has to place a character on each line anyway to get
    // through the word.
    CCImage narrow;
    ASSERT_TRUE(
        narrow.initWithStringShadowStroke("unbreakable", 1, 0, CCImage::kAlignLeft, "DejaVu Sans", 12));
    EXPECT_GE(narrow.getHeight(), 20);  // one character a line
    // Random bytes, invalid UTF-8 included, with random boxes and effects.
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 24);
        // Gives bytes from 1 to 255. Zero is left out because it would end the C string early.
        for (int i = 0; i < length; ++i) text += static_cast<char>(1 + random() % 255);
        CCImage image;
        // Boxes range from -10 to 109 wide and -10 to 69 high, so negative limits occur too. The
        // casts to int come before the subtraction, which would otherwise wrap around in unsigned
        // arithmetic. The alignment is any byte value, including ones with no named constant.
        const bool ok = image.initWithStringShadowStroke(
            text.c_str(), static_cast<int>(random() % 120) - 10, static_cast<int>(random() % 80) - 10,
            static_cast<CCImage::ETextAlign>(random() % 256), "DejaVu Sans",
            1 + static_cast<int>(random() % 40), 1, 1, 1, random() % 2, static_cast<float>(random() % 9) - 4,
            static_cast<float>(random() % 9) - 4, 1, static_cast<float>(random() % 4), random() % 2, 0, 0, 0,
            static_cast<float>(random() % 5) / 2);
        // Both outcomes are accepted for random input. A reported success must come with a usable
        // canvas within the size limit.
        if (ok) {
            EXPECT_GT(image.getWidth(), 0);
            EXPECT_LE(image.getWidth(), CCImage::kMaxDimension);
        }
    }
}

// Shadow and outline keep the look of the reference pictures, within a rounding step or two.
TEST(TextRenderTest, ShadowAndOutlineMatchTheirReferencePictures) {
    namespace codecs = engine::image_codecs;
    struct Case {
        const char* name;
        float shadowX, shadowY, blur, outlineWidth;
    };
    // A small soft shadow, and one blurred wider than the canvas is high.
    for (const Case& c :
         {Case{"text_shadow_outline_soft", 3, -3, 6, 1}, Case{"text_shadow_outline_wide", -4, 5, 40, 1.5f}}) {
        SCOPED_TRACE(c.name);
        CCImage image;
        ASSERT_TRUE(image.initWithStringShadowStroke(
            "Lantern 42", 200, 50, CCImage::kAlignCenter, "DejaVu Sans", 32, 1, 0.8f, 0.2f, true, c.shadowX,
            c.shadowY, 1, c.blur, true, 0.5f, 0.1f, 0.05f, c.outlineWidth));
        const int width = image.getWidth(), height = image.getHeight();
        const unsigned char* got = image.getData();

        // On a mismatch the rendering is left beside the test binary (straight alpha) to look at.
        const auto keepRendering = [&] {
            // Works on a copy, since the rendering itself is still to be measured and must stay
            // premultiplied.
            std::vector<unsigned char> straight(got, got + static_cast<size_t>(width) * height * 4);
            for (size_t i = 0; i < straight.size(); i += 4) {
                const int a = straight[i + 3];
                // Undoes the premultiplication with rounding: red 64 at alpha 128 gives (64 x 255
                // + 64) / 128 = 128. Transparent pixels are skipped to avoid dividing by zero, and
                // the cap at 255 keeps the byte from wrapping.
                for (int k = 0; k < 3 && a > 0; ++k)
                    straight[i + k] =
                        static_cast<unsigned char>(std::min(255, (straight[i + k] * 255 + a / 2) / a));
            }
            unsigned char* png = nullptr;
            size_t length = 0;
            // On success the encoder hands over a buffer that the caller must release with free.
            if (codecs::encodePng(straight.data(), width, height, 4, &png, &length)) {
                resource_test::writeFile(std::string(LF_TEST_BINARY_DIR) + "/" + c.name + ".png", png,
                                         length);
                std::free(png);
            }
        };

        const std::vector<unsigned char> file =
            resource_test::readFile(resource_test::dataFolder() + c.name + ".png");
        codecs::DecodedImage reference;
        if (!codecs::decodePng(file.data(), file.size(), 4096, &reference)) {
            // Runs before FAIL, which returns from the test, so a missing reference still leaves a
            // picture to look at.
            keepRendering();
            FAIL() << "no reference picture: " << reference.error;
        }
        const bool sameSize = reference.width == width && reference.height == height;
        int worst = 0;
        long off = 0;
        // With different sizes the loop is skipped altogether, because the index would no longer
        // mean the same pixel in both pictures and could run past the reference.
        for (size_t i = 0; sameSize && i < static_cast<size_t>(width) * height * 4; ++i) {
            const int difference = std::abs(int(got[i]) - int(reference.pixels[i]));
            worst = std::max(worst, difference);
            // A difference of 1 counts as rounding and is not tallied, though it still enters the
            // worst value.
            if (difference > 1) ++off;
        }
        // Released before the assertions, which may return early. The width and height used in the
        // message are plain fields and stay valid.
        std::free(reference.pixels);
        if (!sameSize || worst > 2) keepRendering();
        ASSERT_TRUE(sameSize) << width << "x" << height << " against " << reference.width << "x"
                              << reference.height;
        EXPECT_LE(worst, 2);
        // This counts colour bytes, four per pixel, against one percent of the pixels: a 200 x 50
        // picture has 40000 bytes and may have 100 that differ by 2.
        EXPECT_LE(off, width * height / 100);
        // The picture has all three layers: solid fill, outline and a shadow-only halo.
        long fill = 0, outline = 0, halo = 0;
        for (int i = 0; i < width * height; ++i) {
            const unsigned char* p = got + i * 4;
            // The fill colour (1, 0.8, 0.2) has green at about 204, so the limit of 190 leaves a
            // margin.
            if (p[3] == 255 && p[0] == 255 && p[1] > 190) ++fill;
            // The outline colour (0.5, 0.1, 0.05) gives red near 128 and green near 26, well below
            // the fill in both.
            if (p[3] > 200 && p[0] < 200 && p[1] < 120) ++outline;
            // Black with alpha up to a third of 255 is shadow alone, since fill and outline both
            // add red.
            if (p[3] > 0 && p[3] <= 86 && p[0] == 0) ++halo;
        }
        EXPECT_GT(fill, 100);
        EXPECT_GT(outline, 100);
        EXPECT_GT(halo, 200);
    }
}
