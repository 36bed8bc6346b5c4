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

# Each bundle is a folder of its own name, as LV2 and VST3 hosts expect it.
install(DIRECTORY "$<TARGET_FILE_DIR:SorvaneMidi_LV2>" DESTINATION lib/lv2
    USE_SOURCE_PERMISSIONS)
get_target_property(sorvane_vst3_bundle SorvaneMidi_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${sorvane_vst3_bundle}" DESTINATION lib/vst3
    USE_SOURCE_PERMISSIONS)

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
    foreach(sorvane_format lv2 vst3)
        set(sorvane_bundle_name \"Sorvane MIDI.\${sorvane_format}\")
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
")
