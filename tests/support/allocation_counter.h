#pragma once
// Counts heap allocations per thread. A test program that links allocation_counter.cpp gets a global
// operator new that counts every call on the calling thread, so a thread can see what it allocated itself.

// Allocations made so far by the calling thread.
long allocationsOnThisThread();

// Allocations made by the calling thread since this object was made (read it on the same thread).
class AllocationWatch {
public:
    AllocationWatch() : start(allocationsOnThisThread()) {}
    long count() const { return allocationsOnThisThread() - start; }

private:
    long start;
};
