/*
 * Runs the offer list without drawing it: loads offers page by page, describes rows on request and
 * journals what changes. startOver empties the list and requestPage fetches the next page, with
 * loading_ allowing one request at a time; its answer extends offers_ and switches between the
 * loading, failure and list views. Rows start their own icon downloads, and each item reports back
 * through its delegate. Service and alert callbacks hold a weak reference to alive_, so an answer
 * that comes after the controller's destruction does not touch it.
 */
#include "Lib/YouMi/YouMiOfferListController.h"

#include <strings.h>

#include <cmath>

#include "RZKit/RZAdKit/RZAdAlertBase.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "network/HttpClient.h"
#include "platform/AlertService.h"
#include "platform/Journal.h"
#include "platform/PlatformNotifications.h"
#include "platform/UserDefaults.h"

using namespace razorbill;

namespace {

const char kNetwork[] = "youmi";
const int kHelpAlertTag = 100;
const int kDetailAlertTag = 101;

OfferWallService* service() { return OfferWallService::shared(kNetwork); }

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, as it would match everywhere and the loop would
// not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// What differs between phones and tablets: the rows are wider on a tablet.
struct DeviceLayout {
    float textWidth;  // title, description and step
    float pointX;     // the points column
    float moreWidth;  // the more-offers label
};
// Texts start at x 64, so the width and the points column belong together: 64 + 196 = 260 on a
// phone and 64 + 646 = 710 on a tablet, each one point short of pointX.
const DeviceLayout kPhoneLayout{196, 261, 320};
const DeviceLayout kTabletLayout{646, 711, 68};

const engine::ccColor3B kTextGray = engine::ccc3(119, 119, 119);
const engine::ccColor3B kPointOrange = engine::ccc3(253, 174, 56);
const engine::ccColor3B kStepRed = engine::ccc3(235, 74, 25);
const engine::ccColor3B kLightGray = engine::ccc3(170, 170, 170);
const engine::ccColor3B kSeparatorGray = engine::ccc3(205, 205, 205);

YouMiLabelStyle label(float x, float y, float width, float height, const char* font, float size,
                      engine::ccColor3B colour, engine::CCTextAlignment alignment, int lines = 1,
                      float minimumSize = 0) {
    YouMiLabelStyle style;
    style.frame = engine::CCRectMake(x, y, width, height);
    style.font = font;
    style.fontSize = size;
    style.minimumFontSize = minimumSize;
    style.colour = colour;
    style.alignment = alignment;
    style.lines = lines;
    return style;
}

// The status label overlaps the points label on purpose of layout: cellForRow shows one or the
// other. The step label ends at 49 + 28 = 77, just inside the row height of 78 set there.
YouMiOfferCellLook makeCellLook(const DeviceLayout& device) {
    using engine::kCCTextAlignmentCenter;
    using engine::kCCTextAlignmentLeft;
    const float w = device.textWidth;
    const float x = device.pointX;
    YouMiOfferCellLook look;
    look.iconFrame = engine::CCRectMake(7, 14, 48, 48);
    look.title = label(64, 14, w, 18, "Helvetica", 16, engine::ccBLACK, kCCTextAlignmentLeft);
    look.description = label(64, 34, w, 14, "Helvetica", 12, kTextGray, kCCTextAlignmentLeft);
    look.step = label(64, 49, w, 28, "Helvetica", 12, kStepRed, kCCTextAlignmentLeft, 0);
    look.point = label(x, 10, 54, 40, "Helvetica-Bold", 32, kPointOrange, kCCTextAlignmentCenter, 1, 16);
    look.pointName = label(x, 48, 54, 14, "Helvetica", 12, kTextGray, kCCTextAlignmentCenter);
    look.status = label(x, 34, 54, 14, "Helvetica", 12, kLightGray, kCCTextAlignmentCenter);
    return look;
}

YouMiOfferMoreCellLook makeMoreCellLook(const DeviceLayout& device) {
    YouMiOfferMoreCellLook look;
    look.load =
        label(0, 15, device.moreWidth, 20, "Helvetica", 18, engine::ccBLACK, engine::kCCTextAlignmentCenter);
    return look;
}

}  // namespace

