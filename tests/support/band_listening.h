#pragma once
// For the tests that listen to the private server of scripts/with-pulse.sh through the band statistics, as
// the program does.

#include <algorithm>
#include <chrono>
#include <vector>

#include "BandAnalyzer.h"
#include "pulse_server.h"

namespace audiotest {

// Updates the analysis once per frame until `band` has been the loudest, clearly above silence, for 30
// frames in a row.
inline bool heardInBand(BandAnalyzer& analyzer, int band, std::chrono::seconds deadline = std::chrono::seconds(30)) {
    int frames = 0;
    return pollUntil(
        [&] {
            analyzer.update();
            const bool loud = analyzer.getMaxBandValue() > 50 && analyzer.getLoudestBand() == float(band);
            frames = loud ? frames + 1 : 0;
            return frames >= 30;
        },
        deadline);
}

inline bool allZero(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return v == 0; });
}

}  // namespace audiotest
