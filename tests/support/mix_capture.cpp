#include "support/mix_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/save_archive.h"
#include "support/temp_files.h"

namespace lftest {

namespace {

// The number after a line's label in sox's stats, or NaN; "-inf" is -INFINITY.
double statistic(const std::string& stats, const std::string& label) {
    const std::size_t at = stats.find(label);
    if (at == std::string::npos) return NAN;
    const std::size_t end = stats.find('\n', at);
    const std::string value = stats.substr(at + label.size(), end - at - label.size());
    if (value.find("-inf") != std::string::npos) return -INFINITY;
    return std::atof(value.c_str());
}

}  // namespace

MixCapture::MixCapture(std::string file) : file_(std::move(file)) {}

std::vector<std::pair<std::string, std::string>> MixCapture::environment() const {
    const std::string config = file_ + ".alsoft.conf";
    writeText(config, "[general]\ndrivers=wave\n\n[wave]\nfile=" + file_ + "\n");
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return {{"ALSOFT_DRIVERS", "wave"},
            {"ALSOFT_CONF", config},
            {"LF_SPLIT_MIX_FILE", file_},
            {"LD_PRELOAD", LF_SPLIT_MIX_FILES_LIBRARY},
            // The splitter comes before the sanitizer's runtime.
            {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"}};
}

std::vector<MixCapture::Device> MixCapture::measure() const {
    std::vector<Device> devices;
    for (int index = 0; index < 8; ++index) {
        const std::string file = file_ + "." + std::to_string(index);
        if (readFile(file).empty()) break;
        const std::string stats = commandOutput("sox " + shellQuoted(file) + " -n stats 2>&1");
        Device device;
        device.seconds = statistic(stats, "Length s");
        device.peakDecibels = statistic(stats, "Pk lev dB");
        device.rms = statistic(stats, "RMS lev dB");
        if (std::isnan(device.seconds) || std::isnan(device.peakDecibels) || std::isnan(device.rms)) {
            ADD_FAILURE() << file << ": " << stats;
            break;
        }
        device.rms = std::pow(10.0, device.rms / 20.0);
        devices.push_back(device);
    }
    return devices;
}

}  // namespace lftest
