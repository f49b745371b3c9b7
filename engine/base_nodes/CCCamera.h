#pragma once

#include "engine/cocoa/CCObject.h"
#include "engine/math/kmMat4.h"

namespace engine {

// A node's eye: a look-at matrix applied after the node's own transform. Nothing in the
// engine moves a camera, so a restored camera multiplies by the identity.
class CCCamera : public CCObject {
public:
    CCCamera();

    // Eye, centre and up back to their defaults; the matrix becomes the identity.
    void restore();
    // Multiplies the current matrix by the look-at matrix (rebuilt when dirty).
    void locate();

    void setEyeXYZ(float x, float y, float z);
    void getEyeXYZ(float* x, float* y, float* z) const;
    void setCenterXYZ(float x, float y, float z);
    void getCenterXYZ(float* x, float* y, float* z) const;
    void setUpXYZ(float x, float y, float z);
    void getUpXYZ(float* x, float* y, float* z) const;

    bool isDirty() const { return m_bDirty; }
    void setDirty(bool dirty) { m_bDirty = dirty; }

    // Smallest z of the eye that still looks at the z = 0 plane.
    static float getZEye();

private:
    float m_fEyeX, m_fEyeY, m_fEyeZ;
    float m_fCenterX, m_fCenterY, m_fCenterZ;
    float m_fUpX, m_fUpY, m_fUpZ;
    bool m_bDirty;
    kmMat4 m_lookupMatrix;
};

}  // namespace engine
