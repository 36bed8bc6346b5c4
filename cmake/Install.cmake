# `cmake --install` puts the program, its desktop entry and icon, and the LV2
# bundle under the prefix: bin/, share/applications, share/icons/hicolor and
# lib/lv2. A user who is not root gets ~/.local unless a prefix is given,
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

# The bundle is a folder of its own name, as LV2 hosts expect it.
install(DIRECTORY "$<TARGET_FILE_DIR:SorvaneMidi_LV2>" DESTINATION lib/lv2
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

# LV2 hosts search ~/.lv2, not ~/.local/lib/lv2: a per-user install links the
# bundle there, unless the user already keeps a bundle of that name there.
install(CODE "
    set(sorvane_bundle_name \"Sorvane MIDI.lv2\")
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND DEFINED ENV{HOME}
       AND \"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"\$ENV{HOME}/.local\")
        set(sorvane_link \"\$ENV{HOME}/.lv2/\${sorvane_bundle_name}\")
        if(IS_SYMLINK \"\${sorvane_link}\" OR NOT EXISTS \"\${sorvane_link}\")
            file(MAKE_DIRECTORY \"\$ENV{HOME}/.lv2\")
            file(CREATE_LINK \"\${CMAKE_INSTALL_PREFIX}/lib/lv2/\${sorvane_bundle_name}\" \"\${sorvane_link}\" SYMBOLIC)
            message(STATUS \"Linked for LV2 hosts: \${sorvane_link}\")
        else()
            message(STATUS \"Left alone: \${sorvane_link} (not a link made by this install)\")
        endif()
    endif()
")
