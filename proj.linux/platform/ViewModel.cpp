/*
 * Models the window and a chain of controllers. Each controller shares ownership of the one
 * presented over it, which points back with a plain pointer; presenting and dismissing must change
 * both links together. Completions are posted to the main queue, not called directly.
 */
#include "platform/ViewModel.h"

#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/PlatformNotifications.h"

namespace razorbill {

namespace {

// Not owned; the window's destructor clears it, so it does not outlive its window.
Window* s_keyWindow = nullptr;

}  // namespace

ViewController::ViewController(std::string name) : name_(std::move(name)) {
    PlatformNotifications::addObserver(this, "UIApplicationDidReceiveMemoryWarningNotification",
                                       [this] { didReceiveMemoryWarning(); });
}

// The observer captured this, so a warning after destruction would otherwise call a dead object.
ViewController::~ViewController() { PlatformNotifications::removeObserver(this); }

void ViewController::setView(engine::EAGLView* view) {
    view_ = view;
    // Passing null drops the pointer but leaves viewLoaded_ as it was.
    if (view) viewLoaded_ = true;
}

bool ViewController::isInWindow() const {
    if (presenting_) return true;
    const Window* window = Window::keyWindow();
    if (!window) return false;
    return window->rootViewController() == this || (view_ && window->subview() == view_);
}

bool ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) return false;
    // One at a time: to stack another, present it from the controller on top.
    if (presented_) {
        Journal::write("view", "present-refused",
                       {{"over", name_}, {"showing", presented_->name()}, {"wanted", controller->name()}});
        return false;
    }
    presented_ = std::move(controller);
    presented_->presenting_ = this;
    presented_->viewLoaded_ = true;
    Journal::write("view", "present",
                   {{"over", name_}, {"controller", presented_->name()}, {"animated", animated ? "1" : "0"}});
    if (completion) MainQueue::post(std::move(completion));
    return true;
}

bool ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    if (!presented_) return false;
    // A controller presented over the one being closed closes with it.
    if (presented_->presented_) presented_->dismissViewController(animated);
    // Journaled before the reset, while the name can still be read. If A shows B and B shows C,
    // dismissing from A journals C, then B.
    Journal::write("view", "dismiss",
                   {{"controller", presented_->name()}, {"animated", animated ? "1" : "0"}});
    // Others may still share the controller; with this pointer left set, isInWindow would go on
    // answering true.
    presented_->presenting_ = nullptr;
    presented_.reset();
    if (completion) MainQueue::post(std::move(completion));
    return true;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation >= 1 && orientation <= 4;
}

// Bits 1 to 4, one for each accepted orientation: 2 + 4 + 8 + 16 = 30.
unsigned ViewController::supportedInterfaceOrientations() const { return 30; }

Window* Window::keyWindow() { return s_keyWindow; }

Window::Window(float width, float height) : width_(width), height_(height) {}

Window::~Window() {
    if (s_keyWindow == this) s_keyWindow = nullptr;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    root_ = std::move(controller);
}

void Window::addSubview(engine::EAGLView* view) { subview_ = view; }

void Window::makeKeyAndVisible() {
    s_keyWindow = this;
    visible_ = true;
}

// Follows the chain to its end; null when the window has no root.
ViewController* Window::topViewController() const {
    ViewController* top = root_.get();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

}  // namespace razorbill
