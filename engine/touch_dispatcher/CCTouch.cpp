/*
 * Keeps a touch's points in view coordinates and converts them through the director only when a
 * getter asks for GL ones.
 */
#include "engine/touch_dispatcher/CCTouch.h"

#include "engine/CCDirector.h"

namespace engine {

void CCTouch::setTouchInfo(int id, float x, float y) {
    m_nId = id;
    m_prevPoint = m_point;
    m_point.x = x;
    m_point.y = y;
    if (!m_startPointCaptured) {
        m_startPoint = m_point;
        m_startPointCaptured = true;
    }
}

CCPoint CCTouch::getLocation() const { return CCDirector::sharedDirector()->convertToGL(m_point); }

CCPoint CCTouch::getPreviousLocation() const {
    return CCDirector::sharedDirector()->convertToGL(m_prevPoint);
}

CCPoint CCTouch::getStartLocation() const { return CCDirector::sharedDirector()->convertToGL(m_startPoint); }

// A move down the view from y 100 to y 110 gives a y of -10, since GL's y grows upwards.
CCPoint CCTouch::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace engine
