#pragma once
// What the offer-wall adapters share: deadlines for their requests, the "Connecting..."
// waiting screen, their one-button alerts, the language of their texts and reading a balance.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/cocoa/CCObject.h"

namespace razorbill {

struct OfferWallBalance;

// The one instance of an offer-wall adapter, made on first use; purgeShared() drops it (tests).
// An adapter derives from it and names its shared() after itself.
template <class Adapter>
class RZSharedAdapter {
public:
    static Adapter* shared() {
        std::shared_ptr<Adapter>& instance = slot();
        if (!instance) instance.reset(new Adapter());
        return instance.get();
    }
    static void purgeShared() { slot().reset(); }

protected:
    // For presenting the adapter as a view controller.
    static std::shared_ptr<Adapter> sharedPointer() { return slot(); }

private:
    // Not destroyed at exit: an adapter's destructor speaks to platform services that may be
    // gone by then.
    static std::shared_ptr<Adapter>& slot() {
        static auto* instance = new std::shared_ptr<Adapter>();
        return *instance;
    }
};

// Deadlines counted in frame time: a request a network never answers ends after
// kRequestTimeout seconds of frames. Main thread.
class RZRequestTimer : public engine::CCObject {
public:
    static constexpr float kRequestTimeout = 30.0f;

    static RZRequestTimer* shared();

    // Runs expired after the seconds unless cancelled first; an id for cancel.
    int start(float seconds, std::function<void()> expired);
    void cancel(int id);
    size_t pending() const { return deadlines_.size(); }

    void update(float dt) override;

private:
    RZRequestTimer();
    struct Deadline {
        float left;
        std::function<void()> expired;
    };
    std::map<int, Deadline> deadlines_;
    int nextId_ = 1;
    bool scheduled_ = false;
};

// One in-flight request of an adapter: a flag that is set while it runs, ended by its
// answer or by its deadline, whichever comes first; a late answer is recognised and
// dropped.
class RZInFlight {
public:
    ~RZInFlight();
    bool running() const { return running_; }
    // Marks the request running; onTimeout runs if no answer ends it in time. Returns the
    // token its answer must present.
    int begin(std::function<void()> onTimeout = nullptr, float seconds = RZRequestTimer::kRequestTimeout);
    // Ends the request when the token is the running one's; false for a late answer.
    bool end(int token);
    // Ends whatever runs (the adapter gives up on it).
    void abandon();

private:
    bool running_ = false;
    int token_ = 0;
    int timer_ = 0;
};

// The modal "Connecting..." screen over the window: journaled ("overlay") and known to
// tests.
class RZWaitingScreen {
public:
    // Dismisses an earlier screen of the owner first.
    void show(const std::string& owner, const std::string& text);
    void dismiss();
    bool isShowing() const { return showing_; }
    const std::string& text() const { return text_; }

private:
    bool showing_ = false;
    std::string owner_;
    std::string text_;
};

bool RZOfferWallIsChinese();
// "正在连接..." or "Connecting...".
std::string RZOfferWallWaitText();
// A platform alert with a title, a message and the one button "确定" or "OK".
void RZOfferWallAlert(const std::string& title, const std::string& message);
// The balance's amount when the answer carries one that is a whole decimal number within the
// int range; the networks' texts need not be numbers.
bool RZOfferWallAmount(const OfferWallBalance& balance, int* amount);

}  // namespace razorbill
