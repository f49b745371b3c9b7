/*
 * Sets up a program run whose sound ends in wave files, then measures those files with sox.
 * environment() writes the backend's configuration beside the capture and returns the variables
 * the program must start with; measure() is for afterwards, since it reads the numbered files that
 * run leaves. Each file goes through sox twice, once for its statistics text and once for raw
 * samples from which the audible time is counted.
 */
#include "support/mix_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/save_archive.h"
#include "support/temp_files.h"

namespace lftest {

namespace {

// The number after a line's label in sox's stats, or NaN; "-inf" is -INFINITY.
double statistic(const std::string& stats, const std::string& label) {
    const std::size_t at = stats.find(label);
    if (at == std::string::npos) return NAN;
    // On a last line without a newline, end is npos; the length then comes out huge and substr()
    // cuts it to what is left.
    const std::size_t end = stats.find('\n', at);
    const std::string value = stats.substr(at + label.size(), end - at - label.size());
    if (value.find("-inf") != std::string::npos) return -INFINITY;
    return std::atof(value.c_str());
}

// Seconds of the file, in 50 ms stretches, whose peak is above -50 dB of full scale. sox turns
// the file into 16-bit mono at 8 kHz.
double audibleSeconds(const std::string& file) {
    const std::string raw =
        commandOutput("sox " + shellQuoted(file) + " -t raw -e signed -b 16 -c 1 -r 8000 - 2>/dev/null");
    constexpr std::size_t kStretch = 400;  // samples in 50 ms
    // 32768 * 10^-2.5 is about 103.6, cut to 103, so a stretch needs a peak of at least 104 to
    // count.
    const int threshold = static_cast<int>(32768.0 * std::pow(10.0, -50.0 / 20.0));
    const std::size_t samples = raw.size() / 2;
    int audible = 0;
    for (std::size_t start = 0; start < samples; start += kStretch) {
        int peak = 0;
        for (std::size_t i = start; i < std::min(samples, start + kStretch); ++i) {
            int16_t sample = 0;
            std::memcpy(&sample, raw.data() + 2 * i, 2);
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        if (peak > threshold) ++audible;
    }
    // A shorter last stretch counts as a full one: 8100 samples make 21 stretches, at most 1.05 s.
    return audible * 0.05;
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
        // The files are numbered without gaps, so the first missing or empty one ends the list.
        if (readFile(file).empty()) break;
        // sox prints its statistics on standard error, hence the redirection. If the command
        // fails, the text holds none of the labels, and the NaN check below reports it.
        const std::string stats = commandOutput("sox " + shellQuoted(file) + " -n stats 2>&1");
        Device device;
        device.seconds = statistic(stats, "Length s");
        device.peakDecibels = statistic(stats, "Pk lev dB");
        device.rms = statistic(stats, "RMS lev dB");
        if (std::isnan(device.seconds) || std::isnan(device.peakDecibels) || std::isnan(device.rms)) {
            ADD_FAILURE() << file << ": " << stats;
            break;
        }
        // Decibels become a linear share of full scale: -20 dB gives 0.1, and -INFINITY for
        // silence gives 0.
        device.rms = std::pow(10.0, device.rms / 20.0);
        device.audibleSeconds = audibleSeconds(file);
        devices.push_back(device);
    }
    return devices;
}

}  // namespace lftest
