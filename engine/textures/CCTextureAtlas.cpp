/*
 * Keeps quads in client memory, mirrors them in a GL vertex buffer and draws runs of them as
 * indexed triangles. Initialisation settles the index width, allocates the quad and index arrays,
 * fills the indices and creates the two buffers. Methods that write quads change the client array
 * and set a dirty flag; the copy to GL waits until drawNumberOfQuads finds the flag set or the
 * buffer holding too few quads. Resizing reallocates both arrays and specifies both buffers again
 * under their old names. Creating, resizing, drawing and destroying call GL, so they need its
 * context current.
 */
#include "engine/textures/CCTextureAtlas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

namespace {

// Read when an atlas is initialised or the limit for a new one is asked for; an atlas already made
// keeps the choices stored in its own members.
bool g_useGLExtensions = true;

constexpr size_t kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);
constexpr GLsizei kVertexStride = sizeof(ccV3F_C4B_T2F);

// The largest capacity keeps every byte count, vertex number and index count in range of
// the types that carry it, so none of the sizes below can overflow.
constexpr unsigned long long kLargestCapacity = CCTextureAtlas::kMaxCapacityUintIndices;
constexpr unsigned long long kLargestGLSize =
    static_cast<unsigned long long>(std::numeric_limits<GLsizeiptr>::max());
static_assert(kLargestCapacity * kQuadBytes <= kLargestGLSize, "quad bytes fit GLsizeiptr");
static_assert(kLargestCapacity * kQuadBytes <= std::numeric_limits<size_t>::max(), "quad bytes fit size_t");
// 1048576 quads need 6291456 indices, which is 25165824 bytes at four bytes an index.
static_assert(kLargestCapacity * 6 * sizeof(GLuint) <= kLargestGLSize, "index bytes fit GLsizeiptr");
static_assert(kLargestCapacity * 6 <= static_cast<unsigned long long>(std::numeric_limits<GLsizei>::max()),
              "index count fits GLsizei");
static_assert(kLargestCapacity * 4 - 1 <= std::numeric_limits<GLuint>::max(), "vertex numbers fit GLuint");
// 16384 * 4 - 1 is 65535, the largest GLushort, so raising kMaxCapacity by even one quad breaks
// this.
static_assert(CCTextureAtlas::kMaxCapacity * 4 - 1 <= std::numeric_limits<GLushort>::max(),
              "vertex numbers fit GLushort");

// Quad i draws vertices 4i, 4i+1, 4i+2 and 4i+3, 4i+2, 4i+1.
template <typename Index>
void fillIndices(Index* indices, unsigned int capacity) {
    for (unsigned int i = 0; i < capacity; ++i) {
        // Quad 2 gets 8, 9, 10 and 11, 10, 9: two triangles that share the edge between vertices 9
        // and 10.
        const Index base = static_cast<Index>(i * 4);
        Index* idx = indices + static_cast<size_t>(i) * 6;
        idx[0] = base;
        idx[1] = static_cast<Index>(base + 1);
        idx[2] = static_cast<Index>(base + 2);
        idx[3] = static_cast<Index>(base + 3);
        idx[4] = static_cast<Index>(base + 2);
        idx[5] = static_cast<Index>(base + 1);
    }
}

}  // namespace

void CCTextureAtlas::setUseGLExtensions(bool use) { g_useGLExtensions = use; }

bool CCTextureAtlas::getUseGLExtensions() { return g_useGLExtensions; }

bool CCTextureAtlas::driverAllowsUintIndices() {
    return g_useGLExtensions && CCConfiguration::sharedConfiguration()->supportsElementIndexUint();
}

unsigned int CCTextureAtlas::getMaxCapacityForNewAtlas() { return maxCapacityFor(driverAllowsUintIndices()); }

// 12 bytes with 16-bit indices, 24 with 32-bit ones. It sizes the index array and buffer and also
// gives the byte offset of a draw's first index.
size_t CCTextureAtlas::indexBytesPerQuad() const {
    return 6 * (m_bUsesUintIndices ? sizeof(GLuint) : sizeof(GLushort));
}

// Here i counts indices, not quads: quad 2 starts at i = 12. There is no range check, so the
// caller keeps i below six times the capacity.
unsigned int CCTextureAtlas::indexAt(unsigned int i) const {
    if (m_bUsesUintIndices) return static_cast<const GLuint*>(m_pIndices)[i];
    return static_cast<const GLushort*>(m_pIndices)[i];
}

CCTextureAtlas::CCTextureAtlas() = default;

CCTextureAtlas::~CCTextureAtlas() {
    std::free(m_pQuads);
    std::free(m_pIndices);
    // glDeleteBuffers ignores zero names, so the pair can be passed whole if just one of them
    // exists.
    if (m_pBuffersVBO[0] != 0 || m_pBuffersVBO[1] != 0) glDeleteBuffers(2, m_pBuffersVBO);
    if (m_uVAOname != 0) {
        ccGLDeleteVertexArrays(1, &m_uVAOname);
        ccGLBindVAO(0);
    }
    CC_SAFE_RELEASE(m_pTexture);
}

