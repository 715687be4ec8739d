// The global operator new of the exhausted-memory test program: counts the allocations made
// while it is armed and refuses one of them, as a process whose memory runs out at that very
// allocation would see it. Linked into that one test program only.
#pragma once

#include <cstddef>

namespace velinterp::test_support {

// From now on allocations are counted from 1; the one numbered fail_at throws std::bad_alloc
// (a nothrow form returns null), and with for_good every one after it too, as when memory has
// run out for the rest of the run; the others succeed. 0 fails none.
void arm_allocation_failure(std::size_t fail_at, bool for_good = false);
// Stops counting and tells how many allocations were asked for while armed.
std::size_t disarm_allocation_failure();
// Whether the allocation chosen to fail has been reached since the last arming.
bool allocation_failure_reached();

}  // namespace velinterp::test_support
