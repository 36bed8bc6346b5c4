# Opt-in sanitizers: -DSORVANE_SANITIZE=address,undefined
# With SORVANE_FUZZ (clang only), every object is also instrumented for
# libFuzzer so the fuzz targets can link against the same libraries.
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
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# JUCE's own module code is checked for memory errors but not for undefined
# behaviour: it has harmless cases (memcpy of zero bytes from null, for one)
# that would stop every run. The project's own code gets both.
function(sorvane_exempt_from_ubsan target)
    if(SORVANE_SANITIZE MATCHES "undefined")
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
endfunction()
