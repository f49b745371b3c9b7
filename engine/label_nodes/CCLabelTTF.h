#pragma once

#include <string>

#include "engine/CCProtocols.h"
#include "engine/ccTypes.h"
#include "engine/sprite_nodes/CCSprite.h"

namespace engine {

// A sprite whose texture is its whole text, rendered by the platform's font renderer and
// rendered again whenever the text or an effect changes.
class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    CCLabelTTF() = default;
    ~CCLabelTTF() override = default;

    static CCLabelTTF* create();
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize);
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize,
                              const CCSize& dimensions, CCTextAlignment hAlignment,
                              CCVerticalTextAlignment vAlignment = kCCVerticalTextAlignmentTop);
    static CCLabelTTF* createWithFontDefinition(const char* text, ccFontDefinition& textDefinition);

    // "Helvetica" at 12 points, left and top aligned, empty text.
    bool init() override;
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    // Centred and top aligned, as large as the text needs.
    bool initWithString(const char* text, const char* fontName, float fontSize);
    bool initWithStringAndTextDefinition(const char* text, ccFontDefinition& textDefinition);

    // Equal text renders nothing again.
    void setString(const char* label) override;
    const char* getString() override { return m_string.c_str(); }

    void enableShadow(const CCSize& shadowOffset, float shadowOpacity, float shadowBlur,
                      bool updateTexture = true);
    void disableShadow(bool updateTexture = true);
    void enableStroke(const ccColor3B& strokeColor, float strokeSize, bool updateTexture = true);
    void disableStroke(bool updateTexture = true);
    void setFontFillColor(const ccColor3B& tintColor, bool updateTexture = true);

    void setTextDefinition(ccFontDefinition* theDefinition);
    ccFontDefinition* getTextDefinition();  // a new definition the caller deletes

    CCTextAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setHorizontalAlignment(CCTextAlignment alignment);
    CCVerticalTextAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setVerticalAlignment(CCVerticalTextAlignment alignment);
    const CCSize& getDimensions() const { return m_tDimensions; }
    void setDimensions(const CCSize& dimensions);
    float getFontSize() const { return m_fFontSize; }
    void setFontSize(float fontSize);
    const char* getFontName() const { return m_pFontName.c_str(); }
    void setFontName(const char* fontName);

    // Renders the text into a new texture; true.
    bool updateTexture();
    // What the renderer gets; with adjustForResolution sizes are in pixels.
    ccFontDefinition _prepareTextDefinition(bool adjustForResolution = false);
    void _updateWithTextDefinition(ccFontDefinition& textDefinition, bool mustUpdateTexture = true);

    // Number of times the text was rendered.
    unsigned int getRenderCount() const { return m_uRenderCount; }

protected:
    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment = kCCTextAlignmentCenter;
    CCVerticalTextAlignment m_vAlignment = kCCVerticalTextAlignmentTop;
    std::string m_pFontName;
    float m_fFontSize = 0.f;
    std::string m_string;

    bool m_shadowEnabled = false;
    CCSize m_shadowOffset;
    float m_shadowOpacity = 0.f;
    float m_shadowBlur = 0.f;

    bool m_strokeEnabled = false;
    ccColor3B m_strokeColor = {0, 0, 0};
    float m_strokeSize = 0.f;

    ccColor3B m_textFillColor = {255, 255, 255};
    unsigned int m_uRenderCount = 0;
};

}  // namespace engine
