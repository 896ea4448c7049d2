// Large texts formatted in chunks on several threads: the file holds the chunks whole and in order, each
// formatted once, and a failing write stops the work early without hanging.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "ofChunkedWrite.h"
#include "ofSaveFile.h"
#include "temp_folder.h"

namespace {

constexpr std::size_t kCapacity = 200 * 1024;

// Chunk i: its number, then a length that varies from nothing to most of the capacity, so some chunks
// go through the sink's buffer and some past it.
std::string chunkText(std::size_t i) {
    const std::size_t length = i % 7 == 3 ? 0 : (i * 7919) % (kCapacity - 32);
    std::string text = i % 7 == 3 ? "" : "[" + std::to_string(i) + "]";
    text.resize(length, static_cast<char>('a' + i % 26));
    return text;
}

struct Counts {
    explicit Counts(std::size_t chunks) : formatted(chunks) {}
    std::vector<std::atomic<int>> formatted;
    std::atomic<int> total{0};
};

// Formats chunkText(i), taking a chunk-dependent while, so chunks finish out of order.
ofChunkFormatter slowFormatter(Counts& counts) {
    return [&counts](std::size_t i, char* out) {
        ++counts.formatted[i];
        ++counts.total;
        if (i % 5 == 1) std::this_thread::sleep_for(std::chrono::microseconds(300 + 50 * (i % 9)));
        const std::string text = chunkText(i);
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    };
}

}  // namespace

TEST(ChunkedWrite, ChunksArriveWholeAndInOrder) {
    TempFolder temp;
    for (std::size_t chunks : {0u, 1u, 2u, 300u}) {
        SCOPED_TRACE(chunks);
        Counts counts(chunks);
        std::string error;
        ASSERT_TRUE(ofSaveFile(temp.path("out"),
                               [&](ofFileSink& sink) {
                                   sink.write("head ", 5);
                                   ofWriteChunksInOrder(sink, chunks, kCapacity, slowFormatter(counts));
                               },
                               "test", error))
            << error;
        std::string expected = "head ";
        for (std::size_t i = 0; i < chunks; ++i) expected += chunkText(i);
        const std::string written = readBytes(temp.path("out"));
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        for (std::size_t i = 0; i < chunks; ++i) EXPECT_EQ(counts.formatted[i].load(), 1) << "chunk " << i;
    }
}

// The file may not grow past 1 MB: the save fails, the work stops soon after the failure (only chunks
// already claimed are finished), and the old file stays.
TEST(ChunkedWrite, AFailedWriteStopsTheWork) {
    TempFolder temp;
    const std::string path = temp.path("out");
    std::ofstream(path) << "old";
    constexpr std::size_t kChunks = 2000;  // about 200 MB of text if it were all written
    Counts counts(kChunks);
    std::string error;
    {
        FileSizeLimit limit(1 << 20);
        EXPECT_FALSE(ofSaveFile(path, [&](ofFileSink& sink) { ofWriteChunksInOrder(sink, kChunks, kCapacity, slowFormatter(counts)); },
                                "test", error));
    }
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_LT(counts.total.load(), 100);
    EXPECT_EQ(readBytes(path), "old");
}
