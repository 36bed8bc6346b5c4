# A warm cache turns a clean-clone rebuild into seconds; JUCE uses __TIME__,
# hence the sloppiness setting.
find_program(SORVANE_CCACHE ccache)
if(SORVANE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR};CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime;${SORVANE_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_C_COMPILER_LAUNCHER}")
endif()