// A failed atlas gives up its one reference here and the caller gets null. A good one is
// autoreleased, so a caller that keeps it must retain it.
CCTextureAtlas* CCTextureAtlas::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    // Beyond the limit of the index size, indices would wrap onto the first quads.
    const bool uintIndices = driverAllowsUintIndices();
    if (capacity > maxCapacityFor(uintIndices)) return false;

    // Must be set before the index array is allocated and filled, since indexBytesPerQuad and
    // setupIndices both read it.
    m_bUsesUintIndices = uintIndices;
    m_uTotalQuads = 0;
    m_uCapacity = capacity;
    // Retained before the old one is released, so that passing the texture already held cannot
    // destroy it in between.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;

    std::free(m_pQuads);
    std::free(m_pIndices);
    // Capacity 0 still allocates one slot, because calloc may return null for zero bytes and null
    // has to mean that memory ran out.
    m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(capacity ? capacity : 1, kQuadBytes));
    m_pIndices = std::calloc(capacity ? capacity : 1, indexBytesPerQuad());
    if (m_pQuads == nullptr || m_pIndices == nullptr) {
        std::free(m_pQuads);
        std::free(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        // With capacity 0, updateQuad, quadToUpdate and insertQuad refuse any index, so nothing
        // writes through the null array.
        m_uCapacity = 0;
        CC_SAFE_RELEASE_NULL(m_pTexture);
        return false;
    }

    m_bUsesVAO = g_useGLExtensions && ccGLSupportsVertexArrays();

    setupIndices();
    if (m_bUsesVAO)
        setupVBOandVAO();
    else
        setupVBO();
    // The buffers were specified from zeroed quads, so the first draw has to send the real ones.
    m_bDirty = true;
    return true;
}

void CCTextureAtlas::setupIndices() {
    if (m_bUsesUintIndices)
        fillIndices(static_cast<GLuint*>(m_pIndices), m_uCapacity);
    else
        fillIndices(static_cast<GLushort*>(m_pIndices), m_uCapacity);
}

// The pointers are offsets into the buffer bound to GL_ARRAY_BUFFER at the time of the call, so
// the vertex buffer must be bound first. Colours are normalised: byte 255 reaches the shader as
// 1.0.
void CCTextureAtlas::bindVertexLayout() {
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const GLvoid*>(offsetof(ccV3F_C4B_T2F, vertices)));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                          reinterpret_cast<const GLvoid*>(offsetof(ccV3F_C4B_T2F, colors)));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const GLvoid*>(offsetof(ccV3F_C4B_T2F, texCoords)));
}

// The vertex-array object records the enabled attributes, their pointers and the index buffer
// binding, so a later draw needs to bind nothing else. It has to be bound before any of these are
// set.
void CCTextureAtlas::setupVBOandVAO() {
    ccGLGenVertexArrays(1, &m_uVAOname);
    ccGLBindVAO(m_uVAOname);

    glGenBuffers(2, m_pBuffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * m_uCapacity), m_pQuads,
                 GL_DYNAMIC_DRAW);
    m_uUploadedQuads = m_uCapacity;

    glEnableVertexAttribArray(kCCVertexAttrib_Position);
    glEnableVertexAttribArray(kCCVertexAttrib_Color);
    glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
    bindVertexLayout();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytesPerQuad() * m_uCapacity),
                 m_pIndices, GL_STATIC_DRAW);

    // The VAO first, so that unbinding the index buffer does not change it.
    ccGLBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CCTextureAtlas::setupVBO() {
    glGenBuffers(2, m_pBuffersVBO);
    mapBuffers();
}

// Gives both buffers new stores of the current capacity, filled from the client arrays. The buffer
// names stay the same, so a vertex-array object that refers to them remains valid after
// resizeCapacity calls this.
void CCTextureAtlas::mapBuffers() {
    // Index buffer bindings belong to the bound VAO: re-specify with none bound.
    ccGLBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * m_uCapacity), m_pQuads,
                 GL_DYNAMIC_DRAW);
    m_uUploadedQuads = m_uCapacity;
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytesPerQuad() * m_uCapacity),
                 m_pIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Null is accepted, and drawing then binds texture name 0. The dirty flag stays as it is, since
// the vertex data does not depend on the texture.
void CCTextureAtlas::setTexture(CCTexture2D* texture) {
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

ccV3F_C4B_T2F_Quad* CCTextureAtlas::getQuads() {
    m_bDirty = true;
    return m_pQuads;
}

void CCTextureAtlas::setQuads(ccV3F_C4B_T2F_Quad* quads) {
    m_pQuads = quads;
    m_bDirty = true;
}

void CCTextureAtlas::refuseQuadUpdate() {
    CC_REFUSE_UNLESS_VOID(false, "CCTextureAtlas::updateQuad", "index out of range");
}

void CCTextureAtlas::insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    CC_REFUSE_UNLESS_VOID(quad != nullptr && index <= m_uTotalQuads && m_uTotalQuads < m_uCapacity,
                          "CCTextureAtlas::insertQuad", "index out of range");
    const unsigned int oldTotal = m_uTotalQuads;
    ++m_uTotalQuads;
    if (index != oldTotal) {
        // With 5 quads and index 2, quads 2 to 4 move to 3 to 5. The ranges overlap, hence
        // memmove. Inserting at the end moves nothing.
        std::memmove(m_pQuads + index + 1, m_pQuads + index, kQuadBytes * (oldTotal - index));
    }
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index) {
    CC_REFUSE_UNLESS_VOID(index < m_uTotalQuads, "CCTextureAtlas::removeQuadAtIndex", "index out of range");
    // Removing index 1 of 5 leaves 3 following quads, which slide down one place; removing the
    // last leaves none to move.
    const unsigned int following = m_uTotalQuads - index - 1;
    if (following > 0) std::memmove(m_pQuads + index, m_pQuads + index + 1, kQuadBytes * following);
    --m_uTotalQuads;
    m_bDirty = true;
}

