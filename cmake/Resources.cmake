# Files the interface embeds, compiled once into a library the ui layer links.
# Each is reached as BinaryData::<file name with '-' dropped and '.' as '_'>:
# IBMPlexSans-Regular.ttf is BinaryData::IBMPlexSansRegular_ttf, cycle.svg is
# BinaryData::cycle_svg. The sources of the pictures (resources/artwork) are
# not embedded; their rendered PNGs in resources/images are. The manual
# (resources/manual) is written out to the user's folder and opened in a browser.
file(GLOB sorvane_resource_files CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/resources/fonts/*.ttf"
    "${CMAKE_SOURCE_DIR}/resources/images/*.png"
    "${CMAKE_SOURCE_DIR}/resources/images/*.svg"
    "${CMAKE_SOURCE_DIR}/resources/manual/*.html")

juce_add_binary_data(sorvane_resources
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES ${sorvane_resource_files})

# The typeface wrapper reads the embedded fonts' character maps with FreeType,
# the library JUCE itself draws text with on Linux.
target_link_libraries(sorvane_ui
    PUBLIC sorvane_resources
    PRIVATE juce::pkgconfig_juce_graphics_LINUX_DEPS)
