#pragma once

#include <string>

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCAtlasNode.h"

namespace engine {

// A row of equal cells cut from one texture, one quad per character of the text; the
// texture's first cell shows the map start character, the rest follow in code order.
class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
public:
    CCLabelAtlas() = default;
    ~CCLabelAtlas() override = default;

    static CCLabelAtlas* create(const char* text, const char* charMapFile, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);
    static CCLabelAtlas* create(const char* text, CCTexture2D* texture, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);

    bool initWithString(const char* text, CCTexture2D* texture, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned int startCharMap);
    bool initWithString(const char* text, const char* charMapFile, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned int startCharMap);

    void updateAtlasValues() override;
    void setString(const char* label) override;
    const char* getString() override { return m_sString.c_str(); }

    unsigned int getMapStartChar() const { return m_uMapStartChar; }

private:
    std::string m_sString;
    unsigned int m_uMapStartChar = 0;
};

}  // namespace engine