// Both looks are built on the first call and live until the program ends, so the reference stays
// valid.
const YouMiOfferCellLook& youMiOfferCellLook(bool tablet) {
    static const YouMiOfferCellLook phone = makeCellLook(kPhoneLayout);
    static const YouMiOfferCellLook pad = makeCellLook(kTabletLayout);
    return tablet ? pad : phone;
}

const YouMiOfferMoreCellLook& youMiOfferMoreCellLook(bool tablet) {
    static const YouMiOfferMoreCellLook phone = makeMoreCellLook(kPhoneLayout);
    static const YouMiOfferMoreCellLook pad = makeMoreCellLook(kTabletLayout);
    return tablet ? pad : phone;
}

// ---- YouMiOfferItem ----

YouMiOfferItem::YouMiOfferItem(const OfferWallOffer& offer) : offer_(offer) {}

// Cancelling raises the download number, which marks an answer still under way as stale.
YouMiOfferItem::~YouMiOfferItem() {
    cancelLoadingIcon();
    CC_SAFE_RELEASE(icon_);
}

// Restarting cancels the running download first. With the first request tagged 1, a restart raises
// the number to 2 on cancelling and 3 on sending, so answer 1 no longer matches. When the address
// is empty or refused, the item is not marked as loading and the delegate hears nothing.
void YouMiOfferItem::startLoadingIcon() {
    cancelLoadingIcon();
    const std::string& url = offer_.iconUrl;
    if (url.empty()) return;
    // Icon addresses come from the network: only the web, under the client's limits.
    if (strncasecmp(url.c_str(), "http://", 7) != 0 && strncasecmp(url.c_str(), "https://", 8) != 0) return;
    loading_ = true;
    auto* request = new engine::CCHttpRequest();
    request->setUrl(url.c_str());
    request->setRequestType(engine::CCHttpRequest::kHttpGet);
    request->setTag(std::to_string(++download_).c_str());
    request->setResponseCallback(this, httpresponse_selector(YouMiOfferItem::didLoadIcon));
    engine::CCHttpClient::getInstance()->send(request);
    request->release();
}

// The request itself is not stopped; only its number becomes outdated. The delegate is not told.
void YouMiOfferItem::cancelLoadingIcon() {
    if (loading_) ++download_;
    loading_ = false;
}

void YouMiOfferItem::didLoadIcon(engine::CCHttpClient*, engine::CCHttpResponse* response) {
    // Drops answers that were cancelled or replaced, before any state changes.
    if (!loading_ || !response || std::to_string(download_) != response->getHttpRequest()->getTag()) return;
    loading_ = false;
    engine::CCImage* image =
        response->isSucceed() ? RZAdAlertBase::createIconImage(*response->getResponseData()) : nullptr;
    // A failed download leaves the present icon in place, and the delegate is told either way.
    // Without an icon, the row may try again the next time it is described.
    if (image) {
        image->retain();
        CC_SAFE_RELEASE(icon_);
        icon_ = image;
    }
    if (delegate_) delegate_->offerItemDidLoadIcon(this, icon_);
}

// ---- YouMiOfferListController ----

YouMiOfferListController::YouMiOfferListController(const std::string& pointName)
    : ViewController(RZGameCommon::isRunOniPad() ? "YouMiOfferListController_iPad"
                                                 : "YouMiOfferListController"),
      tablet_(RZGameCommon::isRunOniPad()),
      pointName_(pointName),
      neverShowHelp_(UserDefaults::standard().boolForKey(kHelpAlertKey, false)) {}

