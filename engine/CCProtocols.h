#pragma once
// Interfaces that nodes of different families implement side by side.

#include "engine/ccTypes.h"

namespace engine {

class CCTexture2D;

// Colour and opacity of a node. The displayed values are the node's own ("real") values
// times the parent's displayed values / 255 when cascading is on.
class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;

    virtual GLubyte getOpacity() = 0;
    virtual GLubyte getDisplayedOpacity() = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    virtual void updateDisplayedOpacity(GLubyte parentOpacity) = 0;
    virtual bool isCascadeOpacityEnabled() = 0;
    virtual void setCascadeOpacityEnabled(bool enabled) = 0;

    virtual const ccColor3B& getColor() = 0;
    virtual const ccColor3B& getDisplayedColor() = 0;
    virtual void setColor(const ccColor3B& color) = 0;
    virtual void updateDisplayedColor(const ccColor3B& parentColor) = 0;
    virtual bool isCascadeColorEnabled() = 0;
    virtual void setCascadeColorEnabled(bool enabled) = 0;

    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() = 0;
};

// Nodes that draw with a GL blend function of their own.
class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() = default;
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
    virtual ccBlendFunc getBlendFunc() = 0;
};

// Nodes that draw one texture.
class CCTextureProtocol : public CCBlendProtocol {
public:
    virtual CCTexture2D* getTexture() = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;
};

// Nodes that show a text.
class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() = default;
    virtual void setString(const char* label) = 0;
    virtual const char* getString() = 0;
};

// Told when the director changes its projection.
class CCDirectorDelegate {
public:
    virtual ~CCDirectorDelegate() = default;
    virtual void updateProjection() = 0;
};

}  // namespace engine
