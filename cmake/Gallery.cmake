# The gallery renders interface components in named states and both themes
# into PNG files (scripts/screens). CTest runs it as well, so painting that
# throws or trips a JUCE assertion fails the suite.
file(GLOB_RECURSE sorvane_gallery_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/gallery/*.cpp")
add_executable(SorvaneGallery ${sorvane_gallery_sources})
target_include_directories(SorvaneGallery PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(SorvaneGallery PRIVATE sorvane_ui)
sorvane_warnings(SorvaneGallery)
sorvane_test_code(SorvaneGallery)

add_test(NAME gallery.renders_every_entry_in_both_themes
    COMMAND SorvaneGallery "${CMAKE_BINARY_DIR}/screenshots")
# Hundreds of pictures: a sanitized build on a loaded machine needs minutes;
# only a hang should pass the limit.
set_tests_properties(gallery.renders_every_entry_in_both_themes PROPERTIES TIMEOUT 600 COST 100)
