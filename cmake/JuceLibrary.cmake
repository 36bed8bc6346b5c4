# The JUCE module code is compiled once, into one static library that the
# layers, both products and the tests link. Every JUCE_* switch is public so
# that every consumer sees the same configuration.
add_library(sorvane_juce STATIC)

# Failed JUCE assertions are logged only in the sanitizer build, which runs
# the whole suite (the test main fails the running test on each) and whose
# products are never installed or shipped. The release build, whose program
# and plug-in ship, has no assertion code: logging builds strings and writes
# to stderr, on the audio thread too.
if(SORVANE_SANITIZE)
    set(SORVANE_LOG_ASSERTIONS 1)
else()
    set(SORVANE_LOG_ASSERTIONS 0)
endif()

target_link_libraries(sorvane_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        # Not juce::juce_recommended_config_flags: it adds -O3 after every
        # other flag, which would override the optimisation each build and
        # target chooses (the sanitizer build's -O1, the tests' own level).
        # Debian-only target for the system libpng and libjpeg.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

target_compile_definitions(sorvane_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_ALSA=1
        # JUCE's JACK device takes a lock in every block: the program brings
        # its own (engine/jack), which opens libjack at run time.
        JUCE_JACK=0
        JUCE_LOG_ASSERTIONS=${SORVANE_LOG_ASSERTIONS}
    INTERFACE
        $<TARGET_PROPERTY:sorvane_juce,COMPILE_DEFINITIONS>)

target_include_directories(sorvane_juce
    INTERFACE
        $<TARGET_PROPERTY:sorvane_juce,INCLUDE_DIRECTORIES>)

sorvane_exempt_from_ubsan(sorvane_juce)

set_target_properties(sorvane_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# The modules that parse what the fuzz targets feed them.
if(SORVANE_FUZZ)
    foreach(module IN ITEMS juce_core juce_data_structures juce_audio_basics)
        get_target_property(path juce::${module} INTERFACE_JUCE_MODULE_PATH)
        set_source_files_properties("${path}/${module}/${module}.cpp"
            TARGET_DIRECTORY sorvane_juce
            PROPERTIES COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
    endforeach()
endif()
