// Replaces global operator new and delete to count each thread's allocations.

#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
// Kept per thread, so each thread counts only its own allocations, starting from zero; it is never
// reset.
thread_local long threadAllocations = 0;

void* allocate(std::size_t size) {
    threadAllocations++;
    // A zero-byte request still takes one byte, so each call returns a distinct non-null pointer;
    // failure throws as operator new must.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

long allocationsOnThisThread() { return threadAllocations; }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
