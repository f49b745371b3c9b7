// Addresses put to the URL service (store pages, featured games, share links): the scheme
// and openable checks and the store page rewriting take any text. The input is the address,
// then after a zero byte the store host or app id.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "platform/UrlService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(bytes, 0, size);
    const size_t split = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
    const std::string url(bytes, split);
    const std::string other = split < size ? std::string(bytes + split + 1, size - split - 1) : std::string();
    razorbill::UrlService::schemeOf(url);
    razorbill::UrlService::isOpenable(url);
    razorbill::UrlService::webPageForStoreUrl(url, other);
    razorbill::UrlService::storeWebPage(other, url);
    return 0;
}
