// How large the machine is that the run is on: its memory and the processors it may use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velinterp {

// The physical memory in bytes; 0 when the system does not tell.
std::uint64_t physical_memory_bytes();

// The processors this process may run on (those it is bound to, if it is bound); at least 1.
std::size_t usable_processor_count();

}  // namespace velinterp
