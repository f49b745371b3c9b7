#pragma once

#include "engine/cocoa/CCGeometry.h"
#include "engine/cocoa/CCObject.h"

namespace engine {
class CCArray;
class CCDictionary;
class CCString;
}  // namespace engine

namespace razorbill {

class RZNumber;

// Screen resolutions the game knows, named by their portrait pixel size.
enum RZResolutionType {
    kRZResolution320x480 = 0,
    kRZResolution320x568 = 1,
    kRZResolution480x800 = 2,
    kRZResolution640x960 = 3,
    kRZResolution640x1136 = 4,
    kRZResolution720x1280 = 5,
    kRZResolution768x1024 = 6,
    kRZResolution768x1280 = 7,
    kRZResolution1536x2048 = 8,
};

// Design resolutions: the size of the resolution type with the same number.
enum RZFitResolutionType {
    kRZFitResolution320x480 = 0,
    kRZFitResolution320x568 = 1,
    kRZFitResolution480x800 = 2,
    kRZFitResolution720x1280 = 5,
    kRZFitResolution768x1024 = 6,
};

class RZResolution : public engine::CCObject {
public:
    explicit RZResolution(int type) : m_type(type) {}
    static RZResolution* create(int type);

    int getResolutionType() const { return m_type; }
    engine::CCSize getResolutionSize() const { return getSizeFromType(m_type); }

    // The type's size, width and height exchanged when the screen is landscape.
    static engine::CCSize getSizeFromType(int type);
    // Resource folder of the type (autoreleased), e.g. "640x960".
    static engine::CCString* getDefaultSearchPath(int type);

private:
    int m_type;
};

// Which supported resolution the running screen is, and the design size, content scale
// and resource folder that go with it. Fitted once when first used.
class RZResolutionHelper : public engine::CCObject {
public:
    static RZResolutionHelper* sharedResolutionHelper();
    // Drops the singleton; the next sharedResolutionHelper fits the screen anew.
    static void purgeResolutionHelper();

    RZResolutionHelper();
    ~RZResolutionHelper() override;

    void fitResolution();
    // Types 0 and 2 to 8 set type, fit type and scale; type 1 and unknown types change
    // nothing.
    void fitResolution(int type);
    bool isSupportResolutionType(int type) const;
    engine::CCArray* getSupportResolutions() const { return m_supported; }
    // Null is ignored; otherwise the screen is fitted again.
    void setSupportResolutions(engine::CCArray* resolutions);

    int getResolutionType() const { return m_resolutionType; }
    int getFitResolutionType() const { return m_fitType; }
    float getFitContentScale() const { return m_contentScale; }
    engine::CCSize getDesignResolution() const;
    // Resource folder of the running type (autoreleased).
    engine::CCString* getSearchPatch() const;

    static int getFitResolutionType(int type);
    static float getFitContentScale(int type);
    static bool isLandscapeOrientation();

private:
    int m_fitType = 0;
    int m_resolutionType = 0;
    float m_contentScale = 1.0f;
    engine::CCArray* m_supported = nullptr;
    engine::CCDictionary* m_folderOverrides = nullptr;
};

// A point given per resolution or fit type; keeps the one of the running screen.
class RZResPoint : public engine::CCObject {
public:
    static RZResPoint* create();
    // In the pixels of that resolution type: divided by its content scale.
    void setPoint(const engine::CCPoint& point, RZResolutionType type);
    // In design points.
    void setPoint(const engine::CCPoint& point, RZFitResolutionType type);
    // The kept point; logs a warning and answers (0, 0) when none applied.
    engine::CCPoint getPoint() const;

private:
    engine::CCPoint m_point;
    bool m_found = false;
};

class RZResSize : public engine::CCObject {
public:
    static RZResSize* create();
    void setSize(const engine::CCSize& size, RZResolutionType type);
    void setSize(const engine::CCSize& size, RZFitResolutionType type);
    engine::CCSize getSize() const;

private:
    engine::CCSize m_size;
    bool m_found = false;
};

class RZResNumber : public engine::CCObject {
public:
    RZResNumber();
    ~RZResNumber() override;

    static RZResNumber* create();
    // The value for the running fit type: 0 -> a, 1 -> b, 2 -> c, 5 -> d, others -> e.
    static RZResNumber* create(int a, int b, int c, int d, int e);
    // As above, then f in the pixels of resolution type 7.
    static RZResNumber* create(int a, int b, int c, int d, int e, int f);
    static RZResNumber* create(float a, float b, float c, float d, float e, float f);

    // In the pixels of that resolution type: stored as a float, divided by its scale.
    void setNumber(int value, RZResolutionType type);
    void setNumber(float value, RZResolutionType type);
    // In design points: stored as an int or a double.
    void setNumber(int value, RZFitResolutionType type);
    void setNumber(double value, RZFitResolutionType type);

    int intValue() const;
    float floatValue() const;
    RZNumber* getNumber() const { return m_number; }

private:
    RZNumber* m_number;
    bool m_found = false;
};

}  // namespace razorbill
