#pragma once
// What a run of the real program plays, captured by OpenAL Soft's wave backend: one WAV file per
// output device (the effects and the music each open one), measured by sox.
//
// The backend writes every device into the one file its configuration names, so the device
// opened later overwrites what the earlier one mixed. The preloaded splitter
// (tests/e2e/programs/split_mix_files.c) sends each open of that file to FILE.0, FILE.1, ... in
// order of opening.

#include <string>
#include <utility>
#include <vector>

namespace lftest {

class MixCapture {
public:
    // Captures into FILE.0, FILE.1, ...; the backend's configuration file lies beside them.
    explicit MixCapture(std::string file);

    // What the program's environment needs for the capture.
    std::vector<std::pair<std::string, std::string>> environment() const;

    struct Device {
        double seconds = 0;       // mixed, silent or not
        double peakDecibels = 0;  // -INFINITY for nothing but zero samples
        double rms = 0;           // of the whole file, 1 for full scale
    };
    // Each device's file in order of opening; a failure is added for a file sox cannot read.
    std::vector<Device> measure() const;

private:
    std::string file_;
};

}  // namespace lftest
