// Resource costs: a file-lookup cache hit against one hash-map lookup, a 500-frame sprite
// sheet property list (XML and binary), and PNG decoding against libpng alone on the same
// file.
#include <benchmark/benchmark.h>
#include <plist/plist.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCImageCodecs.h"

using namespace engine;

namespace {

// A resources folder with a few search folders and one file deep in the last one.
struct Resources {
    std::string root;
    Resources() {
        // mkdtemp writes the folder's real name over the six X's, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/lf_bench_res_XXXXXX";
        root = std::string(mkdtemp(name)) + "/";
        std::system(
            ("mkdir -p '" + root + "640x1136/ui' '" + root + "Sound' '" + root + "Font' '" + root + "ui'")
                .c_str());
        // The file sits in root's own ui folder; none of the three search folders set below holds
        // a copy, and 640x1136/ui stays empty.
        std::ofstream(root + "ui/bg.png") << "x";
        // Both settings belong to the process and outlive this object, so each lookup benchmark
        // builds its own Resources to point them at a folder that exists.
        CCFileUtilsLinux::setResourceRoot(root);
        CCFileUtils::sharedFileUtils()->setSearchPaths({"640x1136/", "Sound/", "Font/"});
    }
    ~Resources() { std::system(("rm -rf '" + root + "'").c_str()); }
};

void BM_FileLookupCacheHit(benchmark::State& state) {
    Resources resources;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // One untimed lookup first, so the timed loop asks only for a name that was already resolved.
    files->fullPathForFilename("ui/bg.png");
    for (auto _ : state) benchmark::DoNotOptimize(files->fullPathForFilename("ui/bg.png"));
}
BENCHMARK(BM_FileLookupCacheHit);

// The floor: one lookup in a hash map of strings, with the key built from a C string.
void BM_HashMapLookupBaseline(benchmark::State& state) {
    std::unordered_map<std::string, std::string> map;
    for (int i = 0; i < 200; ++i) map["name" + std::to_string(i) + ".png"] = "/some/full/path/name.png";
    // This entry makes the find below succeed on every pass, which is why its result is used
    // without a check against end().
    map["ui/bg.png"] = "/tmp/lf_bench_res_XXXXXX/ui/bg.png";
    const char* name = "ui/bg.png";
    for (auto _ : state) {
        std::string key(name);
        auto found = map.find(key);
        // Copying the value is part of the floor. In the usual library strings the 9-character key
        // fits inside the object, while the 34-character path takes a heap allocation.
        benchmark::DoNotOptimize(std::string(found->second));
    }
}
BENCHMARK(BM_HashMapLookupBaseline);

void BM_FileLookupMiss(benchmark::State& state) {
    Resources resources;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    for (auto _ : state) benchmark::DoNotOptimize(files->fullPathForFilename("missing.png"));
}
BENCHMARK(BM_FileLookupMiss);

// A sprite sheet of 500 frames in the usual layout.
std::string sheetXml() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist "
        "version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (int i = 0; i < 500; ++i) {
        // Frames fill a grid of 25 columns in steps of 40 pixels. The last, 499, lands at x = 24 *
        // 40 = 960 and y = 19 * 40 = 760, so its 38-pixel square ends at 998, 798, inside the 1024
        // x 1024 sheet.
        const int x = (i % 25) * 40, y = (i / 25) * 40;
        // One frame's text is under 300 characters. snprintf cuts longer text silently, which
        // would leave broken XML, so the buffer has to grow with the layout.
        char frame[512];
        std::snprintf(
            frame, sizeof(frame),
            "<key>frame_%03d.png</key>\n<dict>\n<key>frame</key>\n<string>{{%d,%d},{38,38}}</string>\n"
            "<key>offset</key>\n<string>{1,-1}</string>\n<key>rotated</key>\n<%s/>\n"
            "<key>sourceColorRect</key>\n<string>{{2,0},{38,38}}</string>\n"
            "<key>sourceSize</key>\n<string>{40,40}</string>\n</dict>\n",
            i, x, y, i % 3 == 0 ? "true" : "false");
        xml += frame;
    }
    xml +=
        "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key>\n<integer>2</integer>\n"
        "<key>realTextureFileName</key>\n<string>sheet.png</string>\n<key>size</key>\n"
        "<string>{1024,1024}</string>\n<key>textureFileName</key>\n<string>sheet.png</string>\n</dict>\n"
        "</dict>\n</plist>\n";
    return xml;
}

