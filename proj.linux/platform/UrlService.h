#pragma once
// Opening URLs and probing whether the system can open them. Only http, https and mailto
// are ever opened; other schemes only answer the probe (applications "installed" by the
// settings or the script).

#include <memory>
#include <string>

namespace razorbill {

class UrlService {
public:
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
};

}  // namespace razorbill
