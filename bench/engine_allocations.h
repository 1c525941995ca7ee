#pragma once

// Every heap allocation of the engine benchmarks' process is counted, so that a benchmark can
// report those made per iteration (a warm frame should make none).

#include <cstddef>

/// Heap allocations made by the process so far.
std::size_t heap_allocations();