void CCTextureAtlas::removeAllQuads() { m_uTotalQuads = 0; }

void CCTextureAtlas::increaseTotalQuadsWith(unsigned int amount) { m_uTotalQuads += amount; }

// The index width chosen at initialisation stays, so the limit is this atlas's own and not the one
// a new atlas would get.
bool CCTextureAtlas::resizeCapacity(unsigned int newCapacity) {
    if (newCapacity == m_uCapacity) return true;
    if (newCapacity > getMaxCapacity()) return false;

    const unsigned int oldCapacity = m_uCapacity;
    if (m_uTotalQuads > newCapacity) m_uTotalQuads = newCapacity;
    m_uCapacity = newCapacity;

    const size_t slots = newCapacity ? newCapacity : 1;
    // A successful realloc has already freed the old block, so each result is stored at once, even
    // if the other call fails. The cleanup below can then free whatever the members hold.
    auto* quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(m_pQuads, slots * kQuadBytes));
    if (quads != nullptr) m_pQuads = quads;
    void* indices = std::realloc(m_pIndices, slots * indexBytesPerQuad());
    if (indices != nullptr) m_pIndices = indices;

    if (quads == nullptr || indices == nullptr) {
        std::free(m_pQuads);
        std::free(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        m_uCapacity = 0;
        m_uTotalQuads = 0;
        return false;
    }
    if (newCapacity > oldCapacity) {
        // realloc leaves the added part uninitialised. Growing from 4 to 10 clears quads 4 to 9.
        std::memset(m_pQuads + oldCapacity, 0, kQuadBytes * (newCapacity - oldCapacity));
    }

    // The indices must be complete before mapBuffers, which copies them into the index buffer.
    setupIndices();
    mapBuffers();
    m_bDirty = true;
    return true;
}

void CCTextureAtlas::uploadQuads(unsigned int count) {
    // A new store for the whole buffer before each upload (orphaning): the driver keeps the
    // old one for the frame still drawing from it. Writing in place into a buffer that frame
    // still references makes a software rasterizer copy the whole buffer on the main thread.
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * m_uCapacity), nullptr, GL_STREAM_DRAW);
    // The rest of the new store is undefined after this, which is why m_uUploadedQuads becomes
    // count, even if it was larger before.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kQuadBytes * count), m_pQuads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_uUploadedQuads = count;
    ++m_uVertexUploads;
}

void CCTextureAtlas::drawQuads() { drawNumberOfQuads(m_uTotalQuads, 0); }

void CCTextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start) {
    if (n == 0 || m_pQuads == nullptr) return;
    // Subtracting avoids a sum that could wrap; n is checked first so that the difference cannot
    // go below zero. With capacity 10 and n = 4, start may be at most 6. The bound is the
    // capacity, not the number of quads in use.
    if (n > m_uCapacity || start > m_uCapacity - n) return;

    ccGLBindTexture2D(m_pTexture ? m_pTexture->getName() : 0);

    // The buffer holds what the last upload sent: send again when quads changed or when
    // more are drawn than it holds.
    if (m_bDirty || start + n > m_uUploadedQuads) {
        // An upload runs from quad 0, not from start: drawing 3 quads from 5 sends 8. A later
        // clean draw that reaches quad 10 exceeds those 8 and uploads again.
        uploadQuads(start + n);
        m_bDirty = false;
    }

    // With an index buffer bound, glDrawElements takes this pointer as a byte offset: start 5
    // gives 60 with 16-bit indices and 120 with 32-bit ones.
    const GLvoid* firstIndex =
        reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(start) * indexBytesPerQuad());
    const GLsizei count = static_cast<GLsizei>(n * 6);
    if (m_bUsesVAO) {
        ccGLBindVAO(m_uVAOname);
        glDrawElements(GL_TRIANGLES, count, getIndexType(), firstIndex);
    } else {
        // Without a vertex-array object the attribute pointers are shared GL state that other
        // drawing may have changed, so they are set again for this draw.
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        bindVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
        glDrawElements(GL_TRIANGLES, count, getIndexType(), firstIndex);
        // Nodes drawn from client memory need no buffer bound.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Counts draws really issued; the early returns above do not reach it.
    ++g_uNumberOfDraws;
}

}  // namespace engine
