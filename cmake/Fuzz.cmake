# libFuzzer targets for input that comes from outside. Each runs briefly with
# a fixed seed from CTest over its seed corpus; scripts/fuzz runs them longer.
set(SORVANE_FUZZ_RUNS 2000 CACHE STRING "Inputs each fuzz target tries under CTest")

# Each target links the lowest layer that holds what it feeds: the core
# unless listed here.
set(sorvane_fuzz_engine_targets MidiExportFuzz PluginStateFuzz)

file(GLOB sorvane_fuzz_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/*Fuzz.cpp")
foreach(source IN LISTS sorvane_fuzz_sources)
    get_filename_component(name "${source}" NAME_WE)
    add_executable(${name} "${source}" "${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzSupport.cpp")
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    if(name IN_LIST sorvane_fuzz_engine_targets)
        target_link_libraries(${name} PRIVATE sorvane_engine)
    else()
        target_link_libraries(${name} PRIVATE sorvane_core)
    endif()
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    sorvane_fuzz_coverage(${name})
    sorvane_warnings(${name})

    # New inputs go to a folder of the build; the committed seeds are only read.
    set(corpus "${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name}")
    set(work "${CMAKE_CURRENT_BINARY_DIR}/fuzz/${name}")
    file(MAKE_DIRECTORY "${work}/corpus" "${work}/artifacts")
    # An input that takes seconds under the sanitizers can take half a minute
    # on a loaded 2-core machine: only a hang should pass the limit.
    add_test(NAME fuzz.${name}
        COMMAND ${name} -seed=1 -runs=${SORVANE_FUZZ_RUNS} -max_len=65536 -timeout=120
                "-artifact_prefix=${work}/artifacts/" "${work}/corpus" "${corpus}")
    # Among the longest tests: started first, beside the short ones, rather
    # than last and alone (CTest runs higher costs first).
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 600 COST 100)
endforeach()
