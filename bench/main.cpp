// The one entry of the benchmark program; each bench_*.cpp only registers.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
