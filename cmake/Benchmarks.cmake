# Benchmarks build with the tests so they keep compiling; scripts/bench runs them.
find_package(benchmark REQUIRED)

file(GLOB_RECURSE sorvane_bench_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
add_executable(SorvaneBenchmarks ${sorvane_bench_sources})
target_include_directories(SorvaneBenchmarks PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(SorvaneBenchmarks PRIVATE sorvane_ui benchmark::benchmark)
# Compiled together like the tests, at the build's own optimisation.
sorvane_unity_by_folder(SorvaneBenchmarks)
sorvane_warnings(SorvaneBenchmarks)