YouMiOfferListController::~YouMiOfferListController() {
    PlatformNotifications::removeObserver(&foregroundObserver_);
    for (YouMiOfferItem* item : offers_) {
        // Items can outlive the list through other references, so they must forget this delegate
        // before being released.
        item->setDelegate(nullptr);
        item->release();
    }
    CC_SAFE_RELEASE(selected_);
}

void YouMiOfferListController::record(const char* event, const std::string& detail) {
    Journal::write("youmi-offers", event,
                   detail.empty() ? JournalFields{} : JournalFields{{"detail", detail}});
}

// Null for the more-offers row and for any row out of range; callers use that to tell the kinds
// apart.
YouMiOfferItem* YouMiOfferListController::item(int row) const {
    return row >= 0 && row < static_cast<int>(offers_.size()) ? offers_[row] : nullptr;
}

void YouMiOfferListController::viewDidLoad() {
    // Removing first keeps a repeated load from leaving two observers, each of which would reload
    // the list.
    PlatformNotifications::removeObserver(&foregroundObserver_);
    PlatformNotifications::addObserver(&foregroundObserver_, "UIApplicationWillEnterForegroundNotification",
                                       [this] { applicationWillEnterForeground(); });
    // Must be set before startOver, because requestPage's answer leaves the views alone while this
    // is false.
    layoutViews_ = true;
    title_ = "免费获取" + pointName_;
    record("title", title_);
    separatorColour_ = kSeparatorGray;
    startOver();
    if (neverShowHelp_) return;
    AlertRequest help;
    help.tag = kHelpAlertTag;
    help.title = title_;
    help.message =
        "请仔细阅读任务规则:\n1. 确保应用从未下载过，更新或者已安装过的应用重新安装，都不可以获得" +
        pointName_ +
        "\n2. 每个应用的要求不一样，请按照要求完成任务\n3. "
        "由于网络原因赠送的奖励可能会延迟到帐，需要耐心等待";
    help.cancelButton = "不再提示";
    help.otherButtons = {"确定"};
    const std::weak_ptr<bool> alive = alive_;
    AlertService::shared()->show(help, [this, alive](int button) {
        // Button 0 is the cancel button, here the one for not showing the help again.
        if (button != 0) return;
        // The player's choice holds even when the screen has gone meanwhile.
        UserDefaults::standard().setBool(kHelpAlertKey, true);
        UserDefaults::standard().synchronize();
        if (!alive.expired()) neverShowHelp_ = true;
    });
}

// Resets paging before asking for page 1. Releasing the items does not harm an open detail prompt,
// since selected_ holds its own reference.
void YouMiOfferListController::startOver() {
    listVisible_ = false;
    failVisible_ = false;
    showLoadingViews(true);
    currentPage_ = 0;
    hasMoreOffers_ = true;
    for (YouMiOfferItem* item : offers_) {
        item->setDelegate(nullptr);
        item->release();
    }
    offers_.clear();
    record("reload", "0");
    requestPage();
}

void YouMiOfferListController::showLoadingViews(bool shown) {
    // Showing starts the icon's turn anew; hiding stops it and the icon stands upright again.
    loadingVisible_ = shown;
    loadingAngle_ = 0;
    record(shown ? "loading-shown" : "loading-hidden");
}

void YouMiOfferListController::advance(float seconds) {
    if (!loadingVisible_ || seconds <= 0) return;
    const float turn = 2 * static_cast<float>(M_PI);
    // Wraps to stay below a full turn: from half a turn, 0.75 seconds lead to 1.25 turns and so to
    // a quarter.
    loadingAngle_ = std::fmod(loadingAngle_ + turn * seconds, turn);
}

