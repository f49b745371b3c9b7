/*
 * Answers true for orientations 3 and 4, false for others.
 */
#include "RootViewController.h"

bool RootViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == 3 || orientation == 4;
}
