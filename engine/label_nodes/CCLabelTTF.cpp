/*
 * Draws a text by rendering it into a texture and showing that texture as a sprite. Setters store
 * a value and, if it differs from the old one, lead to updateTexture, which packs the fields into
 * a font definition, renders a new texture and fits the sprite's rect to it. The fields are kept
 * in unscaled units; _prepareTextDefinition applies the content scale factor on the way to the
 * renderer. Methods with an update flag let several changes share one rendering.
 */
#include "engine/label_nodes/CCLabelTTF.h"

#include "engine/CCDirector.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

namespace {
// Common end of the factories: a label whose init failed is deleted and null returned, otherwise
// the caller gets an autoreleased label and must retain it to keep it.
template <typename T>
T* finish(T* label, bool ok) {
    if (!ok) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool sameColor(const ccColor3B& a, const ccColor3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
}  // namespace

CCLabelTTF* CCLabelTTF::create() {
    CCLabelTTF* label = new CCLabelTTF();
    return finish(label, label->init());
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize) {
    return create(text, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment,
                               CCVerticalTextAlignment vAlignment) {
    CCLabelTTF* label = new CCLabelTTF();
    return finish(label, label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment));
}

CCLabelTTF* CCLabelTTF::createWithFontDefinition(const char* text, ccFontDefinition& textDefinition) {
    CCLabelTTF* label = new CCLabelTTF();
    return finish(label, label->initWithStringAndTextDefinition(text, textDefinition));
}

bool CCLabelTTF::init() {
    return initWithString("", "Helvetica", 12, CCSizeZero, kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize) {
    return initWithString(text, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter,
                          kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment) {
    if (!CCSprite::init()) return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    // All fields are filled before setString, because that call renders from them.
    m_tDimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    // A std::string cannot be built from a null pointer, so a null name becomes an empty one.
    m_pFontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    setString(text);
    return true;
}

bool CCLabelTTF::initWithStringAndTextDefinition(const char* text, ccFontDefinition& textDefinition) {
    if (!CCSprite::init()) return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    // No rendering yet: the text is still unset, and setString below renders once with everything
    // in place.
    _updateWithTextDefinition(textDefinition, false);
    setString(text);
    return true;
}

void CCLabelTTF::setString(const char* label) {
    if (!label) label = "";
    // A new label starts with an empty m_string, so initialising it with empty or null text stops
    // here: no texture is rendered and the render count stays 0.
    if (m_string == label) return;
    m_string = label;
    updateTexture();
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment) {
    if (alignment == m_hAlignment) return;
    m_hAlignment = alignment;
    // Empty text is not rendered. The stored value takes effect when setString next brings in a
    // text. The setters below follow the same rule.
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment alignment) {
    if (alignment == m_vAlignment) return;
    m_vAlignment = alignment;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setDimensions(const CCSize& dimensions) {
    if (dimensions.equals(m_tDimensions)) return;
    m_tDimensions = dimensions;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setFontSize(float fontSize) {
    if (fontSize == m_fFontSize) return;
    m_fFontSize = fontSize;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setFontName(const char* fontName) {
    // Null leaves the font as it is, unlike in initWithString, where it gives an empty name.
    if (!fontName || m_pFontName == fontName) return;
    m_pFontName = fontName;
    if (!m_string.empty()) updateTexture();
}

bool CCLabelTTF::updateTexture() {
    // The renderer works in pixels, hence the scaled definition.
    ccFontDefinition definition = _prepareTextDefinition(true);
    CCTexture2D* texture = new CCTexture2D();
    // A text that cannot be rendered leaves a texture without content and a zero rect.
    texture->initWithString(m_string.c_str(), &definition);
    // Counts attempts, including a text that could not be rendered.
    ++m_uRenderCount;
    setTexture(texture);
    // Gives up the reference from new. The texture is still read below, which relies on the sprite
    // holding it since setTexture.
    texture->release();

    CCRect rect;
    // The rect starts at the origin and covers the whole content, so the sprite's size follows the
    // text.
    rect.size = texture->getContentSize();
    setTextureRect(rect);
    return true;
}

ccFontDefinition CCLabelTTF::_prepareTextDefinition(bool adjustForResolution) {
    const float factor = adjustForResolution ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.f;
    ccFontDefinition definition;
    // The cast drops the fraction: size 15 at factor 1.5 is 22.5 and becomes 22.
    definition.m_fontSize = static_cast<int>(m_fFontSize * factor);
    definition.m_fontName = m_pFontName;
    definition.m_alignment = m_hAlignment;
    definition.m_vertAlignment = m_vAlignment;
    // Zero dimensions stay zero at any factor.
    definition.m_dimensions = CCSize(m_tDimensions.width * factor, m_tDimensions.height * factor);

    // A disabled effect leaves the definition's own defaults in place, though the label keeps its
    // stored values.
    if (m_strokeEnabled) {
        definition.m_stroke.m_strokeEnabled = true;
        definition.m_stroke.m_strokeColor = m_strokeColor;
        definition.m_stroke.m_strokeSize = m_strokeSize * factor;
    }
    if (m_shadowEnabled) {
        definition.m_shadow.m_shadowEnabled = true;
        definition.m_shadow.m_shadowBlur = m_shadowBlur;
        definition.m_shadow.m_shadowOpacity = m_shadowOpacity;
        // Lengths are scaled, opacity is not: an offset of (3, -3) at factor 2 becomes (6, -6).
        definition.m_shadow.m_shadowOffset =
            CCSize(m_shadowOffset.width * factor, m_shadowOffset.height * factor);
    }
    definition.m_fontFillColor = m_textFillColor;
    return definition;
}

// Copies a definition in unscaled units into the label. The effect methods are called with update
// off, so that however many values change, there is at most one rendering, at the end.
void CCLabelTTF::_updateWithTextDefinition(ccFontDefinition& textDefinition, bool mustUpdateTexture) {
    m_tDimensions = textDefinition.m_dimensions;
    m_hAlignment = textDefinition.m_alignment;
    m_vAlignment = textDefinition.m_vertAlignment;
    m_pFontName = textDefinition.m_fontName;
    m_fFontSize = static_cast<float>(textDefinition.m_fontSize);
    if (textDefinition.m_shadow.m_shadowEnabled) {
        enableShadow(textDefinition.m_shadow.m_shadowOffset, textDefinition.m_shadow.m_shadowOpacity,
                     textDefinition.m_shadow.m_shadowBlur, false);
    }
    if (textDefinition.m_stroke.m_strokeEnabled) {
        enableStroke(textDefinition.m_stroke.m_strokeColor, textDefinition.m_stroke.m_strokeSize, false);
    }
    setFontFillColor(textDefinition.m_fontFillColor, false);
    // Renders even if the definition matched the fields already stored.
    if (mustUpdateTexture) updateTexture();
}

void CCLabelTTF::setTextDefinition(ccFontDefinition* theDefinition) {
    if (theDefinition) _updateWithTextDefinition(*theDefinition, true);
}

ccFontDefinition* CCLabelTTF::getTextDefinition() {
    // Unscaled, so the result can go back into setTextDefinition. At factor 2 a size of 12 would
    // otherwise return as 24 and be doubled again at the next rendering.
    return new ccFontDefinition(_prepareTextDefinition(false));
}

void CCLabelTTF::enableShadow(const CCSize& shadowOffset, float shadowOpacity, float shadowBlur,
                              bool update) {
    // Collects whether anything differs, so that repeating the same shadow costs no rendering.
    // With update off the values are stored and the texture stays as it was; the same call with
    // update on then finds no change, so finish such a batch with updateTexture.
    bool changed = false;
    if (!m_shadowEnabled) {
        m_shadowEnabled = true;
        changed = true;
    }
    if (!shadowOffset.equals(m_shadowOffset)) {
        m_shadowOffset = shadowOffset;
        changed = true;
    }
    if (shadowOpacity != m_shadowOpacity) {
        m_shadowOpacity = shadowOpacity;
        changed = true;
    }
    if (shadowBlur != m_shadowBlur) {
        m_shadowBlur = shadowBlur;
        changed = true;
    }
    if (changed && update) updateTexture();
}

void CCLabelTTF::disableShadow(bool update) {
    // Offset, opacity and blur are kept; enabling the shadow again with the same values still
    // counts as a change, because the flag was off.
    if (!m_shadowEnabled) return;
    m_shadowEnabled = false;
    if (update) updateTexture();
}

void CCLabelTTF::enableStroke(const ccColor3B& strokeColor, float strokeSize, bool update) {
    // Works like enableShadow: a first enabling or a new colour or size counts as a change.
    bool changed = false;
    if (!m_strokeEnabled) {
        m_strokeEnabled = true;
        changed = true;
    }
    if (!sameColor(strokeColor, m_strokeColor)) {
        m_strokeColor = strokeColor;
        changed = true;
    }
    if (strokeSize != m_strokeSize) {
        m_strokeSize = strokeSize;
        changed = true;
    }
    if (changed && update) updateTexture();
}

void CCLabelTTF::disableStroke(bool update) {
    if (!m_strokeEnabled) return;
    m_strokeEnabled = false;
    if (update) updateTexture();
}

void CCLabelTTF::setFontFillColor(const ccColor3B& tintColor, bool update) {
    // An equal colour returns before the update flag is looked at, so this call cannot be used to
    // force a rendering.
    if (sameColor(tintColor, m_textFillColor)) return;
    m_textFillColor = tintColor;
    if (update) updateTexture();
}

}  // namespace engine
