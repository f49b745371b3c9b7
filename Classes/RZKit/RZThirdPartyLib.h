#pragma once

namespace razorbill {

// One-shot start-up calls of the advertising, featured-games and share services, made by the
// splash screen in this order. Above the kits it starts, beside none of them.
class RZThirdPartyLib {
public:
    static void initBannerAd();
    static void initInstersitialAd();
    static void initRZAdKit();
    static void initRZShareKit();

    // The one-shot flags back to false (tests).
    static void resetForTesting();
};

}  // namespace razorbill
