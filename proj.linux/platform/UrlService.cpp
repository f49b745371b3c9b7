/*
 * Takes addresses apart by hand, to decide which may be opened and to turn store addresses into
 * web pages. Both checks start from schemeOf, so a text without a valid scheme fails them early.
 * The parsing helpers keep no state; only shared and install touch the slot that holds the
 * installed service.
 */
#include "platform/UrlService.h"

#include <algorithm>
#include <cctype>

#include "platform/ServiceSlot.h"

namespace razorbill {

namespace {

// A store identifier: 1 to 20 digits.
bool isStoreId(const std::string& text) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

using Slot = ServiceSlot<UrlService>;

}  // namespace

UrlService* UrlService::shared() { return Slot::require("UrlService::shared()", "URL service"); }

void UrlService::install(std::unique_ptr<UrlService> service) { Slot::install(std::move(service)); }

std::string UrlService::schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return std::string();
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string();
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    return scheme;
}

bool UrlService::isOpenable(const std::string& url) {
    for (char c : url) {
        // As a signed char, a byte from 0x80 up would be negative and count as a blank.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    const std::string scheme = schemeOf(url);
    // "mailto:" alone is 7 characters, so at least one must follow it.
    if (scheme == "mailto") return url.size() > 7;
    if (scheme != "http" && scheme != "https") return false;
    // A web address names a host: "https://host...".
    const size_t start = scheme.size() + 1;
    return url.compare(start, 2, "//") == 0 && url.size() > start + 2 && url[start + 2] != '/';
}

const char* const UrlService::kStoreScheme = "itms-apps";

std::string UrlService::storeWebPage(const std::string& storeWebHost, const std::string& appId) {
    return "https://" + storeWebHost + "/app/id" + appId + "?mt=8";
}

std::string UrlService::webPageForStoreUrl(const std::string& storeUrl, const std::string& storeWebHost) {
    if (storeWebHost.empty() || schemeOf(storeUrl) != kStoreScheme) return std::string();
    std::string rest = storeUrl.substr(std::string(kStoreScheme).size() + 1);
    rest = rest.substr(0, rest.find('#'));
    const size_t question = rest.find('?');
    std::string path = rest.substr(0, question);
    // The host is no part of the path.
    if (path.compare(0, 2, "//") == 0) path = path.substr(std::min(path.find('/', 2), path.size()));
    const std::string query = question == std::string::npos ? std::string() : rest.substr(question + 1);

    // The review pages name the game in the query, the product pages in the path.
    for (size_t at = 0; at <= query.size();) {
        // The clamp ends the loop: an unclamped npos plus 1 would wrap to 0 and start over.
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        if (pair.compare(0, 3, "id=") == 0 && isStoreId(pair.substr(3)))
            return storeWebPage(storeWebHost, pair.substr(3));
        at = end + 1;
    }
    std::string found;
    for (size_t at = 0; at <= path.size();) {
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string segment = path.substr(at, end - at);
        if (segment.compare(0, 2, "id") == 0 && isStoreId(segment.substr(2))) found = segment.substr(2);
        at = end + 1;
    }
    return found.empty() ? std::string() : storeWebPage(storeWebHost, found);
}

}  // namespace razorbill
