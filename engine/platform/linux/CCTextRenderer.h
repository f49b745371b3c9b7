#pragma once

#include <string>

#include "engine/platform/linux/CCImageCodecs.h"

namespace engine {
namespace text_render {

// Placement of a text image: canvas size with the margins that room a shadow or an
// outline, and the rectangle the text is drawn in (top-down pixel rows).
struct TextBox {
    int canvasWidth = 0;
    int canvasHeight = 0;
    int marginX = 0;
    int marginY = 0;
    int startY = 0;  // vertical alignment offset inside the constraint
    int rectX = 0;
    int rectTop = 0;  // first pixel row of the text rectangle
    int rectWidth = 0;
    int rectHeight = 0;
};

// The arithmetic of the canvas: from the measured text size, the constraint (0 or less:
// no limit), the alignment byte and the effects.
TextBox computeTextBox(int textWidth, int textHeight, int constraintWidth, int constraintHeight, int align,
                       bool shadow, float shadowX, float shadowY, bool outline, float outlineWidth);

struct TextStyle {
    std::string fontName;  // file or family name; folders and extension are ignored for family lookup
    int fontSize = 0;
    int width = 0;   // constraint, 0 = none
    int height = 0;  // constraint, 0 = none
    int align = 0x33;
    float red = 1, green = 1, blue = 1;
    bool shadow = false;
    float shadowX = 0, shadowY = 0, shadowBlur = 0;
    bool outline = false;
    float outlineRed = 1, outlineGreen = 1, outlineBlue = 1, outlineWidth = 0;
};

// Renders UTF-8 text (lines split at "\n", words wrapped within the width) into
// premultiplied RGBA. Fails when no font can be found or the canvas would be empty or
// larger than maxDimension.
bool renderText(const char* utf8, const TextStyle& style, int maxDimension, image_codecs::DecodedImage* out);

// Makes the fonts of a folder available by file stem and by family name. The resources'
// "Font" folder is registered on first use.
void registerFontFolder(const std::string& folder);

// The font file a name resolves to ("" when even the fallback fails); for diagnostics.
std::string resolveFontFile(const std::string& fontName);

}  // namespace text_render
}  // namespace engine
