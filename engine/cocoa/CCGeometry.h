/*
 * Value types for 2D points, sizes and rectangles, with short free functions that forward to their
 * constructors, operators and comparisons. A rectangle stores only an origin and a size; its edges
 * and centre are computed on each call, so they stay in step with changes to the public fields.
 * The types hold plain floats and own nothing, so copies are independent.
 */
#pragma once

namespace engine {

// Plain 2D values; equality tolerates FLT_EPSILON per component.
class CCPoint {
public:
    float x = 0.0f;
    float y = 0.0f;

    CCPoint() = default;
    CCPoint(float xValue, float yValue) : x(xValue), y(yValue) {}

    CCPoint operator+(const CCPoint& other) const { return CCPoint(x + other.x, y + other.y); }
    CCPoint operator-(const CCPoint& other) const { return CCPoint(x - other.x, y - other.y); }
    CCPoint operator*(float factor) const { return CCPoint(x * factor, y * factor); }

    void setPoint(float newX, float newY) {
        x = newX;
        y = newY;
    }
    // Closeness does not chain: a may equal b and b equal c while a and c differ, so this does not
    // suit lookup keys.
    bool equals(const CCPoint& other) const;
};

class CCSize {
public:
    float width = 0.0f;
    float height = 0.0f;

    CCSize() = default;
    CCSize(float widthValue, float heightValue) : width(widthValue), height(heightValue) {}

    void setSize(float newWidth, float newHeight) {
        width = newWidth;
        height = newHeight;
    }
    bool equals(const CCSize& other) const;
};

class CCRect {
public:
    // The corner with the smallest coordinates as long as neither size component is negative.
    CCPoint origin;
    CCSize size;

    CCRect() = default;
    // Negative sizes are stored as given.
    CCRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}

    void setRect(float x, float y, float width, float height) {
        origin.setPoint(x, y);
        size.setSize(width, height);
    }
    bool equals(const CCRect& other) const;

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2.0f; }
    // Nothing reorders the edges: origin 10 with width -4 gives 6, left of getMinX, and
    // containsPoint then accepts no point.
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2.0f; }
    float getMaxY() const { return origin.y + size.height; }

    // All four edges belong to the rectangle.
    bool containsPoint(const CCPoint& point) const;
    // Touching edges count, so a rectangle of zero size can still intersect another, as a single
    // point.
    bool intersectsRect(const CCRect& other) const;
};

extern const CCPoint CCPointZero;
extern const CCSize CCSizeZero;
extern const CCRect CCRectZero;

inline CCPoint ccp(float x, float y) { return CCPoint(x, y); }
inline CCPoint CCPointMake(float x, float y) { return CCPoint(x, y); }
inline CCSize CCSizeMake(float width, float height) { return CCSize(width, height); }
inline CCRect CCRectMake(float x, float y, float width, float height) { return CCRect(x, y, width, height); }

inline CCPoint ccpAdd(const CCPoint& a, const CCPoint& b) { return a + b; }
inline CCPoint ccpSub(const CCPoint& a, const CCPoint& b) { return a - b; }
inline CCPoint ccpMult(const CCPoint& point, float factor) { return point * factor; }

inline bool CCPointEqualToPoint(const CCPoint& a, const CCPoint& b) { return a.equals(b); }
inline bool CCSizeEqualToSize(const CCSize& a, const CCSize& b) { return a.equals(b); }
inline bool CCRectEqualToRect(const CCRect& a, const CCRect& b) { return a.equals(b); }

// Text forms "{x,y}", "{w,h}" and "{{x,y},{w,h}}"; malformed text gives the zero value.
// Numbers are read in the C locale.
CCPoint CCPointFromString(const char* text);
CCSize CCSizeFromString(const char* text);
// The outer braces are required: "{1,2},{3,4}" has only two closing braces and gives the zero
// rectangle.
CCRect CCRectFromString(const char* text);

}  // namespace engine
