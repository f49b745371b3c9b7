#include "platform/UrlService.h"

#include <cctype>

#include "platform/StandInUrlService.h"

namespace razorbill {

namespace {

std::unique_ptr<UrlService>& slot() {
    static std::unique_ptr<UrlService> service;
    return service;
}

}  // namespace

UrlService* UrlService::shared() {
    if (!slot()) slot() = std::make_unique<StandInUrlService>();
    return slot().get();
}

void UrlService::install(std::unique_ptr<UrlService> service) { slot() = std::move(service); }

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
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    const std::string scheme = schemeOf(url);
    if (scheme == "mailto") return url.size() > 7;
    if (scheme != "http" && scheme != "https") return false;
    // A web address names a host: "https://host...".
    const size_t start = scheme.size() + 1;
    return url.compare(start, 2, "//") == 0 && url.size() > start + 2 && url[start + 2] != '/';
}

}  // namespace razorbill
