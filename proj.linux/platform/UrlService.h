#pragma once
// Opening URLs and probing whether the system can open them. Only http, https and mailto
// are ever opened; other schemes only answer the probe (applications "installed" by the
// settings or the script). A desktop has no store application: its addresses are opened as
// the store's web page (webPageForStoreUrl).

#include <memory>
#include <string>

namespace razorbill {

class UrlService {
public:
    // The installed one; the program stops when none is.
    static UrlService* shared();
    static void install(std::unique_ptr<UrlService> service);

    virtual ~UrlService() = default;
    virtual bool canOpenUrl(const std::string& url) = 0;
    // False when the URL is refused.
    virtual bool openUrl(const std::string& url) = 0;

    // The scheme before ":" in lower case; empty when the text has no valid scheme.
    static std::string schemeOf(const std::string& url);
    // http, https or mailto, with no control characters or blanks anywhere in the URL.
    static bool isOpenable(const std::string& url);

    // The scheme of the store application's addresses (review and product pages).
    static const char* const kStoreScheme;
    // A game's page on the store's web host: "https://HOST/app/idID?mt=8".
    static std::string storeWebPage(const std::string& storeWebHost, const std::string& appId);
    // The web page of the game a store address names: its store identifier (the query's "id",
    // else a path segment "id<digits>"; 1 to 20 digits) on the store's web host. Nothing else
    // of the address is kept. Empty when it is no store address or names no identifier.
    static std::string webPageForStoreUrl(const std::string& storeUrl, const std::string& storeWebHost);
};

}  // namespace razorbill
