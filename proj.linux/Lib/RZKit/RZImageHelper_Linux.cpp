/*
 * Copies the picture on the calling thread, saves it to the album on a new thread, and posts the
 * result back through the host to didFinishSaving, which updates the overlay or shows an alert.
 * The mutex guards the thread list only; the overlay flag belongs to the main thread. The shared
 * instance lives in a service slot.
 */
#include "Lib/RZKit/RZImageHelper_Linux.h"

#include <utility>

#include "engine/platform/CCCountedWork.h"
#include "platform/PhotoAlbum.h"
#include "platform/ServiceSlot.h"

namespace {

using Slot = razorbill::ServiceSlot<RZImageHelper_Linux>;

}  // namespace

RZImageHelper_Linux::RZImageHelper_Linux(Host host)
    : _host(std::move(host)), _self(std::make_shared<RZImageHelper_Linux*>(this)) {}

RZImageHelper_Linux::~RZImageHelper_Linux() {
    // Joining comes first, so no save still uses the album; answers already posted but not yet run
    // then find no helper and do nothing.
    waitForSaves();
    *_self = nullptr;
}

RZImageHelper_Linux* RZImageHelper_Linux::sharedImageHelper() { return Slot::get(); }

void RZImageHelper_Linux::setShared(std::unique_ptr<RZImageHelper_Linux> helper) {
    Slot::install(std::move(helper));
}

void RZImageHelper_Linux::waitForSaves() {
    std::vector<std::thread> threads;
    {
        // The list is taken under the lock but joined outside it, so a long save does not block a
        // caller starting another.
        std::lock_guard<std::mutex> guard(_mutex);
        threads.swap(_threads);
    }
    for (std::thread& thread : threads) thread.join();
}

void RZImageHelper_Linux::saveImageToAlbumAsync(engine::CCImage* image, bool showLoading) {
    if (!image) return;
    const bool zh = _host.chinese && _host.chinese();
    // While the overlay is up, a further save does not raise it again.
    if (showLoading && !_hudShown) {
        _hudShown = true;
        if (_host.hud) _host.hud("show", zh ? "正在保存..." : "Saving...");
    }
    CCImage_Linux picture(image);
    PhotoAlbum* album = _host.album;
    const std::string albumName = _host.albumName;
    auto post = _host.postToMainThread;
    // The thread gets copies and a weak handle instead of the helper itself, as its answer may run
    // after the helper is gone.
    std::weak_ptr<RZImageHelper_Linux*> self = _self;
    // Counted from now: on the virtual clock the frame waits for the saved picture's answer.
    const engine::CCCountedWork work;
    std::lock_guard<std::mutex> guard(_mutex);
    _threads.emplace_back([picture = std::move(picture), album, albumName, post, self, work] {
        std::string errorText;
        const bool ok = album && album->saveImage(picture, albumName, &errorText);
        if (!album) errorText = "No photo album.";
        work.post(post, [self, ok, errorText] {
            auto helper = self.lock();
            if (helper && *helper) (*helper)->didFinishSaving(ok, errorText);
        });
    });
}

void RZImageHelper_Linux::didFinishSaving(bool ok, const std::string& errorText) {
    const bool zh = _host.chinese && _host.chinese();
    if (!ok) {
        if (_host.showAlert)
            _host.showAlert(zh ? "保存失败啦" : "Save Failed",
                            std::string(zh ? "保存失败啦, 请重试!" : "Save image failed! Please try again.") +
                                " (" + errorText + ")",
                            zh ? "确定" : "OK");
        // Hidden only if a save raised it; saves without an overlay leave it alone.
        if (_hudShown && _host.hud) _host.hud("hide", "");
    } else if (_hudShown && _host.hud) {
        // The check mark with "Completed", gone after 1.0 s.
        _host.hud("completed", zh ? "保存成功" : "Completed");
    }
    _hudShown = false;
}
