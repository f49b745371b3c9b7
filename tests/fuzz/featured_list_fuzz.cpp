// The featured-games list as the server answers it (JSON): any answer gives games or a
// failure, through the request manager's own handler.
#include <cstddef>
#include <cstdint>

#include "RZKit/RZAdKit/RZAdRequestManager.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "engine/cocoa/CCArray.h"
#include "fuzz_support.h"
#include "network/HttpResponse.h"
#include "support/stand_in_services.h"

namespace {

// Reads every field of the games the handler gives.
class ReadingDelegate : public razorbill::RZAdRequestManagerDelegate {
public:
    void didLoadFeatureListFailed(const char*) override {}
    void didLoadFeatureList(engine::CCArray* units) override {
        for (engine::CCObject* item : *units) {
            auto* unit = dynamic_cast<razorbill::RZAdUnit*>(item);
            if (!unit) continue;
            unit->getAppUrl();
            unit->getIconFile();
            unit->getPrice();
            unit->getIconVersion();
        }
    }
    void didLoadWallListFailed(const char*) override {}
    void didLoadWallList(engine::CCArray*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const lftest::StandInServices services;  // the URL service tells which games are installed
    fuzz::AutoreleaseScope scope;
    ReadingDelegate delegate;
    auto* manager = new razorbill::RZAdRequestManager();
    manager->setDelegate(&delegate);
    auto* response = new engine::CCHttpResponse(nullptr);
    response->setSucceed(true);
    response->getResponseData()->assign(data, data + size);
    manager->didLoadFeatureList(nullptr, response);
    response->release();
    manager->release();
    return 0;
}
