# The layers go into the plug-in libraries, of which a host may load two (the
# LV2 and the VST3) into one process: with default visibility every symbol,
# inline variables included (GNU unique symbols), would bind across both, and
# one plug-in would run on the other's copy of its code and data. Hidden, each
# library keeps its own, and exports its entry points only.
function(sorvane_hidden_symbols target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

option(SORVANE_UNITY "Compile the files of a folder together, a few at a time" ON)
set(SORVANE_UNITY_BATCH 6 CACHE STRING "Files of one folder compiled together at most")
set(SORVANE_TEST_UNITY_BATCH 12 CACHE STRING "Test files of one folder compiled together at most")

# Most of a file's compile time is the JUCE headers it includes: the files of
# a folder are compiled together, a few at a time, so that the headers are
# parsed once for each batch. Batches never mix folders, so a file added to
# one folder changes no other folder's batches; small batches keep the
# rebuild after a change to one file short. Test files, unoptimised, spend
# still more of their time on the headers: their batches are larger
# (SORVANE_TEST_UNITY_BATCH). Two files of one folder that
# define the same name in their anonymous namespaces cannot share a batch:
# give the names their own header, or list the file here.
set(SORVANE_COMPILE_ALONE
    source/core/midi/MidiSegmentation.cpp
    source/engine/playback/PlaybackPatterns.cpp
    source/engine/processor/DevicePlayer.cpp
    source/engine/processor/ProcessorPreviews.cpp
    source/engine/synth/SynthVoiceBus.cpp
    source/ui/controls/ChipButton.cpp
    source/ui/controls/LabeledFieldChip.cpp
    source/ui/import/HarmonizeMelodyContent.cpp
    source/ui/look/EmbeddedWindowLimits.cpp
    source/ui/look/QueuedDisplayEvents.cpp
    source/ui/pattern/CreatePatternContent.cpp
    source/ui/progression/ProgressionConnectors.cpp
    source/ui/progression/ProgressionHeaderButtons.cpp
    source/ui/suggestions/SuggestionsList.cpp
    tests/core/midi/ImportQualityTest.cpp
    tests/core/midi/MidiSegmentationTest.cpp
    tests/engine/playback/PlaybackEngineTest.cpp
    tests/gallery/look/ThemeGallery.cpp
    tests/gallery/progression/ProgressionStripGallery.cpp
    tests/ui/editor/PluginEditorRoadsTest.cpp
    tests/ui/editor/PluginEditorWorkflowsTest.cpp
    tests/ui/suggestions/SuggestionsComponentTest.cpp)
function(sorvane_unity_by_folder target)
    set(size ${SORVANE_UNITY_BATCH})
    if(ARGC GREATER 1)
        set(size ${ARGV1})
    endif()
    if(NOT SORVANE_UNITY)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(SORT sources)
    set(previous "")
    set(count 0)
    set(batch 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
        if(relative IN_LIST SORVANE_COMPILE_ALONE)
            continue()
        endif()
        get_filename_component(folder "${relative}" DIRECTORY)
        if(NOT folder STREQUAL previous OR count EQUAL size)
            if(folder STREQUAL previous)
                math(EXPR batch "${batch} + 1")
            else()
                set(batch 0)
            endif()
            set(previous "${folder}")
            set(count 0)
        endif()
        math(EXPR count "${count} + 1")
        string(REPLACE "/" "_" group "${folder}_${batch}")
        set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${group}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# One static library per layer, globbed from its folder: the folder is the layer.
# Dependencies point one way: ui -> engine -> core.
function(sorvane_layer target folder dependency)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/${folder}/*.cpp")
    if(APPLE)
        # Objective-C++ for what only Cocoa can do (the program window's corners).
        file(GLOB_RECURSE objc_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/${folder}/*.mm")
        list(APPEND sources ${objc_sources})
    endif()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/${folder}/*.h")
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/source")
        target_link_libraries(${target} PUBLIC ${dependency})
        sorvane_hidden_symbols(${target})
        sorvane_warnings(${target})
        sorvane_unity_by_folder(${target})
    else()
        # A layer with no code yet still passes its dependency on.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}/source")
        target_link_libraries(${target} INTERFACE ${dependency})
    endif()
endfunction()

sorvane_layer(sorvane_core core sorvane_juce)
sorvane_layer(sorvane_engine engine sorvane_core)
sorvane_layer(sorvane_ui ui sorvane_engine)
sorvane_fuzz_coverage(sorvane_core)
sorvane_fuzz_coverage(sorvane_engine)

# The About card shows the version the project is built as.
target_compile_definitions(sorvane_ui PRIVATE SORVANE_VERSION="${PROJECT_VERSION}")