void YouMiOfferListController::requestPage() {
    if (loading_) return;
    // Set before the call, so that an answer given at once can clear it again.
    loading_ = true;
    record("clear-url-cache");
    // currentPage_ counts the pages that arrived, so after a failure the same page is asked for
    // again.
    const int page = currentPage_ + 1;
    const std::weak_ptr<bool> alive = alive_;
    service()->requestOffers(page, kPageSize,
                             [this, alive, page](bool ok, const std::vector<OfferWallOffer>& offers) {
                                 if (alive.expired()) return;
                                 loading_ = false;
                                 if (ok) {
                                     currentPage_ += 1;
                                     for (const OfferWallOffer& offer : offers) {
                                         auto* added = new YouMiOfferItem(offer);
                                         added->setDelegate(this);
                                         offers_.push_back(added);
                                     }
                                     // A short page is the last one. With 45 offers the pages
                                     // bring 20, 20 and 5; with 40, a third, empty page ends the
                                     // list.
                                     if (offers.size() < static_cast<size_t>(kPageSize))
                                         hasMoreOffers_ = false;
                                 }
                                 if (!layoutViews_) return;  // dropped meanwhile: nothing to show on
                                 // Only a failed first page shows the failure views. When a later
                                 // page fails, the list stays and its more-offers row remains for
                                 // another try.
                                 if (!ok && page == 1) {
                                     failVisible_ = true;
                                     listVisible_ = false;
                                     showLoadingViews(false);
                                     record("failed");
                                     return;
                                 }
                                 failVisible_ = false;
                                 showLoadingViews(false);
                                 listVisible_ = true;
                                 record("reload", std::to_string(numberOfRows()));
                             });
}

void YouMiOfferListController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    // A view on screen is kept. The offers survive the drop, but the next viewDidLoad starts the
    // list over.
    if (!isViewLoaded() || isInWindow()) return;
    releaseView();
    dropLayoutViews();
}

void YouMiOfferListController::viewDidUnload() {
    ViewController::viewDidUnload();
    dropLayoutViews();
}

void YouMiOfferListController::dropLayoutViews() {
    PlatformNotifications::removeObserver(&foregroundObserver_);
    // A second drop changes nothing more and adds no journal entry.
    if (!layoutViews_) return;
    layoutViews_ = false;
    title_.clear();
    listVisible_ = false;
    failVisible_ = false;
    // Set directly instead of through showLoadingViews, so the journal gets the one entry for the
    // whole drop.
    loadingVisible_ = false;
    loadingAngle_ = 0;
    record("views-dropped");
}

void YouMiOfferListController::backAction() {
    // Does nothing when no controller presents this one.
    if (ViewController* presenting = presentingViewController()) presenting->dismissViewController(true);
}

// Continues with the page that failed and keeps the offers already loaded, unlike startOver.
void YouMiOfferListController::retryAction() {
    listVisible_ = false;
    failVisible_ = false;
    showLoadingViews(true);
    requestPage();
}

void YouMiOfferListController::applicationWillEnterForeground() {
    // A page under way is left to finish: requestPage would refuse a second request, and the
    // running answer would land in the emptied list.
    if (!loading_) startOver();
}

int YouMiOfferListController::numberOfRows() const {
    // The extra row stands for the pages still to come: a full first page of 20 makes 21 rows.
    return static_cast<int>(offers_.size()) + (hasMoreOffers_ ? 1 : 0);
}

