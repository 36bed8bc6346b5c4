# `cpack -G DEB` in the build folder (after a build of the program and both
# plug-ins) makes sorvane_<version>_amd64.deb: what `cmake --install` puts
# under /usr (the program, its desktop entry and icons, the LV2 bundle in
# /usr/lib/lv2 and the VST3 in /usr/lib/vst3, the manual page), with the
# dependencies dpkg-shlibdeps reads from the libraries the binaries link and
# the display libraries JUCE opens at run time.
set(SORVANE_HOMEPAGE "https://sorvane.app")
set(SORVANE_MAINTAINER "Sorvane developers <maintainers@sorvane.app>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Sorvane")
set(CPACK_PACKAGE_CONTACT "${SORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chord-progression writing assistant, program and LV2/VST3 plug-in")
set(CPACK_PACKAGE_DESCRIPTION "Sorvane suggests the next chord of a progression, scored by how it\n\
follows the ones before it, plays the progression, detects chords in MIDI\n\
files, harmonizes melodies and keeps a library of saved progressions.\n\
.\n\
This package holds the standalone program and the Sorvane MIDI plug-in,\n\
a MIDI effect, as LV2 and VST3.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The desktop entry names the program by its installed path: the install
# runs with the final prefix, into a staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees only the libraries the binaries link. JUCE opens the
# display libraries itself at run time, and goes on without them to a
# segmentation fault: their packages are declared from the table the program
# checks them by before it starts (DisplayLibraries.cpp), and come before
# what dpkg-shlibdeps adds. JACK is opened at run time too, and optional.
file(STRINGS "${CMAKE_SOURCE_DIR}/source/ui/controls/DisplayLibraries.cpp" sorvane_display_libraries
    REGEX "^ *{ \"lib[^\"]+\", \"[a-z0-9.+-]+\" },?$")
set(sorvane_display_packages "")
foreach(line IN LISTS sorvane_display_libraries)
    string(REGEX REPLACE "^ *{ \"[^\"]+\", \"([^\"]+)\" },?$" "\\1" package "${line}")
    list(APPEND sorvane_display_packages "${package}")
endforeach()
list(LENGTH sorvane_display_packages sorvane_display_count)
if(sorvane_display_count LESS 2)
    message(FATAL_ERROR "No display libraries read from source/ui/controls/DisplayLibraries.cpp")
endif()
list(JOIN sorvane_display_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS jackd2)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SORVANE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SORVANE_MAINTAINER}")

# Debian asks every package for its copyright and changelog under
# /usr/share/doc/<package>; the changelog compressed as dpkg expects it.
set(sorvane_doc "${CMAKE_BINARY_DIR}/debian-doc")
string(TIMESTAMP SORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in" "${sorvane_doc}/copyright" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in" "${sorvane_doc}/changelog" @ONLY)
find_program(SORVANE_GZIP gzip REQUIRED)
execute_process(COMMAND "${SORVANE_GZIP}" -9nf "${sorvane_doc}/changelog" RESULT_VARIABLE sorvane_gzip_result)
if(NOT sorvane_gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${sorvane_doc}/changelog")
endif()
install(FILES "${sorvane_doc}/copyright" "${sorvane_doc}/changelog.gz" DESTINATION share/doc/sorvane)

include(CPack)

# The package made from the built products, unpacked into a scratch root,
# where lilv and JUCE's hosting load both plug-ins, and checked by lintian.
# cpack builds nothing before it installs (a CI run has built everything).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
if(SORVANE_BUILD_TESTS AND NOT SORVANE_SANITIZE AND TARGET Lv2HostTest AND TARGET PluginHostTest)
    set(sorvane_package_folder "${CMAKE_BINARY_DIR}/package-test")
    set(sorvane_package_script "${CMAKE_SOURCE_DIR}/tests/hosts/package_deb.sh")
    add_test(NAME package.builds_a_deb
        COMMAND "${sorvane_package_script}" build "${CMAKE_BINARY_DIR}" "${sorvane_package_folder}" "${PROJECT_VERSION}")
    add_test(NAME package.installs_into_a_scratch_root_where_both_plugins_load
        COMMAND "${sorvane_package_script}" load "${sorvane_package_folder}" "${PROJECT_VERSION}" "${SORVANE_LV2_URI}"
                "$<TARGET_FILE:Lv2HostTest>" "$<TARGET_FILE:PluginHostTest>")
    add_test(NAME package.passes_lintian
        COMMAND "${sorvane_package_script}" lintian "${sorvane_package_folder}" "${PROJECT_VERSION}")
    set_tests_properties(package.builds_a_deb PROPERTIES FIXTURES_SETUP sorvane_deb RESOURCE_LOCK sorvane_deb_folder
        TIMEOUT 900)
    set_tests_properties(package.installs_into_a_scratch_root_where_both_plugins_load package.passes_lintian PROPERTIES
        FIXTURES_REQUIRED sorvane_deb TIMEOUT 900 SKIP_RETURN_CODE 77)
endif()
