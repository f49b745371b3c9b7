#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CCImage_Linux.h"

namespace engine {
class CCImage;
}
class PhotoAlbum;

// Saves an engine image into the photo album named after the bundle, on a thread of its
// own, with a waiting overlay and a result message. The pixels are copied on the main
// thread before the thread starts: the thread never touches the engine image.
class RZImageHelper_Linux {
public:
    struct Host {
        PhotoAlbum* album = nullptr;
        std::string albumName;  // the bundle name
        std::function<void(std::function<void()>)> postToMainThread;
        // The waiting overlay: "show" with a label, "completed" with a label, "hide".
        std::function<void(const std::string& step, const std::string& label)> hud;
        std::function<void(const std::string& title, const std::string& message, const std::string& button)>
            showAlert;
        std::function<bool()> chinese;
    };

    explicit RZImageHelper_Linux(Host host);
    // Waits for saves still running.
    ~RZImageHelper_Linux();

    // The program's helper (null until the program installs one).
    static RZImageHelper_Linux* sharedImageHelper();
    static void setShared(std::unique_ptr<RZImageHelper_Linux> helper);

    void saveImageToAlbumAsync(engine::CCImage* image, bool showLoading);
    // Blocks until every save started so far has ended on its thread (not its answer).
    void waitForSaves();

private:
    void didFinishSaving(bool ok, const std::string& errorText);

    Host _host;
    bool _hudShown = false;
    std::mutex _mutex;
    std::vector<std::thread> _threads;
    std::shared_ptr<RZImageHelper_Linux*> _self;
};
