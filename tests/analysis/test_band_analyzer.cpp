// Band statistics: band layout and levels over known spectra, the loudest band, group levels, normalising,
// delta, and the per-frame update with its histories and one-frame setter delay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BandAnalyzerProbe.h"
#include "audio_devices.h"
#include "log_capture.h"

namespace {

constexpr int kBins = 8193;  // N/2 + 1 for the program's 16384-point FFT

// Where band b of n reads when `fraction` of k bins is used, worked out in double precision: from the bin
// holding the band's start to the last bin below its end.
struct Range {
    int first, last;
};
Range expectedRange(int b, int n, int k, double fraction) {
    const double used = k * fraction, width = used / n, start = double(b) / n * used;
    return {int(std::floor(start)), int(std::ceil(start + width)) - 1};
}

// The same in exact arithmetic, for the fraction as a float holds it: fraction = m / 2^s with whole m and
// s, so start = b k m / (n 2^s), and "j < end" is j n 2^s < (b + 1) k m, all in whole numbers.
Range exactRange(int b, int n, int k, float fraction) {
    int exponent = 0;
    const double mantissa = std::frexp(static_cast<double>(fraction), &exponent);
    const int64_t m = static_cast<int64_t>(std::ldexp(mantissa, 24));  // a float has 24 significant bits
    const int64_t denominator = static_cast<int64_t>(n) << (24 - exponent);
    const int64_t startNumerator = int64_t(b) * k * m, endNumerator = int64_t(b + 1) * k * m;
    return {static_cast<int>(startNumerator / denominator), static_cast<int>((endNumerator - 1) / denominator)};
}

// Analyzers here are not set up (no sound input); the band weighting is given its set-up exponent.
BandAnalyzer& freshAnalyzer(BandAnalyzer& analyzer) {
    analyzer.setExponentCurve(1.0f);
    return analyzer;
}

// One bin set in a band's interior, away from the bins it shares with its neighbours.
std::vector<float> spectrumInBand(int band, int n, float value, int k = kBins, double fraction = 0.14) {
    std::vector<float> bins(size_t(k), 0.0f);
    bins[size_t(expectedRange(band, n, k, fraction).first + 2)] = value;
    return bins;
}

TEST(BandLayout, DefaultBandsReadTheirBinsAndShareBoundaries) {
    BandAnalyzer analyzer;
    freshAnalyzer(analyzer);
    std::vector<Range> seen(32, Range{-1, -1});
    std::vector<float> bins(kBins, 0.0f);
    for (int j = 0; j < 1200; j++) {
        bins[j] = 1;
        analyzer.computeBands(bins, 0.14f, 32);
        const std::vector<float> bands = analyzer.getBands();
        for (int b = 0; b < 32; b++) {
            if (bands[b] == 0) continue;
            if (seen[b].first < 0) seen[b].first = j;
            seen[b].last = j;
        }
        bins[j] = 0;
    }
    const Range listed[] = {{0, 35}, {35, 71}, {71, 107}};
    for (int b = 0; b < 3; b++) {
        EXPECT_EQ(seen[b].first, listed[b].first);
        EXPECT_EQ(seen[b].last, listed[b].last);
    }
    EXPECT_EQ(seen[31].first, 1111);
    EXPECT_EQ(seen[31].last, 1147);  // nothing above bin 1147 is read
    for (int b = 0; b < 32; b++) {
        SCOPED_TRACE(b);
        const Range want = expectedRange(b, 32, kBins, 0.14);
        EXPECT_EQ(seen[b].first, want.first);
        EXPECT_EQ(seen[b].last, want.last);
        const bool short36 = b == 0 || b == 6 || b == 12 || b == 19 || b == 25;
        EXPECT_EQ(seen[b].last - seen[b].first + 1, short36 ? 36 : 37);
        if (b > 0) {
            EXPECT_EQ(seen[b].first, seen[b - 1].last);
        }
    }
}

// Settings where a boundary lands on or within a hair of a whole bin: one impulse in that bin is read by
// exactly the bands that exact arithmetic puts it in.
TEST(BandLayout, EdgeBinsAreWhereExactArithmeticPutsThem) {
    struct Case {
        int bands;
        float fraction;
        int bin;
        int band;
        bool reads;  // whether `band` reads `bin`
    };
    const Case cases[] = {
        {9, 0.5f, 2731, 5, false},  // band 5 ends exactly at 2731
        {12, 0.4f, 2731, 9, true},  // band 9 ends just past 2731
        {8, 0.302f, 2165, 6, true},
        {32, 0.14f, 35, 0, true},  // the default layout's first shared bin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bands) + " bands at " + std::to_string(c.fraction) + ", bin " +
                     std::to_string(c.bin));
        const Range range = exactRange(c.band, c.bands, kBins, c.fraction);
        ASSERT_EQ(range.first <= c.bin && c.bin <= range.last, c.reads);  // the reference agrees with the case

        BandAnalyzer analyzer;
        freshAnalyzer(analyzer);
        std::vector<float> bins(kBins, 0.0f);
        bins[size_t(c.bin)] = 0.01f;
        analyzer.computeBands(bins, c.fraction, c.bands);
        const std::vector<float> levels = analyzer.getBands();
        for (int b = 0; b < c.bands; b++) {
            const Range r = exactRange(b, c.bands, kBins, c.fraction);
            EXPECT_EQ(levels[size_t(b)] != 0, r.first <= c.bin && c.bin <= r.last) << "band " << b;
        }
    }
}

