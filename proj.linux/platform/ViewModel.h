#pragma once
// The platform's view model: a window, its root view controller and view controllers
// presented modally over it (share sheet, store page, leaderboard, interstitial). The GL
// view draws the frame; presented controllers are model objects the stand-ins open and
// close, journaled as "view". Main thread.

#include <functional>
#include <memory>
#include <string>

namespace engine {
class EAGLView;
}

namespace razorbill {

class ViewController {
public:
    // Every controller hears the application's memory warnings, as the platform's do.
    explicit ViewController(std::string name);
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    const std::string& name() const { return name_; }

    // The GL view shown by this controller (the root's); not owned.
    engine::EAGLView* view() const { return view_; }
    void setView(engine::EAGLView* view);
    // The controller's view exists: given, or made when the controller was first presented.
    bool isViewLoaded() const { return viewLoaded_; }
    // Its view is on screen: presented, or the key window's root (or the root's subview).
    bool isInWindow() const;

    // Presents over this controller. Refused (false, journaled "present-refused") while this
    // controller already presents one; completion runs at the next frame when presented.
    bool presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Closes the controller presented over this one; false when there is none.
    bool dismissViewController(bool animated, std::function<void()> completion = nullptr);
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* presentingViewController() const { return presenting_; }

    // Orientation answers of the platform (orientation values 1 to 4, mask bits).
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    virtual unsigned supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // The platform's handling keeps every view; controllers drop what they can rebuild.
    virtual void didReceiveMemoryWarning() {}
    // Called after the controller's view was dropped.
    virtual void viewDidUnload() {}

protected:
    // Forgets the view; it is made again on the next presentation.
    void releaseView() { viewLoaded_ = false; }

private:
    std::string name_;
    engine::EAGLView* view_ = nullptr;
    bool viewLoaded_ = false;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
};

// The application window: the root view controller's view fills it.
class Window {
public:
    static Window* keyWindow();

    // Frame in pixels.
    Window(float width, float height);
    ~Window();

    float width() const { return width_; }
    float height() const { return height_; }

    void setRootViewController(std::shared_ptr<ViewController> controller);
    ViewController* rootViewController() const { return root_.get(); }
    // Below system version 6 the root controller's view is added as a subview instead.
    void addSubview(engine::EAGLView* view);
    engine::EAGLView* subview() const { return subview_; }

    void makeKeyAndVisible();
    bool isVisible() const { return visible_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool isStatusBarHidden() const { return statusBarHidden_; }

    // The controller on top: the last presented one, else the root.
    ViewController* topViewController() const;

private:
    float width_;
    float height_;
    std::shared_ptr<ViewController> root_;
    engine::EAGLView* subview_ = nullptr;
    bool visible_ = false;
    bool statusBarHidden_ = false;
};

}  // namespace razorbill
