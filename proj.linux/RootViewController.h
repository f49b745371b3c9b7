#pragma once
// The root view controller: the game in landscape only, the status bar hidden.

#include "platform/ViewModel.h"

class RootViewController : public razorbill::ViewController {
public:
    RootViewController() : ViewController("RootViewController") {}

    // Only the two landscape orientations (3 and 4).
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    // The landscape-left and landscape-right bits.
    unsigned supportedInterfaceOrientations() const override { return 24; }
    bool shouldAutorotate() const override { return true; }
    bool prefersStatusBarHidden() const override { return true; }
};