void sheetBenchmark(benchmark::State& state, bool binary) {
    char name[] = "/tmp/lf_bench_sheet_XXXXXX";
    const int fd = mkstemp(name);
    std::string bytes = sheetXml();
    if (binary) {
        // libplist reads the XML into a tree and writes that tree in binary form, so both variants
        // hold the same content.
        plist_t root = nullptr;
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
        char* bin = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &bin, &length);
        // Binary data can contain zero bytes, so the copy goes by length, and it is taken before
        // libplist's buffer is freed.
        bytes.assign(bin, length);
        plist_to_bin_free(bin);
        plist_free(root);
    }
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        state.SkipWithError("write");
    close(fd);
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    for (auto _ : state) {
        // The timed part runs from the file name to the release of the finished dictionary, so
        // teardown counts too.
        CCDictionary* sheet = files->createCCDictionaryWithContentsOfFile(name);
        if (!sheet || !sheet->objectForKey("frames")) state.SkipWithError("sheet did not parse");
        if (sheet) sheet->release();
    }
    // Uses the file's size in its own format, so the XML and binary rates have different bases;
    // compare those two by time per pass.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    unlink(name);
}

void BM_SheetPlist500FramesXml(benchmark::State& state) { sheetBenchmark(state, false); }
void BM_SheetPlist500FramesBinary(benchmark::State& state) { sheetBenchmark(state, true); }
BENCHMARK(BM_SheetPlist500FramesXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SheetPlist500FramesBinary)->Unit(benchmark::kMicrosecond);

// libplist's XML parse alone on the same text: the floor for the engine's reading.
void BM_SheetPlist500FramesLibplistOnly(benchmark::State& state) {
    const std::string bytes = sheetXml();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
        if (!root) state.SkipWithError("parse");
        plist_free(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_SheetPlist500FramesLibplistOnly)->Unit(benchmark::kMicrosecond);

// A 1024 x 1024 RGBA picture with smooth areas, noise and varied alpha, as PNG.
const std::vector<unsigned char>& pngFile() {
    // Built once, on the first call, and kept for the whole run. Both decoders ask for it before
    // their loops, so they get the same bytes and the encoding is never timed.
    static const std::vector<unsigned char> file = [] {
        const int size = 1024;
        std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
        // A fixed seed gives the same noise, and so the same picture, on every run.
        std::mt19937 random(7);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                unsigned char* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
                p[0] = static_cast<unsigned char>(x / 4);
                p[1] = static_cast<unsigned char>(y / 4);
                // The sum can reach 255 + 15 = 270; the cast wraps that to 14, which adds a few
                // sharp jumps to the noise.
                p[2] = static_cast<unsigned char>((x + y) / 8 + random() % 16);
                // Squares of 64 pixels alternate between opaque and a ramp from 128 to 255: x =
                // 70, y = 0 gives 255, and x = 10, y = 0 gives 138.
                p[3] = static_cast<unsigned char>(((x / 64 + y / 64) % 2) ? 255 : 128 + (x % 128));
            }
        unsigned char* encoded = nullptr;
        size_t length = 0;
        image_codecs::encodePng(pixels.data(), size, size, 4, &encoded, &length);
        std::vector<unsigned char> bytes(encoded, encoded + length);
        std::free(encoded);
        return bytes;
    }();
    return file;
}

void BM_PngDecodeEngine(benchmark::State& state) {
    // A copy made before timing starts; it gives a non-const data() pointer and leaves the shared
    // bytes alone.
    std::vector<unsigned char> file = pngFile();
    for (auto _ : state) {
        CCImage* image = new CCImage();
        if (!image->initWithImageData(file.data(), static_cast<int>(file.size()), CCImage::kFmtPng))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image->getData());
        image->release();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_PngDecodeEngine)->Unit(benchmark::kMillisecond);

// libpng's own simplified reader on the same bytes, straight to RGBA.
void BM_PngDecodeLibpngAlone(benchmark::State& state) {
    const std::vector<unsigned char>& file = pngFile();
    for (auto _ : state) {
        png_image image;
        // libpng's simplified reader requires a zeroed struct with its version set before the
        // begin call.
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) state.SkipWithError("begin");
        // The begin call fills the format in from the file's header, so the override comes after
        // it. It also comes before PNG_IMAGE_SIZE, which works from the format: 1024 * 1024 * 4 =
        // 4,194,304 bytes.
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means tightly packed rows, which is the layout the buffer was sized
        // for.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) state.SkipWithError("finish");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_PngDecodeLibpngAlone)->Unit(benchmark::kMillisecond);

}  // namespace
