#pragma once
// What a run of the real program plays, captured by OpenAL Soft's wave backend and measured by
// sox. The program mixes its effects and its music through one device.
//
// The backend writes every device into the one file its configuration names, so a device
// opened later would overwrite what an earlier one mixed. The preloaded splitter
// (tests/e2e/programs/split_mix_files.c) sends each open of that file to FILE.0, FILE.1, ... in
// order of opening: the number of files is the number of devices the program opened.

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
        double seconds = 0;         // mixed, silent or not
        double peakDecibels = 0;    // -INFINITY for nothing but zero samples
        double rms = 0;             // of the whole file, 1 for full scale
        double audibleSeconds = 0;  // in 50 ms stretches that peak above -50 dBFS
    };
    // Each device's file in order of opening; a failure is added for a file sox cannot read.
    std::vector<Device> measure() const;

private:
    std::string file_;
};

}  // namespace lftest
