// heap_count.cpp - a global operator new and delete that count live bytes.
#include "tests/support/heap_count.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

size_t liveBytes = 0;
size_t peakBytes = 0;
constexpr size_t kHeader = 16;   // keeps the block aligned for any type

// The requested size is stored in front of the address handed out, so Release can take off the
// same number without being told it. The header itself is not counted.
void* Allocate(size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    liveBytes += size;
    peakBytes = std::max(peakBytes, liveBytes);
    return static_cast<char*>(block) + kHeader;
}

void Release(void* p) noexcept
{
    if (p == nullptr) return;
    // free needs the address malloc gave, which lies kHeader bytes before p.
    void* block = static_cast<char*>(p) - kHeader;
    liveBytes -= *static_cast<size_t*>(block);
    std::free(block);
}

}   // namespace

size_t LiveHeapBytes() { return liveBytes; }
size_t HeapPeakBytes() { return peakBytes; }
// The new peak starts from what is live now, since it can never be below that.
void ResetHeapPeak() { peakBytes = liveBytes; }

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
