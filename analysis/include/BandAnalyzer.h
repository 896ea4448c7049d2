#pragma once
// Band statistics over the live amplitude spectrum.
//
// Once per frame update() takes the newest spectrum from the capture front end and reduces the lower part
// of it (fftPercentage of the bins, from bin 0 up) to numBands levels, weighted up towards the high bands.
// It tracks the loudest band, the largest level with its history and average, band 0's level ("super
// low"), the low, mid and high group levels with their histories, and on request the delta of the
// largest-level history.
//
// The five setters only store their value; update() computes with what was set before it ran, so a value
// set after this frame's update() reaches the bands in the next frame. getNumBands() reports a new band
// count at once while getBands() keeps the previous count of levels until the next update().
//
// The four band histories are only kept once history recording is on (the analysis plots switch it on the
// first time they draw a history); the largest-level history is kept always. Main thread only.

#include <vector>

#include "ofColor.h"
#include "ofVec3f.h"
#include "ofxEasyFft.h"

// Which history BandAnalyzer::drawHistory draws; any other value draws the largest-level history.
enum HistoryType : int {
    HISTORY_SUPER_LOW = 0,
    HISTORY_LOW = 1,
    HISTORY_MID = 2,
    HISTORY_HIGH = 3,
    HISTORY_MAX_VOLUME = 4,
};

class BandAnalyzer {
public:
    // Opens the sound input (16384-point Hamming-windowed FFT over 48 kHz input in 256-frame blocks) and
    // resets every setting and history.
    void setup();
    void update();

    float getMaxBandValue() const { return maxBandValue; }
    std::vector<float> getBands() const { return bands; }
    bool getNormalize() const { return normalizeOverHistory; }
    float getLoudestBand() const { return static_cast<float>(loudestBand); }
    int getNumBands() const { return numBands; }

    void setFftPercentage(float percentage) { fftPercentage = percentage; }
    void setNumBands(int count) { numBands = count; }
    void setHistoryLength(int length) { historyLength = length; }
    void setNormalize(bool normalize) { normalizeOverHistory = normalize; }
    void setMaxVolume(int volume) { maxVolume = volume; }

    // Mean of the whole largest-level history minus the mean of its older half; also kept in `delta`.
    float computeDelta();

    // Level of the bin holding the frequency (bins taken to span 0..22100 Hz), scaled onto 0..1 over the
    // average largest level.
    float getLevelAtFrequency(float frequency);

    float getAverageMax() const { return averageMax; }
    float getNoisiness() const { return noisiness; }
    float getSpectralCentroid() const { return spectralCentroid; }
    float getSuperLow() const { return superLow; }
    float getLowAverage() const { return lowAverage; }
    float getMidAverage() const { return midAverage; }
    float getHighAverage() const { return highAverage; }
    float getFftPercentage() const { return fftPercentage; }
    float getExponentCurve() const { return exponentCurve; }
    void setExponentCurve(float exponent) { exponentCurve = exponent; }
    int getMaxVolume() const { return maxVolume; }
    int getHistoryLength() const { return historyLength; }
    float getDelta() const { return delta; }

    // History recording: off after set-up; once on it stays on (only set-up clears it).
    void startRecordingHistories() { recordHistories = true; }
    bool isRecordingHistories() const { return recordHistories; }

    // Oldest value first.
    const std::vector<float>& getLowHistory() const { return lowHistory; }
    const std::vector<float>& getMidHistory() const { return midHistory; }
    const std::vector<float>& getHighHistory() const { return highHistory; }
    const std::vector<float>& getSuperLowHistory() const { return superLowHistory; }
    const std::vector<float>& getMaxHistory() const { return maxHistory; }

    // One band computation over the given spectrum with fraction `percentage` of it and `count` bands
    // (stored as the current settings); update() runs it on the live spectrum.
    void computeBands(std::vector<float>& bins, float percentage, int count);

    // Drawing (BandAnalyzerDraw.cpp, library vellomar_analysis_draw; needs the window's OpenGL context).
    // A history as a translucent area graph in the 200 x 200 px frame whose top-left corner is at
    // position (x, y), with a white line at its average. drawHistory switches history recording on.
    void drawHistory(ofVec3f position, HistoryType type);
    void drawHistoryGraph(ofVec3f position, std::vector<float> history, ofColor color);
    void drawMaxHistoryGraph(ofVec3f position, std::vector<float> history, ofColor color);
    // One outlined bar per band across the bottom of the window; the loudest band's in red.
    void drawBars();
    // The analysis values as highlighted text lines, in the caller's coordinates.
    void drawInfo();

    // The number of spectrum bins the bands are taken from.
    int getBinCount() { return static_cast<int>(easyFft.getBins().size()); }

private:
    // Tests feed the capture front end blocks through its audio-received path, as the audio thread would.
    friend class BandAnalyzerProbe;

    ofxEasyFft easyFft;

    bool normalizeOverHistory = false;
    int maxVolume = 0;
    float noisiness = 0;
    float spectralCentroid = 0;
    float delta = 0;
    bool recordHistories = false;
    int historyLength = 0;
    int numBands = 0;
    float fftPercentage = 0;
    float exponentCurve = 0;
    int loudestBand = 0;
    float maxBandValue = 0;
    float averageMax = 0;

    std::vector<float> bands;
    std::vector<float> lowHistory;
    std::vector<float> midHistory;
    std::vector<float> highHistory;
    std::vector<float> superLowHistory;
    std::vector<float> maxHistory;

    float superLow = 0;
    float lowAverage = 0;
    float midAverage = 0;
    float highAverage = 0;
};
