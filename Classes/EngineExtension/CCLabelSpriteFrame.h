#pragma once

#include <string>

#include "engine/CCProtocols.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"

namespace engine {

class CCSpriteFrame;

// A text label whose characters are sprite frames of one sheet: the character c is drawn with
// the frame "<prefix><suffix>c.png". Every character is a sprite child of this one batch
// node, so a label is one draw call; a child is tagged with its character's index (line
// breaks not counted) and reused for the next text, so rewriting a text of the same length
// makes no new sprites.
class CCLabelSpriteFrame : public CCSpriteBatchNode, public CCLabelProtocol, public CCRGBAProtocol {
public:
    CCLabelSpriteFrame();
    ~CCLabelSpriteFrame() override;

    static CCLabelSpriteFrame* create(const char* text, const char* framePrefix, const char* textureFile);
    static CCLabelSpriteFrame* create(const char* text, const char* framePrefix, const char* textureFile,
                                      const char* frameSuffix);
    bool initWithString(const char* text, const char* framePrefix, const char* textureFile,
                        const char* frameSuffix);

    // CCLabelProtocol
    void setString(const char* text) override;
    const char* getString() override { return labelText.c_str(); }

    // CCRGBAProtocol
    bool isOpacityModifyRGB() override { return opacityModifyRGB; }
    void setOpacityModifyRGB(bool value) override;
    GLubyte getOpacity() override { return realOpacity; }
    GLubyte getDisplayedOpacity() override { return displayedOpacity; }
    void setOpacity(GLubyte opacity) override;
    void updateDisplayedOpacity(GLubyte parentOpacity) override;
    // Always false, so that children never pull the label's values; the setters store the
    // flags setOpacity and setColor consult.
    bool isCascadeOpacityEnabled() override { return false; }
    void setCascadeOpacityEnabled(bool enabled) override { cascadeOpacityEnabled = enabled; }
    const ccColor3B& getColor() override { return realColor; }
    const ccColor3B& getDisplayedColor() override { return displayedColor; }
    void setColor(const ccColor3B& color) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    bool isCascadeColorEnabled() override { return false; }
    void setCascadeColorEnabled(bool enabled) override { cascadeColorEnabled = enabled; }

    // x: extra space after each character; y: extra space between lines.
    void setCharacterOffset(const CCPoint& offset);
    const CCPoint& getCharacterOffset() const { return characterOffset; }

    void createFontChars();

private:
    // The character's frame; found frames are kept (retained) so that rewriting a text every
    // frame asks the shared cache, and builds a frame name, once per character.
    CCSpriteFrame* frameForCharacter(unsigned char character);

    std::string labelText;
    std::string framePrefix;
    std::string frameSuffix;
    std::string frameName;  // reused buffer of the name being looked up
    CCPoint characterOffset;
    GLubyte displayedOpacity = 255;
    GLubyte realOpacity = 255;
    ccColor3B displayedColor = ccWHITE;
    ccColor3B realColor = ccWHITE;
    bool cascadeColorEnabled = false;
    bool cascadeOpacityEnabled = false;
    bool opacityModifyRGB = false;
    CCSpriteFrame* knownFrames[256];
};

}  // namespace engine
