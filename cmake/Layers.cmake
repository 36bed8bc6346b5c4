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

# The About card shows the version the project is built as.
target_compile_definitions(sorvane_ui PRIVATE SORVANE_VERSION="${PROJECT_VERSION}")
