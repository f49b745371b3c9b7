#pragma once

#include "engine/cocoa/CCGeometry.h"

// Placing inside alert panels, whose layouts are given per screen family.
namespace PanelLayout {

// A point given in design points for the tablets (fit 6) and the phones (fits 0 and 1), and
// in the pixels of resolution type 7.
engine::CCPoint byFit(const engine::CCPoint& tablet, const engine::CCPoint& phone,
                      const engine::CCPoint& type7);

// A point given in the pixels of resolution types 8, 3 and 4 (the same point), and 7.
engine::CCPoint byResolution(const engine::CCPoint& type8, const engine::CCPoint& phone,
                             const engine::CCPoint& type7);

}  // namespace PanelLayout
