# Opt-in sanitizers: -DSORVANE_SANITIZE=address,undefined
# With SORVANE_FUZZ (clang only), the code the fuzz targets run is also
# instrumented for libFuzzer (sorvane_fuzz_coverage), so they can link
# against the same libraries as the tests.
set(SORVANE_SANITIZE "" CACHE STRING "Comma-separated sanitizers to build with")
option(SORVANE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(SORVANE_SANITIZE)
    add_compile_options(-fsanitize=${SORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${SORVANE_SANITIZE})
endif()

if(SORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SORVANE_FUZZ needs clang (libFuzzer)")
    endif()
endif()

# Coverage guides the fuzzers through the code they feed: the core, the
# engine, and JUCE's parsers of outside input (XML and streams, value trees,
# MIDI files). Nothing else: instrumenting the interface, the tests and the
# rest of JUCE made the sanitizer build a third slower to compile, and every
# comparison in every test ran through a coverage callback, for no fuzzer.
function(sorvane_fuzz_coverage target)
    if(SORVANE_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# JUCE's own module code is checked for memory errors but not for undefined
# behaviour: it has harmless cases (memcpy of zero bytes from null, for one)
# that would stop every run. The project's own code gets both.
function(sorvane_exempt_from_ubsan target)
    if(SORVANE_SANITIZE MATCHES "undefined")
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
endfunction()
