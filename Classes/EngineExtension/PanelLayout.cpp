/*
 * Each function fills a fresh RZResPoint with one point per kind of screen and returns the point
 * it answers with. The functions differ in the constants that label the points, so a caller must
 * pass coordinates in the units of the one it picks.
 */
#include "EngineExtension/PanelLayout.h"

#include "RZKit/RZSupport/RZResolutionHelper.h"

using engine::CCPoint;
using namespace razorbill;

namespace PanelLayout {

CCPoint byFit(const CCPoint& tablet, const CCPoint& phone, const CCPoint& type7) {
    RZResPoint* point = RZResPoint::create();
    point->setPoint(tablet, kRZFitResolution768x1024);
    point->setPoint(phone, kRZFitResolution320x480);
    point->setPoint(phone, kRZFitResolution320x568);
    point->setPoint(type7, kRZResolution768x1280);
    return point->getPoint();
}

CCPoint byResolution(const CCPoint& type8, const CCPoint& phone, const CCPoint& type7) {
    RZResPoint* point = RZResPoint::create();
    point->setPoint(type8, kRZResolution1536x2048);
    point->setPoint(phone, kRZResolution640x960);
    point->setPoint(phone, kRZResolution640x1136);
    point->setPoint(type7, kRZResolution768x1280);
    return point->getPoint();
}

}  // namespace PanelLayout
