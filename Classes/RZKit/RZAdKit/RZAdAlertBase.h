#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "RZKit/RZAdKit/RZAdIconLoader.h"
#include "RZKit/RZAdKit/RZFeatureAlertView.h"
#include "engine/cocoa/CCGeometry.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

namespace engine {
class CCHttpClient;
class CCHttpResponse;
class CCImage;
class CCLayerColor;
class CCMenu;
class CCMenuItem;
class CCSprite;
}  // namespace engine

namespace razorbill {

class RZAdKitRequest;
class RZAdUnit;

// How the pop-up's panel comes and goes: fading, scaling (with a bounce), or sliding in from
// and out to one side of the window.
enum RZAdAlertAnimationType {
    kRZAdAlertAnimationFade = 1,
    kRZAdAlertAnimationScale = 2,
    kRZAdAlertAnimationLeft = 3,
    kRZAdAlertAnimationRight = 4,
    kRZAdAlertAnimationTop = 5,
    kRZAdAlertAnimationBottom = 6,
    kRZAdAlertAnimationElastic = 7,
};

// The reusable part of the featured-game pop-up: a darkened backdrop that swallows every
// touch, a panel with the game's icon (from the icon cache or downloaded into it), an
// invitation, an install and a close button, the show and dismiss animations and the
// install hand-off. A skin supplies the images, sizes and texts. The icon is read, decoded,
// scaled and cached by an RZAdIconLoader off the main thread and shown a frame after it is
// ready; a cached icon that is refused is downloaded again.
class RZAdAlertBase : public engine::CCLayer, public RZFeatureAlertView {
public:
    // Icon downloads: answers above this size are dropped, and images wider or taller
    // than kMaxIconDimension are refused before their pixels are decoded.
    static constexpr std::size_t kMaxIconBytes = RZAdIconLoader::kMaxIconBytes;
    static constexpr int kMaxIconDimension = RZAdIconLoader::kMaxIconDimension;
    // Seconds an icon download may take in all.
    static constexpr int kIconDownloadTimeout = 30;

    RZAdAlertBase();
    ~RZAdAlertBase() override;

    bool init() override;

    // Shows a game: install item, invitation and icon. Nothing for null.
    void reload(RZAdUnit* unit) override;
    // The icon download's answer (main thread).
    void didLoadIcon(engine::CCHttpClient* client, engine::CCHttpResponse* response);

    void showInNode(engine::CCNode* parent) override;
    virtual void dismiss();
    virtual engine::CCSprite* getBGSprite() = 0;
    virtual engine::CCSize getIconSize() = 0;
    virtual engine::CCPoint getIconPosition() = 0;
    virtual engine::CCMenuItem* getInstallMenuItem() = 0;
    virtual engine::CCMenuItem* getCloseMenuItem() = 0;
    virtual engine::CCNode* getDescriptionNode() = 0;
    virtual engine::CCSprite* getLoadingIconSprite() { return nullptr; }
    virtual int alertTouchPriority();
    virtual int alertZorder();
    virtual int alertTag() { return 0; }
    virtual float alertShadowOpacity() { return 0.7f; }
    virtual void closeAction(engine::CCObject* sender);
    virtual void installAction(engine::CCObject* sender);
    virtual void didDismiss();
    virtual void didShow();

    bool ccTouchBegan(engine::CCTouch* touch, engine::CCEvent* event) override;
    void ccTouchMoved(engine::CCTouch* touch, engine::CCEvent* event) override;
    void ccTouchEnded(engine::CCTouch* touch, engine::CCEvent* event) override;
    void ccTouchCancelled(engine::CCTouch* touch, engine::CCEvent* event) override;

    RZAdUnit* getUnit() const { return m_unit; }
    engine::CCLayerColor* getShadowLayer() const { return m_shadowLayer; }
    engine::CCSprite* getBackground() const { return m_background; }
    engine::CCMenu* getMenu() const { return m_menu; }
    engine::CCMenuItem* getInstallItem() const { return m_installItem; }
    engine::CCNode* getDescription() const { return m_descriptionNode; }
    engine::CCSprite* getLoadingSprite() const { return m_loadingSprite; }
    engine::CCSprite* getIconSprite() const { return m_iconSprite; }
    bool isShowing() const { return m_showing; }
    bool isDismissing() const { return m_dismissing; }
    RZAdAlertAnimationType getAnimationType() const { return m_animationType; }
    int getChosenAction() const { return m_chosenAction; }

    // An image from downloaded icon bytes, refused above the size limits; null on failure.
    static engine::CCImage* createIconImage(const std::vector<char>& bytes);
    // Icon addresses that may be fetched: http and https only.
    static bool isFetchableIconUrl(const char* url);
    // The download request of the unit's icon (autoreleased, no target yet), or null when it
    // has no fetchable icon address.
    static RZAdKitRequest* createIconRequest(RZAdUnit* unit);

protected:
    // Places and scales an icon sprite to the skin's icon box and adds it to the panel.
    void placeIcon(engine::CCSprite* icon);

    void downloadIcon();
    void removeLoadingSprite();
    void startIconWork(std::unique_ptr<RZAdIconLoader> loader, bool fromCache);
    void stopIconWork();
    // Scheduled each frame while the loader works: shows its picture once it is done.
    void collectIcon(float delta);
    void showIconImage(engine::CCImage* image);

    engine::CCLayerColor* m_shadowLayer = nullptr;
    engine::CCSprite* m_background = nullptr;
    engine::CCMenu* m_menu = nullptr;
    RZAdUnit* m_unit = nullptr;
    engine::CCMenuItem* m_installItem = nullptr;
    engine::CCNode* m_descriptionNode = nullptr;
    engine::CCSprite* m_loadingSprite = nullptr;
    engine::CCSprite* m_iconSprite = nullptr;
    bool m_showing = false;
    bool m_dismissing = false;
    RZAdAlertAnimationType m_animationType = kRZAdAlertAnimationScale;
    int m_chosenAction = 0;
    std::unique_ptr<RZAdIconLoader> m_iconLoader;
    bool m_iconFromCache = false;
};

}  // namespace razorbill
