# Tests that load the built plug-in libraries the way hosts do.
if(NOT SORVANE_BUILD_TESTS)
    return()
endif()

get_target_property(SORVANE_VST3_BUNDLE SorvaneMidi_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

# Each library exports its entry points and nothing else.
add_test(NAME plugins.export_only_their_entry_points
    COMMAND "${CMAKE_SOURCE_DIR}/tests/hosts/exported_symbols.sh"
            "$<TARGET_FILE:SorvaneMidi_LV2>" "lv2_descriptor lv2ui_descriptor"
            "$<TARGET_FILE:SorvaneMidi_VST3>" "GetPluginFactory ModuleEntry ModuleExit")

# A host made with JUCE's own VST3 and LV2 hosting. Only the module that hosts
# plug-ins is compiled again, configured as a host; every other module is the
# products' own (sorvane_juce), which none of the hosting switches change.
# It links none of the products' code.
add_library(sorvane_host_juce STATIC)
get_target_property(sorvane_hosting_sources juce::juce_audio_processors INTERFACE_JUCE_MODULE_SOURCES)
target_sources(sorvane_host_juce PRIVATE ${sorvane_hosting_sources})
target_link_libraries(sorvane_host_juce PUBLIC sorvane_juce)
target_compile_definitions(sorvane_host_juce
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1)
set_target_properties(sorvane_host_juce PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)
sorvane_exempt_from_ubsan(sorvane_host_juce)
# The hosting code is compiled unoptimised like the test code: far cheaper to
# build. In the sanitizer build it is not instrumented either: the plug-ins it
# loads are, and the host's own JUCE is not what the run checks.
target_compile_options(sorvane_host_juce PRIVATE ${SORVANE_TEST_OPTIMISATION})
if(SORVANE_SANITIZE)
    target_compile_options(sorvane_host_juce PRIVATE -fno-sanitize=all)
endif()

add_executable(PluginHostTest "${CMAKE_SOURCE_DIR}/tests/hosts/PluginHostTest.cpp")
target_include_directories(PluginHostTest PRIVATE "${CMAKE_SOURCE_DIR}/tests")
find_package(X11 REQUIRED)
target_link_libraries(PluginHostTest PRIVATE sorvane_host_juce GTest::gtest X11::X11)
sorvane_warnings(PluginHostTest)
add_dependencies(PluginHostTest SorvaneMidi_LV2 SorvaneMidi_VST3)

sorvane_discover_test_suites(PluginHostTest PREFIX "hosts."
    EXTRA_ARGS "--vst3=${SORVANE_VST3_BUNDLE}"
               "--lv2-folder=$<TARGET_FILE_DIR:SorvaneMidi_LV2>/.."
               "--lv2-uri=${SORVANE_LV2_URI}"
    ALONE EitherOrder/BothFormatsInOneProcess)

# A new instance's editor on a laptop's 1366 x 768 screen, of its own.
find_program(SORVANE_XVFB_RUN xvfb-run)
if(SORVANE_XVFB_RUN)
    add_test(NAME hosts.a_new_editor_fits_a_laptop_screen
        COMMAND "${SORVANE_XVFB_RUN}" -a -s "-screen 0 1366x768x24 -noreset"
                "$<TARGET_FILE:PluginHostTest>" "--gtest_filter=BothFormats/NewEditor.*"
                "--vst3=${SORVANE_VST3_BUNDLE}" "--lv2-folder=$<TARGET_FILE_DIR:SorvaneMidi_LV2>/.." "--lv2-uri=${SORVANE_LV2_URI}")
    set_tests_properties(hosts.a_new_editor_fits_a_laptop_screen PROPERTIES TIMEOUT 300)
endif()

# Ardour's own scanner finds the VST3 a MIDI effect. Not in the sanitized
# build, whose plug-ins take the sanitizer runtime from their host.
if(NOT SORVANE_SANITIZE)
    add_test(NAME hosts.ardour_scans_the_vst3_as_a_midi_effect
        COMMAND "${CMAKE_SOURCE_DIR}/tests/hosts/ardour_scans_vst3.sh" "${SORVANE_VST3_BUNDLE}")
    set_tests_properties(hosts.ardour_scans_the_vst3_as_a_midi_effect PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
