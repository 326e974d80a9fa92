// heap_count.h - the bytes live through the global operator new, for the
// tests that check that the heap stays flat. The counting operator new and
// delete are in heap_count.cpp: a test program that wants them lists that
// file among its own sources (the program's allocator is then the counting
// one throughout).
#pragma once

#include <cstddef>

// Bytes allocated and not yet freed.
size_t LiveHeapBytes();
// The most LiveHeapBytes has been since the last ResetHeapPeak.
size_t HeapPeakBytes();
void ResetHeapPeak();
