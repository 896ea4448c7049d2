#include "ofChunkedWrite.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mman.h>

#include "ofAtomicFile.h"

namespace {

constexpr unsigned kMaxThreads = 8;
// Chunks formatted ahead of the one being written, per thread: enough that no helper waits on the writer
// while the disk keeps up; the memory (a full mesh's chunks take about a megabyte each) is handed back when
// the text is written.
constexpr std::size_t kAheadPerThread = 2;

// Helpers claim chunks in order and format each into the ring slot it owns (chunk i uses slot
// i % slots), waiting while that slot still holds an unwritten chunk. The calling thread writes the
// chunks in order, and formats the next one itself when no helper has claimed it yet, so with no
// helpers at all the text still comes out whole.
class Pipeline {
public:
    Pipeline(ofFileSink& sink, std::size_t chunks, std::size_t capacity, const ofChunkFormatter& format,
             std::size_t slots)
        : sink(sink), chunks(chunks), capacity(capacity), format(format), slotCount(slots),
          memorySize(slots * capacity), ends(slots, nullptr) {
        // Straight from the system, so a save leaves the process's memory as it found it, and in huge pages
        // where the system has them, so the first touch of many megabytes costs few faults.
        void* m = ::mmap(nullptr, memorySize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::bad_alloc();
        ::madvise(m, memorySize, MADV_HUGEPAGE);
        memory = static_cast<char*>(m);
    }
    ~Pipeline() { ::munmap(memory, memorySize); }

    void help() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopped && nextToClaim < chunks) {
            if (nextToClaim >= nextToWrite + slotCount) {
                roomMade.wait(lock);
                continue;
            }
            formatClaimed(lock);
        }
    }

    void writeAll() {
        for (std::size_t i = 0; i < chunks; ++i) {
            std::unique_lock<std::mutex> lock(mutex);
            while (ends[i % slotCount] == nullptr) {
                if (nextToClaim == i)
                    formatClaimed(lock);
                else
                    chunkDone.wait(lock);
            }
            char* const begin = slot(i);
            char* const end = ends[i % slotCount];
            lock.unlock();

            sink.write(begin, static_cast<std::size_t>(end - begin));

            lock.lock();
            ends[i % slotCount] = nullptr;
            ++nextToWrite;
            stopped = sink.failed();
            roomMade.notify_all();
            if (stopped) return;
        }
    }

    void stop() {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        roomMade.notify_all();
    }

private:
    char* slot(std::size_t chunk) { return memory + (chunk % slotCount) * capacity; }

    // Formats chunk nextToClaim with the lock released; the slot is this thread's until it is marked done.
    void formatClaimed(std::unique_lock<std::mutex>& lock) {
        const std::size_t i = nextToClaim++;
        lock.unlock();
        char* const end = format(i, slot(i));
        lock.lock();
        ends[i % slotCount] = end;
        chunkDone.notify_one();  // only the writing thread waits for chunks
    }

    ofFileSink& sink;
    const std::size_t chunks, capacity;
    const ofChunkFormatter& format;
    const std::size_t slotCount;
    const std::size_t memorySize;
    char* memory;

    std::mutex mutex;
    std::condition_variable chunkDone, roomMade;
    std::vector<char*> ends;  // per slot: the end of its formatted text, or null while it has none
    std::size_t nextToClaim = 0, nextToWrite = 0;
    bool stopped = false;
};

// The processors this process may run on (all of them, unless it was confined to some).
unsigned usableProcessors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

void ofWriteChunksInOrder(ofFileSink& sink, std::size_t chunks, std::size_t chunkCapacity,
                          const ofChunkFormatter& format) {
    if (chunks == 0) return;
    const unsigned threads =
        static_cast<unsigned>(std::min<std::size_t>({usableProcessors(), kMaxThreads, chunks}));
    Pipeline pipeline(sink, chunks, chunkCapacity, format, threads * kAheadPerThread);

    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back([&pipeline] { pipeline.help(); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running, and this one, do it all
        }
    }
    pipeline.writeAll();
    pipeline.stop();
    for (std::thread& helper : helpers) helper.join();
}