// Every band count and fraction the panel offers (8..96 bands, 0.010..0.500 in steps of 0.001): on a flat
// spectrum each band's level gives back how many bins it read, which must be exact arithmetic's count.
TEST(BandLayout, EveryPanelSettingReadsTheBinsOfExactArithmetic) {
    BandAnalyzer analyzer;
    freshAnalyzer(analyzer);
    std::vector<float> bins(kBins, 1.0f);
    int wrong = 0;
    for (int n = 8; n <= 96; n++) {
        for (int thousandths = 10; thousandths <= 500; thousandths++) {
            const float fraction = static_cast<float>(thousandths / 1000.0);
            analyzer.computeBands(bins, fraction, n);
            const std::vector<float> levels = analyzer.getBands();
            const double width = kBins * static_cast<double>(fraction) / n;
            for (int b = 0; b < n; b++) {
                const Range r = exactRange(b, n, kBins, fraction);
                const double read = levels[size_t(b)] * width / (10000.0 * (1.0 + double(b) / n));
                if (std::lround(read) != r.last - r.first + 1 && ++wrong <= 5) {
                    ADD_FAILURE() << n << " bands at " << fraction << ": band " << b << " read " << read
                                  << " bins, not " << r.last - r.first + 1;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(BandLevels, FlatSpectrumGivesWeightedBinCountsOverTheBandWidth) {
    BandAnalyzer analyzer;
    freshAnalyzer(analyzer);
    std::vector<float> bins(kBins, 0.0001f);
    analyzer.computeBands(bins, 0.14f, 32);
    const std::vector<float> bands = analyzer.getBands();
    ASSERT_EQ(bands.size(), 32u);
    EXPECT_NEAR(bands[0], 1.0043f, 1e-4);
    EXPECT_NEAR(bands[1], 1.0645f, 1e-4);
    const double width = kBins * 0.14 / 32;
    for (int b = 0; b < 32; b++) {
        const Range r = expectedRange(b, 32, kBins, 0.14);
        EXPECT_NEAR(bands[b], (r.last - r.first + 1) / width * (1.0 + b / 32.0), 1e-4) << b;
    }
    EXPECT_EQ(analyzer.getLoudestBand(), 31.0f);
    EXPECT_EQ(analyzer.getMaxBandValue(), bands[31]);
}

TEST(BandLevels, ReadsStayInsideTheSpectrumForAnyFractionOrCount) {
    struct Case {
        float fraction;
        int count;
    };
    const Case cases[] = {{0.5f, 8}, {1.0f, 96}, {3.0f, 32}, {0.0f, 32}, {-0.2f, 32}, {0.14f, 0}, {0.14f, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fraction) + " " + std::to_string(c.count));
        BandAnalyzer analyzer;
        freshAnalyzer(analyzer);
        std::vector<float> bins(kBins, 0.0001f);
        analyzer.computeBands(bins, c.fraction, c.count);
        const std::vector<float> bands = analyzer.getBands();
        EXPECT_EQ(bands.size(), size_t(std::max(c.count, 0)));
        for (float level : bands) EXPECT_TRUE(std::isfinite(level));
        EXPECT_TRUE(std::isfinite(analyzer.getLowAverage()) && std::isfinite(analyzer.getMidAverage()) &&
                    std::isfinite(analyzer.getHighAverage()));
    }
}

TEST(LoudestBand, TieGoesToTheLowerBand) {
    BandAnalyzer analyzer;
    freshAnalyzer(analyzer).setExponentCurve(0.0f);  // every band weighted alike, so equal sums tie exactly
    std::vector<float> bins = spectrumInBand(7, 32, 0.01f);
    bins[size_t(expectedRange(3, 32, kBins, 0.14).first + 2)] = 0.01f;
    analyzer.computeBands(bins, 0.14f, 32);
    const std::vector<float> bands = analyzer.getBands();
    ASSERT_EQ(bands[3], bands[7]);
    EXPECT_EQ(analyzer.getLoudestBand(), 3.0f);
}

TEST(LoudestBand, SilenceKeepsTheLastIndexEvenPastTheBandCount) {
    BandAnalyzer analyzer;
    freshAnalyzer(analyzer);
    std::vector<float> loud = spectrumInBand(40, 48, 0.01f);
    analyzer.computeBands(loud, 0.14f, 48);
    EXPECT_EQ(analyzer.getLoudestBand(), 40.0f);

    std::vector<float> silence(kBins, 0.0f);
    analyzer.computeBands(silence, 0.14f, 32);
    EXPECT_EQ(analyzer.getBands(), std::vector<float>(32, 0.0f));
    EXPECT_EQ(analyzer.getMaxBandValue(), 0.0f);
    EXPECT_EQ(analyzer.getLoudestBand(), 40.0f);
}

TEST(BandGroups, EachBandFeedsItsGroupsOverTheFixedDivisor) {
    struct Case {
        int n;
        int lowLast, midFirst, midLast, highFirst;
        double divisor;
    };
    const Case cases[] = {
        {8, 2, 3, 5, 6, 2.664},
        {32, 10, 11, 21, 22, 10.656},
        {96, 31, 32, 63, 64, 31.968},
        {103, 34, 34, 68, 69, 34.299},  // band 34 falls in both the low and the mid group
    };
    for (const Case& c : cases) {
        for (int band = 0; band < c.n; band++) {
            SCOPED_TRACE(std::to_string(c.n) + " bands, band " + std::to_string(band));
            BandAnalyzer analyzer;
            freshAnalyzer(analyzer);
            std::vector<float> bins = spectrumInBand(band, c.n, 0.01f);
            analyzer.computeBands(bins, 0.14f, c.n);
            const float level = analyzer.getBands()[size_t(band)];
            ASSERT_GT(level, 0.0f);
            const float share = float(level / c.divisor);
            const bool low = band >= 1 && band <= c.lowLast;
            const bool mid = band >= c.midFirst && band <= c.midLast;
            const bool high = band >= c.highFirst;
            EXPECT_FLOAT_EQ(analyzer.getLowAverage(), low ? share : 0.0f);
            EXPECT_FLOAT_EQ(analyzer.getMidAverage(), mid ? share : 0.0f);
            EXPECT_FLOAT_EQ(analyzer.getHighAverage(), high ? share : 0.0f);
            EXPECT_EQ(analyzer.getSuperLow(), band == 0 ? level : 0.0f);
        }
    }
}

TEST(BandGroups, SameSpectrumTwiceGivesTheSameGroupLevels) {
    BandAnalyzer analyzer;
    freshAnalyzer(analyzer);
    std::vector<float> bins(kBins);
    for (int j = 0; j < kBins; j++) bins[j] = 0.0001f * float(1 + (j * 37) % 11);
    analyzer.computeBands(bins, 0.14f, 32);
    const float low = analyzer.getLowAverage(), mid = analyzer.getMidAverage(), high = analyzer.getHighAverage();
    EXPECT_GT(low, 0.0f);
    analyzer.computeBands(bins, 0.14f, 32);
    EXPECT_EQ(analyzer.getLowAverage(), low);
    EXPECT_EQ(analyzer.getMidAverage(), mid);
    EXPECT_EQ(analyzer.getHighAverage(), high);
}

TEST(BandGroups, SuperLowIsBandZeroAndASingleBandKeepsTheOldValue) {
    BandAnalyzer analyzer;
    freshAnalyzer(analyzer);
    std::vector<float> bins = spectrumInBand(0, 32, 0.01f);
    analyzer.computeBands(bins, 0.14f, 32);
    const float superLow = analyzer.getSuperLow();
    EXPECT_GT(superLow, 0.0f);
    EXPECT_EQ(superLow, analyzer.getBands()[0]);
    std::vector<float> other(kBins, 0.0005f);
    analyzer.computeBands(other, 0.14f, 1);
    EXPECT_EQ(analyzer.getSuperLow(), superLow);
}

// Four bins, all of them used, two bands: band 0 reads bins 0-1 (weight 1), band 1 bins 2-3 (weight 1.5),
// so band levels of a and b come from bin values a / 5000 and b / 7500.
std::vector<float> twoBandSpectrum(float a, float b) { return {a / 5000, 0, b / 7500, 0}; }

TEST(Normalising, MapsLevelsOntoTheAverageMaximum) {
    BandAnalyzer analyzer;
    freshAnalyzer(analyzer);
    for (int i = 0; i < 2; i++) {
        std::vector<float> quiet = twoBandSpectrum(2.5f, 0);
        analyzer.computeBands(quiet, 1.0f, 2);
    }
    analyzer.setNormalize(true);
    std::vector<float> bins = twoBandSpectrum(5, 25);
    analyzer.computeBands(bins, 1.0f, 2);  // max history 2.5, 2.5, 25: average 10
    EXPECT_NEAR(analyzer.getAverageMax(), 10.0f, 1e-4);
    const std::vector<float> bands = analyzer.getBands();
    EXPECT_NEAR(bands[0], 0.5f, 1e-5);
    EXPECT_EQ(bands[1], 1.0f);  // 2.5 before clamping
    EXPECT_NEAR(analyzer.getMaxBandValue(), 25.0f, 1e-4);
    EXPECT_EQ(analyzer.getSuperLow(), bands[0]);
}

TEST(Normalising, ZeroAverageMaximumGivesZeroLevelsWithTheMappingWarning) {
    BandAnalyzer analyzer;
    freshAnalyzer(analyzer).setNormalize(true);
    std::vector<float> silence = twoBandSpectrum(0, 0);
    LogCapture log;
    analyzer.computeBands(silence, 1.0f, 2);
    EXPECT_EQ(analyzer.getBands(), std::vector<float>(2, 0.0f));
    ofFlushLog();  // the second warning repeats the first: the logger holds it back until another line comes
    const std::string warning = "[warning] ofMath: ofMap(): avoiding possible divide by zero";
    const std::string out = log.stdoutText();
    size_t count = 0;
    for (size_t at = out.find(warning); at != std::string::npos; at = out.find(warning, at + 1)) count++;
    EXPECT_EQ(count, 2u) << out;
}

TEST(Delta, MeanOfTheHistoryMinusMeanOfItsOlderHalf) {
    struct Case {
        std::vector<float> history;
        float delta;
    };
    const Case cases[] = {
        {{1, 1, 3, 3}, 1},
        {{1, 1, 1, 1, 6}, 1},
        {{4, 4}, 0},
        {{5}, 0},  // no older half
        {{}, 0},
    };
    for (const Case& c : cases) {
        BandAnalyzer analyzer;
        freshAnalyzer(analyzer);
        for (float value : c.history) {
            std::vector<float> bin = {value / 10000};  // one band over one bin: level = value
            analyzer.computeBands(bin, 1.0f, 1);
        }
        ASSERT_EQ(analyzer.getMaxHistory().size(), c.history.size());
        const float delta = analyzer.computeDelta();
        EXPECT_NEAR(delta, c.delta, 1e-5);
        EXPECT_EQ(analyzer.getDelta(), delta);
    }
}

// ---- set-up and the per-frame update (no device: the spectrum is silent) ----

class BandUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        hideAudioDevices();
        LogCapture quiet;
        analyzer.setup();
    }
    BandAnalyzer analyzer;
};

TEST_F(BandUpdateTest, SetUpGivesTheStartingValues) {
    EXPECT_EQ(analyzer.getNumBands(), 32);
    EXPECT_FLOAT_EQ(analyzer.getFftPercentage(), 0.14f);
    EXPECT_EQ(analyzer.getMaxVolume(), 400);
    EXPECT_EQ(analyzer.getHistoryLength(), 200);
    EXPECT_FALSE(analyzer.getNormalize());
    EXPECT_FALSE(analyzer.isRecordingHistories());
    EXPECT_EQ(analyzer.getExponentCurve(), 1.0f);
    EXPECT_EQ(analyzer.getBands().size(), 0u);
    for (const std::vector<float>* history : {&analyzer.getLowHistory(), &analyzer.getMidHistory(),
                                              &analyzer.getHighHistory(), &analyzer.getSuperLowHistory()}) {
        EXPECT_EQ(*history, std::vector<float>(200, 0.0f));
    }
    EXPECT_EQ(analyzer.getMaxHistory(), std::vector<float>(200, 200.0f));
}

TEST_F(BandUpdateTest, FirstUpdateAppendsToTheMaximumHistoryOnly) {
    analyzer.update();
    const float m = analyzer.getMaxBandValue();
    EXPECT_EQ(m, 0.0f);  // silence
    EXPECT_EQ(analyzer.getBands(), std::vector<float>(32, 0.0f));
    EXPECT_EQ(analyzer.getMaxHistory().size(), 201u);
    EXPECT_FLOAT_EQ(analyzer.getAverageMax(), (200.0f * 200.0f + m) / 201.0f);
    EXPECT_EQ(analyzer.getLowHistory().size(), 200u);  // not recording
}

TEST_F(BandUpdateTest, HistoriesGrowToOneMoreThanTheLengthAndNeverShrink) {
    analyzer.startRecordingHistories();
    analyzer.update();
    EXPECT_EQ(analyzer.getLowHistory().size(), 201u);
    for (int frame = 1; frame < 700; frame++) {
        analyzer.setHistoryLength(600);  // pushed after each update, from the first frame on
        analyzer.update();
        const size_t want = std::min<size_t>(201 + frame, 601);
        ASSERT_EQ(analyzer.getLowHistory().size(), want) << "frame " << frame;
        ASSERT_EQ(analyzer.getMaxHistory().size(), want);
    }
    for (int frame = 0; frame < 50; frame++) {
        analyzer.setHistoryLength(100);
        analyzer.update();
    }
    for (const std::vector<float>* history : {&analyzer.getLowHistory(), &analyzer.getMidHistory(),
                                              &analyzer.getHighHistory(), &analyzer.getSuperLowHistory(),
                                              &analyzer.getMaxHistory()}) {
        EXPECT_EQ(history->size(), 601u);
    }
    // The 200.0 values of set-up have all left: the average falls to silence.
    EXPECT_EQ(analyzer.getAverageMax(), 0.0f);
}

TEST_F(BandUpdateTest, SettersReachTheBandsWithTheNextUpdate) {
    analyzer.update();
    analyzer.setNumBands(48);
    analyzer.setFftPercentage(0.3f);
    EXPECT_EQ(analyzer.getNumBands(), 48);
    EXPECT_EQ(analyzer.getBands().size(), 32u);
    analyzer.update();
    EXPECT_EQ(analyzer.getBands().size(), 48u);
    EXPECT_FLOAT_EQ(analyzer.getFftPercentage(), 0.3f);
}

// A known spectrum (bin j holds j / 10^7, bin 100 a loud 1.0) pins the mapping of 0..22100 Hz onto the
// 8193 bins, the truncation, the x10000 scaling and the clamp onto 0..1 over the average largest level.
TEST_F(BandUpdateTest, LevelAtFrequencyReadsTheTruncatedBinScaledOverTheAverageMaximum) {
    analyzer.update();  // silence: the largest-level history is 200 values of 200 and one 0
    const double averageMax = 40000.0 / 201;
    ASSERT_NEAR(analyzer.getAverageMax(), averageMax, 1e-4);
    std::vector<float>& bins = BandAnalyzerProbe::easyFft(analyzer).getBins();
    ASSERT_EQ(bins.size(), size_t(kBins));
    for (int j = 0; j < kBins; j++) bins[size_t(j)] = float(j) * 1e-7f;
    bins[100] = 1.0f;

    struct Case {
        float frequency;
        int bin;  // 22100 Hz is bin 8193: bin = frequency x 8193 / 22100, truncated, kept within 0..8192
    };
    const Case cases[] = {
        {440, 163},        // 163.12
        {269.6f, 99},      // 99.95: truncated, not rounded
        {271.1f, 100},     // 100.5: the loud bin, clamped to 1
        {22050, 8174},     // 8174.46 (a 22050 Hz top would give the last bin)
        {22100, 8192},     // 8193 is past the last bin
        {1e9f, 8192},
        {-100, 0},
    };
    for (const Case& c : cases) {
        const double want = std::min(1.0, 10000.0 * bins[size_t(c.bin)] / averageMax);
        EXPECT_NEAR(analyzer.getLevelAtFrequency(c.frequency), want, 1e-6) << c.frequency << " Hz";
    }
}

TEST(BandLevelAtFrequency, StaysInsideTheBinsForAnyFrequency) {
    BandAnalyzer unset;
    EXPECT_EQ(unset.getLevelAtFrequency(440), 0.0f);  // no spectrum yet

    hideAudioDevices();
    BandAnalyzer analyzer;
    {
        LogCapture quiet;
        analyzer.setup();
    }
    analyzer.update();
    for (float frequency : {-100.0f, 0.0f, 440.0f, 22100.0f, 1e9f, std::nanf("")}) {
        EXPECT_EQ(analyzer.getLevelAtFrequency(frequency), 0.0f) << frequency;
    }
}

}  // namespace
