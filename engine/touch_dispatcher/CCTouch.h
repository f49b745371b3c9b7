#pragma once

#include "engine/cocoa/CCGeometry.h"
#include "engine/cocoa/CCObject.h"

namespace engine {

// One tracked touch: its slot number, and its start, current and previous points in design
// coordinates with the origin at the top left.
class CCTouch : public CCObject {
public:
    CCTouch() = default;

    // Previous := current, current := (x, y); the first call also fixes the start point.
    void setTouchInfo(int id, float x, float y);

    int getID() const { return m_nId; }

    // In view coordinates (origin top left).
    CCPoint getLocationInView() const { return m_point; }
    CCPoint getPreviousLocationInView() const { return m_prevPoint; }
    CCPoint getStartLocationInView() const { return m_startPoint; }

    // In GL coordinates (origin bottom left), through the director.
    CCPoint getLocation() const;
    CCPoint getPreviousLocation() const;
    CCPoint getStartLocation() const;
    // Current minus previous location, in GL coordinates.
    CCPoint getDelta() const;

private:
    int m_nId = 0;
    bool m_startPointCaptured = false;
    CCPoint m_startPoint;
    CCPoint m_point;
    CCPoint m_prevPoint;
};

}  // namespace engine
