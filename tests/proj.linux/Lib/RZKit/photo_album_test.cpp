#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Lib/RZKit/RZImageHelper_Linux.h"
#include "engine/platform/CCImage.h"
#include "platform/ControlScript.h"
#include "platform/PhotoAlbum.h"
#include "platform/StandInPhotoAlbum.h"
#include "support/temp_files.h"

using razorbill::StandInPhotoAlbum;

namespace {

class PhotoAlbumTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the host is filled in, because host.album is taken from
        // PhotoAlbum::shared().
        PhotoAlbum::install(std::make_unique<StandInPhotoAlbum>(folder / "Pictures"));
        RZImageHelper_Linux::Host host;
        host.album = PhotoAlbum::shared();
        host.albumName = "Lanternfall";
        // The saving thread may post while the test thread is running, so the queue is only
        // touched under the mutex.
        host.postToMainThread = [this](std::function<void()> job) {
            std::lock_guard<std::mutex> guard(mutex);
            posted.push_back(std::move(job));
        };
        // Step and label are joined by one space, so a step with an empty label keeps a trailing
        // space, as in "hide ".
        host.hud = [this](const std::string& step, const std::string& label) {
            hud.push_back(step + " " + label);
        };
        host.showAlert = [this](const std::string& title, const std::string& message, const std::string&) {
            alerts.push_back(title + ": " + message);
        };
        host.chinese = [] { return false; };
        helper = std::make_unique<RZImageHelper_Linux>(host);
    }
    void TearDown() override {
        // The helper was handed the installed album, so it goes before that album is replaced.
        helper.reset();
        PhotoAlbum::install(nullptr);
    }

    // A "service ..." line of the control script, through the stand-in's verbs.
    static void script(const razorbill::ScriptArgs& words) {
        razorbill::ScriptRegistry registry;
        registry.add(StandInPhotoAlbum::scriptVerbs());
        // find() tells how many leading words name the verb; the rest are its arguments. For
        // "photo-album fail The disk is full." the name takes 2 words and 4 are left.
        size_t nameWords = 0;
        const razorbill::ScriptServiceVerb* verb = registry.find(words, &nameWords);
        ASSERT_NE(verb, nullptr);
        const razorbill::ScriptArgs args(words.begin() + static_cast<std::ptrdiff_t>(nameWords), words.end());
        ASSERT_EQ(verb->check(args), "");
        verb->run(args);
    }

    // A 3 x 3 opaque green engine image; the caller holds one reference.
    engine::CCImage* greenImage() {
        std::vector<unsigned char> pixels(3 * 3 * 4, 0);
        // Four bytes a pixel: bytes 1 and 3 (green and alpha) become 255, while red and blue keep
        // the 0 of the constructor.
        for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = pixels[i + 3] = 255;
        auto* image = new engine::CCImage();
        image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), engine::CCImage::kFmtRawData,
                                 3, 3, 8);
        return image;
    }

    // Waiting first ensures the saves have posted their jobs. The queue is swapped out under the
    // lock and run without it, since a job that posts again would lock the same mutex and hang.
    void settle() {
        helper->waitForSaves();
        std::vector<std::function<void()>> jobs;
        {
            std::lock_guard<std::mutex> guard(mutex);
            jobs.swap(posted);
        }
        for (auto& job : jobs) job();
    }

    lftest::TempFolder folder;
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::string> hud;
    std::vector<std::string> alerts;
    std::unique_ptr<RZImageHelper_Linux> helper;
};

TEST_F(PhotoAlbumTest, SavesIntoTheAlbumFolderWhileTheEngineImageIsAlreadyGone) {
    engine::CCImage* image = greenImage();
    helper->saveImageToAlbumAsync(image, true);
    image->release();  // the saving thread holds only its own copy
    // A null picture leaves no trace: hud below holds the two steps of a single save, and no alert
    // appears.
    helper->saveImageToAlbumAsync(nullptr, true);
    settle();
    const std::string path = folder / "Pictures/Lanternfall/image-1.png";
    std::string read;
    // If the pipe cannot be opened, read stays empty and the comparison below fails.
    if (FILE* pipe =
            popen(("/usr/bin/python3 -c 'from PIL import Image; import sys; im=Image.open(sys.argv[1]); "
                   "print(im.size, im.getpixel((1,1)))' '" +
                   path + "'")
                      .c_str(),
                  "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, pipe)) read += buffer;
        pclose(pipe);
    }
    EXPECT_EQ(read, "(3, 3) (0, 255, 0, 255)\n");
    EXPECT_EQ(hud, (std::vector<std::string>{"show Saving...", "completed Completed"}));
    EXPECT_TRUE(alerts.empty());
}

// The script's failure reaches the installed album.
TEST_F(PhotoAlbumTest, AFailedSaveExplainsAndHidesTheOverlay) {
    // The words after the verb come back, joined by spaces, in the brackets of the alert.
    script({"photo-album", "fail", "The", "disk", "is", "full."});
    engine::CCImage* image = greenImage();
    helper->saveImageToAlbumAsync(image, true);
    image->release();
    settle();
    EXPECT_EQ(alerts, std::vector<std::string>{
                          "Save Failed: Save image failed! Please try again. (The disk is full.)"});
    EXPECT_EQ(hud, (std::vector<std::string>{"show Saving...", "hide "}));
    EXPECT_TRUE(lftest::readFile(folder / "Pictures/Lanternfall/image-1.png").empty());
}

// A picture that cannot be written says why in the system's words.
TEST_F(PhotoAlbumTest, APictureThatCannotBeWrittenGivesTheSystemsReason) {
    // With a plain file in the folder's place, creating anything beneath it fails with ENOTDIR.
    lftest::writeText(folder / "Pictures", "a file where the folder should be");
    engine::CCImage* image = greenImage();
    helper->saveImageToAlbumAsync(image, true);
    image->release();
    settle();
    EXPECT_EQ(alerts,
              std::vector<std::string>{"Save Failed: Save image failed! Please try again. (The picture "
                                       "could not be written: " +
                                       std::string(std::strerror(ENOTDIR)) + ")"});
}

}  // namespace
