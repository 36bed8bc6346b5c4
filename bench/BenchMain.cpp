#include "support/TemporaryHome.h"

#include <benchmark/benchmark.h>

int main (int argc, char** argv)
{
    // Benchmarks that construct documents or processors read and write under
    // HOME: never the user's own.
    sorvane::test::useTemporaryHome ("sorvane-bench");

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
