# libFuzzer targets for input that comes from outside. Each runs briefly with
# a fixed seed from CTest over its seed corpus; scripts/fuzz runs them longer.
set(SORVANE_FUZZ_RUNS 2000 CACHE STRING "Inputs each fuzz target tries under CTest")

# Each target links the lowest layer that holds what it feeds: the core
# unless listed here.
set(sorvane_fuzz_engine_targets MidiExportFuzz PluginStateFuzz)

# A target whose inputs can be slow (the segmentation meets inputs of a
# million time slices) shares its runs out over several CTest tests, each
# with its own seed and corpus, so that the cores run them side by side
# rather than one run going on alone at the end.
set(sorvane_fuzz_parts_SegmentationFuzz 4)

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
    set(parts 1)
    if(DEFINED sorvane_fuzz_parts_${name})
        set(parts ${sorvane_fuzz_parts_${name}})
    endif()
    math(EXPR runs "(${SORVANE_FUZZ_RUNS} + ${parts} - 1) / ${parts}")
    foreach(part RANGE 1 ${parts})
        if(parts EQUAL 1)
            set(test fuzz.${name})
            set(work "${CMAKE_CURRENT_BINARY_DIR}/fuzz/${name}")
        else()
            set(test fuzz.${name}.${part})
            set(work "${CMAKE_CURRENT_BINARY_DIR}/fuzz/${name}/${part}")
        endif()
        file(MAKE_DIRECTORY "${work}/corpus" "${work}/artifacts")
        # An input that takes seconds under the sanitizers can take half a
        # minute on a loaded 2-core machine: only a hang should pass the limit.
        add_test(NAME ${test}
            COMMAND ${name} -seed=${part} -runs=${runs} -max_len=65536 -timeout=120
                    "-artifact_prefix=${work}/artifacts/" "${work}/corpus" "${corpus}")
        # Among the longest tests: started first, beside the short ones,
        # rather than last and alone (CTest runs higher costs first).
        set_tests_properties(${test} PROPERTIES TIMEOUT 600 COST 100)
    endforeach()
endforeach()
