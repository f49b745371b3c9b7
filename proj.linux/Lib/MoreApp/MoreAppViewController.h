#pragma once

#include <memory>
#include <string>

#include "Lib/RZKit/RZOfferWallSupport.h"
#include "platform/ViewModel.h"

// The operator's page of its other games, full screen under a navigation bar with a title
// and a back button. On Linux the page opens in the desktop's browser when there is a
// window; headless it is journaled. Nothing in the game opens it.
class MoreAppViewController : public razorbill::ViewController {
public:
    // name: the interface file's name ("MoreAppViewController" or "..._iPad").
    explicit MoreAppViewController(const std::string& name);
    ~MoreAppViewController() override;

    // Loads the page (afresh: nothing cached is used) under the loading overlay, and sets the
    // titles.
    void viewDidLoad();
    void webViewDidFinishLoad();
    void webViewDidFailLoad();
    void backAction();

    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    unsigned supportedInterfaceOrientations() const override { return 2; }
    bool prefersStatusBarHidden() const override { return true; }
    // Off screen, a memory warning drops the page and the view; they come back with viewDidLoad.
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;

    const std::string& title() const { return title_; }
    const std::string& backTitle() const { return backTitle_; }
    // The page the web view shows, empty before viewDidLoad or after a memory warning.
    const std::string& loadedUrl() const { return loadedUrl_; }
    bool isLoading() const { return progressHUD_.isShowing(); }
    bool hasWebView() const { return webView_; }

private:
    bool webView_ = true;
    std::string title_;
    std::string backTitle_;
    std::string loadedUrl_;
    razorbill::RZWaitingScreen progressHUD_;
    int loadSerial_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
