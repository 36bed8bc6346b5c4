# Google Test programs run as CTest tests a suite at a time: each suite is one
# process. A process per test cost most of the suite's time (a sanitized
# interface test spends 0.6 s starting and stopping for 0.05 s of testing), and
# the suites are listed when CTest runs, as gtest_discover_tests' PRE_TEST mode
# does, so the build never runs a test program.
#
#   sorvane_discover_test_suites(<target> PREFIX <p.> [TIMEOUT <s>] [EXTRA_ARGS <arg>...]
#                                [PROPERTIES <name> <value>...] [ALONE <suite>...]
#                                [FOCUS <suite>...])
#
# The tests of an ALONE suite run each in a process of its own, for what a
# process does once only (loading a plug-in library, a first start).
# FOCUS suites need their window to hold the display's keyboard focus (keys
# go to the focused window, and JUCE closes a call-out box of a program that
# has lost it): each runs on a virtual display of its own where xvfb-run is
# found, since any other test's window that takes the keys takes the focus
# too; without xvfb-run they share the display and run one at a time.
#
# A failing suite's output names the failing tests; one test runs alone with
# the program's own --gtest_filter.
set(SORVANE_LIST_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake")

find_program(SORVANE_XVFB_RUN xvfb-run)

function(sorvane_discover_test_suites target)
    cmake_parse_arguments(arg "" "PREFIX;TIMEOUT" "EXTRA_ARGS;PROPERTIES;ALONE;FOCUS" ${ARGN})
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 900)
    endif()
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
    string(CONCAT content
        "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
        "  if(NOT EXISTS \"${base}_tests.cmake\" OR\n"
        "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
        "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
        "    set(SORVANE_SUITES_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])\n"
        "    set(SORVANE_SUITES_PREFIX [==[${arg_PREFIX}]==])\n"
        "    set(SORVANE_SUITES_TIMEOUT [==[${arg_TIMEOUT}]==])\n"
        "    set(SORVANE_SUITES_EXTRA_ARGS [==[${arg_EXTRA_ARGS}]==])\n"
        "    set(SORVANE_SUITES_ALONE [==[${arg_ALONE}]==])\n"
        "    set(SORVANE_SUITES_FOCUS [==[${arg_FOCUS}]==])\n"
        "    set(SORVANE_SUITES_FOCUS_DISPLAY [==[${SORVANE_XVFB_RUN}]==])\n"
        "    set(SORVANE_SUITES_PROPERTIES [==[${arg_PROPERTIES}]==])\n"
        "    set(SORVANE_SUITES_OUTPUT [==[${base}_tests.cmake]==])\n"
        "    include([==[${SORVANE_LIST_TEST_SUITES_SCRIPT}]==])\n"
        "  endif()\n"
        "  include(\"${base}_tests.cmake\")\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
