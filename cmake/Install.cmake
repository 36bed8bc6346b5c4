# `cmake --install` puts the program, its desktop entry and icon, and the LV2
# and VST3 bundles under the prefix: bin/, share/applications,
# share/icons/hicolor, lib/lv2 and lib/vst3. A user who is not root gets ~/.local unless a prefix is given,
# so installing never needs root; root gets CMake's usual prefix.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    execute_process(COMMAND id -u OUTPUT_VARIABLE sorvane_uid OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT sorvane_uid STREQUAL "0" AND DEFINED ENV{HOME})
        set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install path prefix" FORCE)
    endif()
endif()

if(SORVANE_SANITIZE)
    message(STATUS "Sanitized build: its program and plug-in are for testing and have no install rules")
    return()
endif()

install(TARGETS Sorvane_Standalone RUNTIME DESTINATION bin)

# Each bundle is a folder, as LV2 and VST3 hosts expect it. LV2 hosts find a
# plug-in by its URI, whatever its folder's name: the installed one has no
# space, which LV2 tools that split paths at spaces (lv2_validate) need. A
# VST3 bundle keeps its name: it must match the library inside it.
set(SORVANE_LV2_BUNDLE_NAME "sorvane-midi.lv2")
install(DIRECTORY "$<TARGET_FILE_DIR:SorvaneMidi_LV2>/" DESTINATION "lib/lv2/${SORVANE_LV2_BUNDLE_NAME}"
    USE_SOURCE_PERMISSIONS)
get_target_property(sorvane_vst3_bundle SorvaneMidi_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${sorvane_vst3_bundle}" DESTINATION lib/vst3
    USE_SOURCE_PERMISSIONS)

# The bundles' libraries are installed as files of folders, which
# `cmake --install --strip` (and the package) leaves as they are: they are
# stripped here as the program is.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_STRIP}\" STREQUAL \"\")
        file(GLOB_RECURSE sorvane_libraries
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/lv2/${SORVANE_LV2_BUNDLE_NAME}/*.so\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/vst3/Sorvane MIDI.vst3/*.so\")
        foreach(sorvane_library IN LISTS sorvane_libraries)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${sorvane_library}\" RESULT_VARIABLE sorvane_stripped)
            if(NOT sorvane_stripped EQUAL 0)
                message(FATAL_ERROR \"Could not strip \${sorvane_library}\")
            endif()
        endforeach()
    endif()
")

# The manual page, compressed as man and Debian expect, under the program's
# name (man finds it as `man sorvane` too: it ignores case).
set(sorvane_man "${CMAKE_BINARY_DIR}/man")
file(MAKE_DIRECTORY "${sorvane_man}")
configure_file("${CMAKE_SOURCE_DIR}/resources/man/Sorvane.1" "${sorvane_man}/Sorvane.1" COPYONLY)
find_program(SORVANE_GZIP gzip REQUIRED)
execute_process(COMMAND "${SORVANE_GZIP}" -9nf "${sorvane_man}/Sorvane.1" RESULT_VARIABLE sorvane_man_gzip)
if(NOT sorvane_man_gzip EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${sorvane_man}/Sorvane.1")
endif()
install(FILES "${sorvane_man}/Sorvane.1.gz" DESTINATION share/man/man1)

install(FILES "${CMAKE_SOURCE_DIR}/resources/artwork/sorvane_icon.svg"
    DESTINATION share/icons/hicolor/scalable/apps RENAME sorvane.svg)
install(FILES "${CMAKE_SOURCE_DIR}/resources/icons/sorvane_256.png"
    DESTINATION share/icons/hicolor/256x256/apps RENAME sorvane.png)

# The desktop entry names the installed program by its full path, which is
# known only at install time (`cmake --install --prefix` may change it).
install(CODE "
    set(SORVANE_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/bin/Sorvane\")
    set(sorvane_entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/sorvane.desktop\")
    message(STATUS \"Installing: \${sorvane_entry}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/plugin/sorvane.desktop.in\" \"\${sorvane_entry}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${sorvane_entry}\")
")

# LV2 and VST3 hosts search ~/.lv2 and ~/.vst3, not ~/.local/lib/lv2 or
# ~/.local/lib/vst3: a per-user install links each bundle there, unless the
# user already keeps a bundle of that name there.
install(CODE "
    foreach(sorvane_bundle \"lv2/${SORVANE_LV2_BUNDLE_NAME}\" \"vst3/Sorvane MIDI.vst3\")
        string(REGEX REPLACE \"/.*\" \"\" sorvane_format \"\${sorvane_bundle}\")
        string(REGEX REPLACE \"^[^/]*/\" \"\" sorvane_bundle_name \"\${sorvane_bundle}\")
        if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND DEFINED ENV{HOME}
           AND \"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"\$ENV{HOME}/.local\")
            set(sorvane_link \"\$ENV{HOME}/.\${sorvane_format}/\${sorvane_bundle_name}\")
            if(IS_SYMLINK \"\${sorvane_link}\" OR NOT EXISTS \"\${sorvane_link}\")
                file(MAKE_DIRECTORY \"\$ENV{HOME}/.\${sorvane_format}\")
                file(CREATE_LINK \"\${CMAKE_INSTALL_PREFIX}/lib/\${sorvane_format}/\${sorvane_bundle_name}\" \"\${sorvane_link}\" SYMBOLIC)
                message(STATUS \"Linked for hosts: \${sorvane_link}\")
            else()
                message(STATUS \"Left alone: \${sorvane_link} (not a link made by this install)\")
            endif()
        endif()
    endforeach()

    # Earlier installs named the LV2 folder \"Sorvane MIDI.lv2\": their link
    # would show hosts the plug-in twice. Only a link to that folder goes.
    set(sorvane_old_link \"\$ENV{HOME}/.lv2/Sorvane MIDI.lv2\")
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND DEFINED ENV{HOME} AND IS_SYMLINK \"\${sorvane_old_link}\")
        file(READ_SYMLINK \"\${sorvane_old_link}\" sorvane_old_target)
        if(sorvane_old_target STREQUAL \"\${CMAKE_INSTALL_PREFIX}/lib/lv2/Sorvane MIDI.lv2\")
            file(REMOVE \"\${sorvane_old_link}\")
            message(STATUS \"Removed the link of an earlier install: \${sorvane_old_link}\")
        endif()
    endif()
")
