// Counts the program's allocations while switched on, so a benchmark can show
// that the work it measures allocates nothing.
#pragma once

extern bool countingAllocations;
extern long allocationCount;
