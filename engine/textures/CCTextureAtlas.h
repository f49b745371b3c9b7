#pragma once

#include <cstddef>

#include "engine/ccTypes.h"
#include "engine/cocoa/CCObject.h"
#include "engine/platform/CCGL.h"

namespace engine {

class CCTexture2D;

// A growable array of textured quads sharing one texture, mirrored in a GL vertex buffer
// with a fixed index buffer (two triangles a quad), drawn any number at a time with one
// call. Without vertex-array objects it binds the buffers and attributes itself; without
// buffer mapping it uploads with glBufferData. Indices are 32-bit where the driver has
// GL_OES_element_index_uint and extensions are allowed, else 16-bit.
class CCTextureAtlas : public CCObject {
public:
    // 16-bit indices reach 65536 vertices: 16384 quads of four.
    static constexpr unsigned int kMaxCapacity = 16384;
    // With 32-bit indices: about 100 MB of quads, far below where any size could overflow.
    static constexpr unsigned int kMaxCapacityUintIndices = 1048576;

    CCTextureAtlas();
    ~CCTextureAtlas() override;

    static CCTextureAtlas* createWithTexture(CCTexture2D* texture, unsigned int capacity);
    // False for a capacity beyond the limit of its index size or when memory runs out;
    // nothing changes then.
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    // The caller keeps index < capacity. Inline: a batch writes one for every moved sprite.
    void updateQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
        if (quad == nullptr || index >= m_uCapacity) {
            refuseQuadUpdate();
            return;
        }
        if (index + 1 > m_uTotalQuads) m_uTotalQuads = index + 1;
        m_pQuads[index] = *quad;
        m_bDirty = true;
    }
    // The quad at index for a caller that rewrites part of it in place (a moved sprite's
    // corners, a recoloured sprite's colours), as updateQuad would the whole: null, refused,
    // from index >= capacity. Marks the atlas dirty.
    ccV3F_C4B_T2F_Quad* quadToUpdate(unsigned int index) {
        if (index >= m_uCapacity) {
            refuseQuadUpdate();
            return nullptr;
        }
        if (index + 1 > m_uTotalQuads) m_uTotalQuads = index + 1;
        m_bDirty = true;
        return m_pQuads + index;
    }
    // The quad at index < total quads, read only: the atlas stays clean.
    const ccV3F_C4B_T2F_Quad& quadAt(unsigned int index) const { return m_pQuads[index]; }
    // The caller keeps index <= total quads < capacity.
    void insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void removeQuadAtIndex(unsigned int index);
    void removeAllQuads();
    void increaseTotalQuadsWith(unsigned int amount);
    // Keeps the first quads that fit. False beyond getMaxCapacity() (nothing changes then) or
    // when memory runs out (the atlas is left empty with capacity 0).
    bool resizeCapacity(unsigned int newCapacity);

    void drawQuads();
    void drawNumberOfQuads(unsigned int n, unsigned int start = 0);

    virtual unsigned int getTotalQuads() { return m_uTotalQuads; }
    virtual unsigned int getCapacity() { return m_uCapacity; }
    virtual CCTexture2D* getTexture() { return m_pTexture; }
    virtual void setTexture(CCTexture2D* texture);
    // The quad array; marks the atlas dirty, since the caller may write into it.
    virtual ccV3F_C4B_T2F_Quad* getQuads();
    // Replaces the pointer; the atlas frees the array it holds at the end, so the new one
    // must come from malloc and hold capacity quads.
    virtual void setQuads(ccV3F_C4B_T2F_Quad* quads);

    // The index array: GLushort or GLuint as getIndexType() says; indexAt reads either.
    const GLvoid* getIndices() const { return m_pIndices; }
    GLenum getIndexType() const { return m_bUsesUintIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT; }
    unsigned int indexAt(unsigned int i) const;
    // The most quads this atlas can hold with its index size.
    unsigned int getMaxCapacity() const { return maxCapacityFor(m_bUsesUintIndices); }
    // The limit an atlas made now would have.
    static unsigned int getMaxCapacityForNewAtlas();
    bool isDirty() const { return m_bDirty; }
    void setDirty(bool dirty) { m_bDirty = dirty; }
    // Whether this atlas draws through a vertex-array object (chosen when it was made).
    bool usesVAO() const { return m_bUsesVAO; }
    // Number of times the vertex buffer was uploaded since creation.
    unsigned int getVertexUploads() const { return m_uVertexUploads; }

    // Lets atlases use vertex-array objects and 32-bit indices when the driver has them
    // (the default). Switched off, every atlas made afterwards takes the plain GL path;
    // tests use it to run both paths on one driver.
    static void setUseGLExtensions(bool use);
    static bool getUseGLExtensions();

private:
    void refuseQuadUpdate();
    static unsigned int maxCapacityFor(bool uintIndices) {
        return uintIndices ? kMaxCapacityUintIndices : kMaxCapacity;
    }
    static bool driverAllowsUintIndices();
    size_t indexBytesPerQuad() const;
    void setupIndices();
    void setupVBOandVAO();
    void setupVBO();
    void mapBuffers();
    void bindVertexLayout();
    void uploadQuads(unsigned int count);

    void* m_pIndices = nullptr;
    bool m_bUsesUintIndices = false;
    GLuint m_uVAOname = 0;
    GLuint m_pBuffersVBO[2] = {0, 0};  // vertices, indices
    bool m_bDirty = false;
    unsigned int m_uTotalQuads = 0;
    unsigned int m_uCapacity = 0;
    CCTexture2D* m_pTexture = nullptr;
    ccV3F_C4B_T2F_Quad* m_pQuads = nullptr;
    bool m_bUsesVAO = false;
    unsigned int m_uVertexUploads = 0;
    unsigned int m_uUploadedQuads = 0;  // quads the vertex buffer holds
};

}  // namespace engine
