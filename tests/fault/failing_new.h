// The test program's own operator new, which can be told to fail: the n-th
// allocation from now on throws std::bad_alloc, as it would with no memory
// left.
#pragma once

namespace fault_test {

// Arms the failure at the allocation after n more (0: the next one).
void fail_allocation_after(long n);
// Disarms it; true when the armed allocation was reached and failed.
bool disarm_allocation_failure();

} // namespace fault_test
