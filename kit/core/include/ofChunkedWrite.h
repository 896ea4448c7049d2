#pragma once
// Large texts formatted on several threads and written in their order.

#include <cstddef>
#include <functional>

class ofFileSink;

// Writes the text of `chunks` chunks into `sink`, chunk 0 first. `format(i, out)` writes chunk i's text
// (at most `chunkCapacity` bytes) at out and returns its end; it is called once per chunk, on this thread
// or a helper thread, several at once, so it must only read shared data. Stops early once the sink has
// failed. The text is the same whatever the number of threads.
using ofChunkFormatter = std::function<char*(std::size_t chunk, char* out)>;
void ofWriteChunksInOrder(ofFileSink& sink, std::size_t chunks, std::size_t chunkCapacity,
                          const ofChunkFormatter& format);