// Describes the row as it is now and may start its icon download; a row past the offers becomes
// the more-offers row.
YouMiOfferCell YouMiOfferListController::cellForRow(int row) {
    YouMiOfferCell cell;
    cell.background = (row % 2 == 0) ? 255 : 247;
    YouMiOfferItem* offerItem = item(row);
    if (!offerItem) {
        cell.more = true;
        cell.identifier = "moreCellIdentifier";
        cell.height = 50;
        cell.moreLook = youMiOfferMoreCellLook(tablet_);
        // The row says that it is loading and cannot be selected while a page is under way,
        // otherwise it offers more.
        cell.loadLabel = loading_ ? "玩命加载中..." : "更多";
        cell.selectable = !loading_;
        cell.graySelection = !loading_;
        return cell;
    }
    const OfferWallOffer& offer = offerItem->offer();
    cell.identifier = "appCellIdentifier";
    cell.height = 78;
    cell.look = youMiOfferCellLook(tablet_);
    cell.title = offer.name;
    cell.description = offer.adText;
    cell.step = replaceAll(offer.taskBrief, "{0}", pointName_);
    // An offer without points counts as completed, and the status takes the place of the points
    // and their name.
    if (offer.points > 0) {
        cell.point = "+" + std::to_string(offer.points);
        cell.pointName = pointName_;
        cell.statusHidden = true;
    } else {
        cell.pointHidden = true;
        cell.pointNameHidden = true;
        cell.statusHidden = false;
        cell.status = "已完成";
    }
    // Read before the download starts; an icon that arrives later is journalled by
    // offerItemDidLoadIcon and appears when the row is described again.
    cell.hasIcon = offerItem->icon() != nullptr;
    if (!offerItem->icon() && !offerItem->isLoadingIcon() && !dragging_) offerItem->startLoadingIcon();
    return cell;
}

void YouMiOfferListController::didSelectRow(int row) {
    YouMiOfferItem* offerItem = item(row);
    if (!offerItem) {
        // The row is compared exactly because item also gives null for negative rows and those
        // beyond the end.
        if (row == static_cast<int>(offers_.size()) && hasMoreOffers_ && !loading_) {
            record("more");
            requestPage();
        }
        return;
    }
    const OfferWallOffer& offer = offerItem->offer();
    // A completed offer has nothing to earn, so it goes to the service without the prompt.
    if (offer.points < 1) {
        service()->installOffer(offer);
        return;
    }
    std::string appName;
    // Without an application name, "{2}" is replaced by nothing.
    if (engine::CCString* name = RZGameCommon::getAppName()) appName = name->getString();
    const std::string steps = replaceAll(replaceAll(offer.taskSteps, "{2}", appName), "{0}", pointName_);
    AlertRequest detail;
    detail.tag = kDetailAlertTag;
    detail.title = "赚取 " + std::to_string(offer.points) + " " + pointName_;
    detail.message = "任务要求:\n" + steps;
    detail.cancelButton = "取消";
    detail.otherButtons = {"立即赚取"};
    // The prompt's own reference keeps the offer available even if the list is reloaded before the
    // player answers. A row number would not do, as it could then mean another offer.
    offerItem->retain();
    CC_SAFE_RELEASE(selected_);
    selected_ = offerItem;
    const std::weak_ptr<bool> alive = alive_;
    AlertService::shared()->show(detail, [this, alive](int button) {
        // Button 1 is the first of the other buttons, which accepts the task; cancelling does
        // nothing.
        if (alive.expired() || button != 1 || !selected_) return;
        service()->installOffer(selected_->offer());
    });
}

// Loads missing icons for the rows in view and fetches the next page once the more-offers row is
// reached. Rows must start at 0 or above, since a negative one would be taken for the more-offers
// row.
void YouMiOfferListController::scrollDidEnd(int firstVisible, int lastVisible) {
    for (int row = firstVisible; row <= lastVisible && row < numberOfRows(); ++row) {
        YouMiOfferItem* offerItem = item(row);
        if (offerItem) {
            if (!offerItem->icon() && !offerItem->isLoadingIcon()) offerItem->startLoadingIcon();
        } else if (!loading_) {
            record("more");
            requestPage();
        }
    }
}

void YouMiOfferListController::offerItemDidLoadIcon(YouMiOfferItem* loaded, engine::CCImage*) {
    for (size_t row = 0; row < offers_.size(); ++row) {
        // Matched by identity, as the item does not know its row. The entry is written whether or
        // not the download brought an image.
        if (offers_[row] == loaded) record("icon", std::to_string(row));
    }
}
