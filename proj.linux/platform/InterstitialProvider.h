#pragma once
// A network that can put a full-screen advertisement on screen (AdMob, LiMei, Waps), and
// the order in which the advertising bridge asks them. Main thread.

#include <functional>
#include <vector>

namespace razorbill {

class InterstitialProvider {
public:
    virtual ~InterstitialProvider() = default;
    // Starts loading one, when the network needs to.
    virtual void prepareInterstitialAd() = 0;
    // True when it put an interstitial on screen.
    virtual bool showInterstitialAd() = 0;
};

enum class InterstitialNetwork { AdMob, LiMei, Waps };

// The networks of the program. Each is looked up when it is first asked, so a network the
// order never reaches is never made.
class InterstitialProviders {
public:
    using Lookup = std::function<InterstitialProvider*()>;

    static void install(InterstitialNetwork network, Lookup lookup);
    // Null when none is installed or the lookup gives none.
    static InterstitialProvider* get(InterstitialNetwork network);
    static void reset();
};

// The networks to ask, in order, for the language (Chinese or not) and the priority.
std::vector<InterstitialNetwork> interstitialOrder(bool chinese, int priority);

// Asks the networks of the order in turn until one shows an interstitial; false when none did.
bool showInterstitialInOrder(bool chinese, int priority);

// AdMob always prepares; in Chinese, priority 3 also prepares Waps and priority 1 LiMei.
void prepareInterstitials(bool chinese, int priority);

}  // namespace razorbill
