/*
 * Asks the system for its memory and processor figures, falling back to 0 bytes or 1 processor
 * when it gives no usable answer.
 */
#include "platform/machine_size.hpp"

#include <sched.h>
#include <unistd.h>

namespace velinterp {

std::uint64_t physical_memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0)
    return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

std::size_t usable_processor_count() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  // This call fails when the kernel's processor mask is larger than cpu_set_t; the online count
  // then serves.
  if (sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0)
    return static_cast<std::size_t>(CPU_COUNT(&usable));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

}  // namespace velinterp
