#pragma once
// The YouMi offer screens as a headless view model: the list of the service's offers, page
// by page, with their icons, task texts and the detail prompt. What the screen shows is kept
// here for tests and written to the journal ("youmi-offers") as it changes. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "engine/ccTypes.h"
#include "engine/cocoa/CCObject.h"
#include "platform/OfferWallService.h"
#include "platform/ViewModel.h"

namespace engine {
class CCHttpClient;
class CCHttpResponse;
class CCImage;
}  // namespace engine

class YouMiOfferItem;

// Told when an item's icon download ends (with the icon, or none).
class YouMiOfferItemDelegate {
public:
    virtual ~YouMiOfferItemDelegate() = default;
    virtual void offerItemDidLoadIcon(YouMiOfferItem* item, engine::CCImage* icon) = 0;
};

// One offer and its icon.
class YouMiOfferItem : public engine::CCObject {
public:
    explicit YouMiOfferItem(const razorbill::OfferWallOffer& offer);
    ~YouMiOfferItem() override;

    const razorbill::OfferWallOffer& offer() const { return offer_; }
    engine::CCImage* icon() const { return icon_; }
    bool isLoadingIcon() const { return loading_; }
    void setDelegate(YouMiOfferItemDelegate* delegate) { delegate_ = delegate; }

    // Downloads the small icon (http or https, 30 s at most); nothing without an address.
    void startLoadingIcon();
    void cancelLoadingIcon();
    void didLoadIcon(engine::CCHttpClient* client, engine::CCHttpResponse* response);

private:
    razorbill::OfferWallOffer offer_;
    engine::CCImage* icon_ = nullptr;
    bool loading_ = false;
    int download_ = 0;  // the running download's number; answers of others are dropped
    YouMiOfferItemDelegate* delegate_ = nullptr;
};

// How one label of a row is laid out and drawn; every label has a clear background.
struct YouMiLabelStyle {
    engine::CCRect frame;  // points
    std::string font;
    float fontSize = 0;
    float minimumFontSize = 0;  // shrinks to fit its width down to this size; 0: never shrinks
    engine::ccColor3B colour = engine::ccBLACK;
    engine::CCTextAlignment alignment = engine::kCCTextAlignmentLeft;
    int lines = 1;  // 0: as many as the text needs
};

// The subviews of an offer row on this device.
struct YouMiOfferCellLook {
    engine::CCRect iconFrame;
    YouMiLabelStyle title, description, step, point, pointName, status;
};

// The one label of the more-offers row on this device.
struct YouMiOfferMoreCellLook {
    YouMiLabelStyle load;
};

const YouMiOfferCellLook& youMiOfferCellLook(bool tablet);
const YouMiOfferMoreCellLook& youMiOfferMoreCellLook(bool tablet);

// What one row shows.
struct YouMiOfferCell {
    bool more = false;  // the more-offers row
    std::string identifier;
    float height = 0;
    unsigned char background = 255;  // grey level
    bool graySelection = true;       // selected rows turn gray
    // Offer rows.
    YouMiOfferCellLook look;
    std::string title, description, step, point, pointName, status;
    bool pointHidden = false, pointNameHidden = false, statusHidden = true;
    bool hasIcon = false;
    // The more-offers row.
    YouMiOfferMoreCellLook moreLook;
    std::string loadLabel;
    bool selectable = true;
};

class YouMiOfferListController : public razorbill::ViewController, public YouMiOfferItemDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr const char* kHelpAlertKey = "YouMiOfferHelpAlertKey";

    explicit YouMiOfferListController(const std::string& pointName);
    ~YouMiOfferListController() override;

    void viewDidLoad();
    void backAction();
    void retryAction();
    void applicationWillEnterForeground();

    int numberOfRows() const;
    YouMiOfferCell cellForRow(int row);
    void didSelectRow(int row);
    // Scrolling came to rest with these rows in view.
    void scrollDidEnd(int firstVisible, int lastVisible);

    void offerItemDidLoadIcon(YouMiOfferItem* item, engine::CCImage* icon) override;

    bool prefersStatusBarHidden() const override { return true; }
    // Off screen, the view and the layout file's views are dropped; viewDidLoad makes them again.
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;

    // The frame clock: the loading icon turns while the loading views are shown.
    void advance(float seconds);

    // The views of the layout file exist (from viewDidLoad until they are dropped).
    bool hasLayoutViews() const { return layoutViews_; }
    const std::string& titleText() const { return title_; }
    bool isListVisible() const { return listVisible_; }
    bool areFailViewsVisible() const { return failVisible_; }
    bool areLoadingViewsVisible() const { return loadingVisible_; }
    // Radians in [0, 2 pi): a turn a second, for as long as the loading views are shown.
    float loadingIconAngle() const { return loadingAngle_; }
    engine::ccColor3B tableSeparatorColour() const { return separatorColour_; }
    bool isLoading() const { return loading_; }
    bool hasMoreOffers() const { return hasMoreOffers_; }
    int currentPage() const { return currentPage_; }
    bool neverShowHelp() const { return neverShowHelp_; }
    YouMiOfferItem* item(int row) const;

private:
    void startOver();
    void requestPage();
    void showLoadingViews(bool shown);
    void dropLayoutViews();
    void record(const char* event, const std::string& detail = std::string());

    bool tablet_;  // the layout file and the rows' look are the tablet's
    std::string pointName_;
    // Owner of the foreground observation, apart from the base's memory-warning one.
    const char foregroundObserver_ = 0;
    bool layoutViews_ = false;
    std::string title_;
    bool neverShowHelp_ = false;
    int currentPage_ = 0;
    std::vector<YouMiOfferItem*> offers_;  // retained
    bool loading_ = false;
    bool hasMoreOffers_ = true;
    YouMiOfferItem* selected_ = nullptr;  // retained
    bool listVisible_ = false;
    bool failVisible_ = false;
    bool loadingVisible_ = false;
    float loadingAngle_ = 0;
    engine::ccColor3B separatorColour_ = engine::ccBLACK;
    bool dragging_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
