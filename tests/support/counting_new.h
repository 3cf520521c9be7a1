#pragma once
// Counts the calls of the global operator new on each thread, for tests that
// show a path allocates nothing. It replaces the program's operator new, so
// include it in exactly one file of a test program.

#include <cstdlib>
#include <new>

namespace bb::test {
inline thread_local long allocations = 0;
}  // namespace bb::test

void* operator new(std::size_t size) {
  ++bb::test::allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
