# One test executable per layer, its files globbed from the mirrored folder.
find_package(GTest REQUIRED)
include(TestSuites)

add_library(sorvane_test_support STATIC "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
target_include_directories(sorvane_test_support PUBLIC "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(sorvane_test_support PUBLIC sorvane_juce GTest::gtest)
# Only this file knows where the checkout is (support/TestData.h).
target_compile_definitions(sorvane_test_support PRIVATE SORVANE_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
sorvane_warnings(sorvane_test_support)

# Test code is most of what the build compiles: it is compiled a folder at a
# time like the layers, and without optimisation, which costs a sanitized
# build less than half. The code under test keeps the build's own level.
set(SORVANE_TEST_OPTIMISATION -O0 CACHE STRING "Optimisation of the test code itself")
function(sorvane_test_code target)
    sorvane_unity_by_folder(${target} ${SORVANE_TEST_UNITY_BATCH})
    target_compile_options(${target} PRIVATE ${SORVANE_TEST_OPTIMISATION})
endfunction()

function(sorvane_test_executable target folder layer)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${layer} sorvane_test_support)
    target_compile_definitions(${target} PRIVATE SORVANE_PROJECT_VERSION="${PROJECT_VERSION}")
    sorvane_warnings(${target})
    sorvane_test_code(${target})
    sorvane_discover_test_suites(${target} PREFIX "${folder}." ${ARGN})
endfunction()

sorvane_test_executable(CoreTests core sorvane_core)
sorvane_test_executable(EngineTests engine sorvane_engine)
sorvane_test_executable(UiTests ui sorvane_ui
    FOCUS OverlayKeysTest FocusCaretTest EditorKeysTest EditorFocusTest EditorTourTest BpmChipTest ChipFieldTest ChordSymbolFieldTest
          EditorRoadsTest ProgressionStripPopUpTest)

# Tests of read-only folders and files skip as root, whom permissions do not
# bind, and CI runs as root: each also runs as an unprivileged user, so the
# paths a musician meets on a locked folder are tested on every run. A skip
# there is a failure.
function(sorvane_unprivileged_test target folder test)
    add_test(NAME ${folder}.${test}.unprivileged
        COMMAND "${CMAKE_SOURCE_DIR}/tests/support/run-unprivileged" $<TARGET_FILE:${target}> --gtest_filter=${test})
    set_tests_properties(${folder}.${test}.unprivileged PROPERTIES
        TIMEOUT 300
        FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\];\\[  PASSED  \\] 0 tests")
endfunction()

sorvane_unprivileged_test(CoreTests core LibraryWrite.AReadOnlyFolderFailsTheWriteAndKeepsTheOldFile)
sorvane_unprivileged_test(EngineTests engine MidiExport.ReadOnlyTargetIsNotReplaced)
sorvane_unprivileged_test(EngineTests engine UnwritablePreferences.AReadOnlyFolderIsToldOfOnceAtStartUp)
sorvane_unprivileged_test(EngineTests engine UnwritablePreferences.AReadOnlyFileInAWritableFolderIsReplacedSoNothingIsToldOf)
sorvane_unprivileged_test(UiTests ui EditorExportTest.aFileThatCannotBeWrittenSaysWhyAndWhere)

# Core code stays free of the interface and the processor.
add_test(NAME layering.core_has_no_gui_or_audio
    COMMAND sh -c "! grep -rnE 'juce_(gui|audio|graphics|dsp)' '${CMAKE_SOURCE_DIR}/source/core'")

# Lower layers never include higher ones: core neither engine nor ui, engine not ui.
add_test(NAME layering.lower_layers_never_include_higher
    COMMAND sh -c "! grep -rnE '#[[:space:]]*include[[:space:]]*[<\"](engine|ui)/' '${CMAKE_SOURCE_DIR}/source/core' && ! grep -rnE '#[[:space:]]*include[[:space:]]*[<\"]ui/' '${CMAKE_SOURCE_DIR}/source/engine'")

# Includes run one way: no cycle between modules, no child component including its owner.
add_test(NAME layering.no_include_cycles
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/check-includes" "${CMAKE_SOURCE_DIR}/source")

# The import of real pieces, measured against published analyses (scripts/import-eval).
add_executable(SorvaneImportEval "${CMAKE_SOURCE_DIR}/tests/tools/ImportEval.cpp")
target_link_libraries(SorvaneImportEval PRIVATE sorvane_ui)
sorvane_warnings(SorvaneImportEval)

# Processes sharing one library file: two saving at once, and one killed while saving.
add_executable(LibrarySaver "${CMAKE_SOURCE_DIR}/tests/tools/LibrarySaver.cpp")
target_link_libraries(LibrarySaver PRIVATE sorvane_core)
sorvane_warnings(LibrarySaver)
add_test(NAME core.library_races COMMAND "${CMAKE_SOURCE_DIR}/tests/core/document/library-races" $<TARGET_FILE:LibrarySaver>)
set_tests_properties(core.library_races PROPERTIES TIMEOUT 300)

# Measuring tools no test runs: built where they are used, not in the
# sanitizer build.
if(NOT SORVANE_SANITIZE)
    # Fits the chord model's weights on pieces with known harmonies (scripts/chord-fit).
    add_executable(SorvaneChordFit "${CMAKE_SOURCE_DIR}/tests/tools/ChordFit.cpp")
    target_link_libraries(SorvaneChordFit PRIVATE sorvane_ui)
    sorvane_warnings(SorvaneChordFit)

    # What an empty JUCE window costs at rest, beside the program (scripts/idle-cpu).
    add_executable(SorvaneBareWindow "${CMAKE_SOURCE_DIR}/tests/tools/BareWindow.cpp")
    target_link_libraries(SorvaneBareWindow PRIVATE sorvane_juce)
    sorvane_warnings(SorvaneBareWindow)
endif()
# The interface folders include downwards only: look, then controls, then the panels, the editor on top.
add_test(NAME layering.ui_folders_in_order
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/check-includes" --ui-order "${CMAKE_SOURCE_DIR}/source")
# ... and the check does refuse an include that runs up the order.
add_test(NAME layering.ui_order_check_refuses_an_upward_include
    COMMAND sh -c "! '${CMAKE_SOURCE_DIR}/scripts/check-includes' --ui-order '${CMAKE_SOURCE_DIR}/tests/data/ui-order-upward'")

# The import keeps reading real music as well as it does now: the overall root
# agreement on the sonata excerpts (with and without drums) stays within two
# points of what it reached.
add_test(NAME import.sonata_excerpts_keep_their_root_agreement
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/import-eval" "${CMAKE_SOURCE_DIR}/tests/data/bps"
            --build "${CMAKE_BINARY_DIR}" --min-roots 81.9 --min-drums 81.9)
set_tests_properties(import.sonata_excerpts_keep_their_root_agreement PROPERTIES TIMEOUT 300)
# ... folk tunes as abc2midi writes them (upbeats not declared), against their
# chord symbols; and jazz charts played by a band, against the charts.
add_test(NAME import.folk_tunes_keep_their_symbol_agreement
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/import-eval-folk" "${CMAKE_SOURCE_DIR}/tests/data/folk"
            --build "${CMAKE_BINARY_DIR}" --min-symbols 95.9)
set_tests_properties(import.folk_tunes_keep_their_symbol_agreement PROPERTIES TIMEOUT 300)
add_test(NAME import.jazz_charts_keep_their_agreement
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/import-eval-jazz" --build "${CMAKE_BINARY_DIR}"
            --min-roots 96.2 --min-families 94.3 --max-per-chord 1.2)
set_tests_properties(import.jazz_charts_keep_their_agreement PROPERTIES TIMEOUT 300)
# ... and pop, rock, ballad and blues charts played by a band, pushes and all.
add_test(NAME import.pop_charts_keep_their_agreement
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/import-eval-pop" --build "${CMAKE_BINARY_DIR}"
            --min-roots 93.1 --min-families 84.0 --max-per-chord 1.35)
set_tests_properties(import.pop_charts_keep_their_agreement PROPERTIES TIMEOUT 300)
# They measure the program's own reading with its shipped table, whatever a
# measuring session left in the environment.
set_tests_properties(import.sonata_excerpts_keep_their_root_agreement import.folk_tunes_keep_their_symbol_agreement
                     import.jazz_charts_keep_their_agreement import.pop_charts_keep_their_agreement PROPERTIES
    ENVIRONMENT_MODIFICATION "SORVANE_IMPORT_MODEL=unset:;SORVANE_IMPORT_WEIGHTS=unset:")

# Harmonize Melody on folk tunes (their melodies alone, harmonized with the
# dialog's proposals, then "Fill placeholders"): the root agreement with the
# tunes' own chord symbols stays within two points of what it reached.
add_test(NAME import.folk_tunes_keep_their_harmonized_roots
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/import-eval" harmonize "${CMAKE_SOURCE_DIR}/tests/data/nottingham"
            --build "${CMAKE_BINARY_DIR}" --min-roots 62.8)
set_tests_properties(import.folk_tunes_keep_their_harmonized_roots PROPERTIES TIMEOUT 300)
