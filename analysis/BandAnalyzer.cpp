#include "BandAnalyzer.h"

#include <cmath>

#include "ofMath.h"
#include "ofxFft.h"

namespace {

constexpr int kFftSize = 16384;
constexpr int kAudioBlockFrames = 256;
constexpr int kSampleRate = 48000;
constexpr int kInitialHistoryLength = 200;
constexpr float kInitialMaxHistoryValue = 200.0f;
constexpr float kBinScale = 10000.0f;  // amplitudes are tiny; levels are read in these units

// Group bounds as fractions of the band count (the mid group opens at 0.33, below where low closes).
constexpr double kLowEnd = 0.333;
constexpr double kMidStart = 0.33;
constexpr double kHighStart = 0.666;
constexpr double kGroupDivisor = 0.333;

void dropOldest(std::vector<float>& history) {
    if (!history.empty()) history.erase(history.begin());
}

float mean(const std::vector<float>& values, size_t count) {
    float sum = 0;
    for (size_t i = 0; i < count; ++i) sum += values[i];
    return sum / static_cast<float>(count);
}

}  // namespace

void BandAnalyzer::setup() {
    easyFft.setup(kFftSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kAudioBlockFrames, kSampleRate);
    easyFft.setUseNormalization(false);

    historyLength = kInitialHistoryLength;
    lowHistory.assign(kInitialHistoryLength, 0.0f);
    midHistory.assign(kInitialHistoryLength, 0.0f);
    highHistory.assign(kInitialHistoryLength, 0.0f);
    superLowHistory.assign(kInitialHistoryLength, 0.0f);
    maxHistory.assign(kInitialHistoryLength, kInitialMaxHistoryValue);

    recordHistories = false;
    exponentCurve = 1.0f;
    numBands = 32;
    fftPercentage = 0.14f;
    averageMax = 0;
    maxBandValue = 0;
    noisiness = 0;
    loudestBand = 0;
    delta = 0;
    normalizeOverHistory = false;
    maxVolume = 400;
}

void BandAnalyzer::update() {
    easyFft.update();
    if (recordHistories && static_cast<long long>(lowHistory.size()) > historyLength) {
        dropOldest(highHistory);
        dropOldest(midHistory);
        dropOldest(lowHistory);
        dropOldest(superLowHistory);
    }
    if (static_cast<long long>(maxHistory.size()) > historyLength) dropOldest(maxHistory);
    computeBands(easyFft.getBins(), fftPercentage, numBands);
}

void BandAnalyzer::computeBands(std::vector<float>& bins, float percentage, int count) {
    numBands = count;
    fftPercentage = percentage;
    bands.clear();
    maxBandValue = 0;
    if (count > 0) bands.assign(static_cast<size_t>(count), 0.0f);

    // Band b covers the real interval [b used / n, (b + 1) used / n). Rounding must not move an edge bin
    // into or out of a band (in float it does, for some counts and fractions), so the edges are worked out
    // from products that double holds exactly: used (the bin count times a float) and b used.
    // "j < end" is then the exact j n < (b + 1) used, and the one rounded quotient, b used / n, never
    // rounds across a whole number.
    const int binCount = static_cast<int>(bins.size());
    const double used = static_cast<double>(binCount) * static_cast<double>(percentage);
    const double width = count > 0 ? used / count : 0.0;

    for (int b = 0; b < count; ++b) {
        const double start = b * used / count;
        const double endTimesCount = (b + 1) * used;
        // Adjacent bands share the bin holding their boundary. Reads stay inside the spectrum whatever
        // fraction is asked for.
        int first = binCount;
        if (start < binCount) first = start > 0 ? static_cast<int>(start) : 0;
        float sum = 0;
        for (int j = first; j < binCount && static_cast<double>(j) * count < endTimesCount; ++j) {
            sum += bins[j] * kBinScale;
        }

        // b to the power 1 is b itself: skip the power function in the program's (only) setting.
        const float position = static_cast<float>(b);
        const float curved = exponentCurve == 1.0f ? position : std::pow(position, exponentCurve);
        const float weight = curved / static_cast<float>(count) + 1.0f;
        bands[b] = width != 0 ? static_cast<float>(std::fabs(sum / width * weight)) : 0.0f;
        if (bands[b] > maxBandValue) {
            maxBandValue = bands[b];
            loudestBand = b;
        }
    }

    maxHistory.push_back(maxBandValue);
    averageMax = mean(maxHistory, maxHistory.size());

    lowAverage = 0;
    midAverage = 0;
    highAverage = 0;
    const double n = count;
    for (int j = 0; j < count; ++j) {
        if (normalizeOverHistory) bands[j] = ofMap(bands[j], 0, averageMax, 0, 1, true);
        if (j == 1) superLow = bands[0];
        if (j >= 1 && j < kLowEnd * n) lowAverage += bands[j];
        if (j > kMidStart * n && j < kHighStart * n) midAverage += bands[j];
        if (j > kHighStart * n && j < n) highAverage += bands[j];
    }
    if (count > 0) {
        lowAverage = static_cast<float>(lowAverage / (kGroupDivisor * n));
        midAverage = static_cast<float>(midAverage / (kGroupDivisor * n));
        highAverage = static_cast<float>(highAverage / (kGroupDivisor * n));
    }

    if (recordHistories) {
        superLowHistory.push_back(superLow);
        lowHistory.push_back(lowAverage);
        midHistory.push_back(midAverage);
        highHistory.push_back(highAverage);
    }
}

float BandAnalyzer::computeDelta() {
    const size_t count = maxHistory.size();
    const size_t half = count / 2;
    // Too short a history to have an older half: no change to report.
    delta = half == 0 ? 0.0f : mean(maxHistory, count) - mean(maxHistory, half);
    return delta;
}

float BandAnalyzer::getLevelAtFrequency(float frequency) {
    const std::vector<float>& bins = easyFft.getBins();
    const int binCount = static_cast<int>(bins.size());
    if (binCount == 0) return 0;
    const float position = ofMap(frequency, 0, 22100, 0, static_cast<float>(binCount), false);
    int bin = 0;
    if (position >= static_cast<float>(binCount - 1)) {
        bin = binCount - 1;
    } else if (position > 0) {
        bin = static_cast<int>(position);
    }
    return ofMap(kBinScale * bins[static_cast<size_t>(bin)], 0, averageMax, 0, 1, true);
}
