/*
 * Replaces the program's global operator new and delete so that a test can count allocations and
 * have a chosen one fail. The throwing forms of new lead to allocate or allocate_aligned, which
 * consult refuse_this_allocation before asking the C library for memory; the nothrow forms turn
 * the exception into a null pointer. A test arms the counter, does its work, disarms it to get the
 * count, and can then ask whether a refusal took place.
 */
#include "failing_allocator.hpp"

#include <cstdlib>
#include <new>

namespace velinterp::test_support {

namespace {

// The program is single-threaded while armed; the counters are plain.
bool armed = false;
std::size_t allocations = 0;
// Counted from 1; with 0 nothing is refused, but allocations are still counted.
std::size_t failing_allocation = 0;
bool failing_for_good = false;
bool failure_reached = false;

// Whether the allocation asked for now is the one to refuse.
bool refuse_this_allocation() {
  if (!armed)
    return false;
  ++allocations;
  // With failing_allocation 3, allocations 1 and 2 pass and 3 is refused; 4 onwards pass again
  // unless failing_for_good is set.
  if (failing_allocation == 0 || allocations < failing_allocation ||
      (allocations > failing_allocation && !failing_for_good)) {
    return false;
  }
  // Stays set after disarming, until the next arming, so it can be asked once the run is over.
  failure_reached = true;
  return true;
}

void* allocate(std::size_t size) {
  if (refuse_this_allocation())
    throw std::bad_alloc();
  // malloc may return null for zero bytes, which would look like exhausted memory, so one byte is
  // requested.
  if (void* block = std::malloc(size == 0 ? 1 : size))
    return block;
  throw std::bad_alloc();
}

// With alignment 16, a size of 20 is rounded to (20 + 15) / 16 * 16 = 32, and a size of 0 to 16.
void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  if (refuse_this_allocation())
    throw std::bad_alloc();
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
  if (void* block = std::aligned_alloc(align, rounded))
    return block;
  throw std::bad_alloc();
}

}  // namespace

void arm_allocation_failure(std::size_t fail_at, bool for_good) {
  allocations = 0;
  failing_allocation = fail_at;
  failing_for_good = for_good;
  failure_reached = false;
  armed = true;
}

// The count includes refused allocations.
std::size_t disarm_allocation_failure() {
  armed = false;
  return allocations;
}

bool allocation_failure_reached() {
  return failure_reached;
}

}  // namespace velinterp::test_support

using velinterp::test_support::allocate;
using velinterp::test_support::allocate_aligned;

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
// Being noexcept, it must catch the refusal here, or the program would terminate.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return allocate_aligned(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return operator new(size, alignment, std::nothrow);
}

// free takes blocks from both malloc and aligned_alloc, so every form of delete can share it,
// whether armed or not.
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
