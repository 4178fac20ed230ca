# zyl_add_test(<name> SOURCES ... [LIBS ...])
# One GoogleTest executable registered with ctest, linked with the whole
# support library as the program is, and with the one test main
# (tests/support/test_main.cpp). Test sources include shared support as
# "support/...", and a folder's fakes by their path under tests/.
find_package(GTest REQUIRED)

set(ZYL_EACH_ALONE ${CMAKE_SOURCE_DIR}/tests/support/each_test_alone.sh)
set(ZYL_TEST_ENVIRONMENT
    "LANG=C.UTF-8"
    "QT_QPA_PLATFORM=offscreen")

# The executable of a test, linked as the program is, with the one test main.
function(zyl_test_executable name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zyl::weftline zyl_test_main GTest::gmock GTest::gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  zyl_use_pch(${name} tests)
  if(TARGET zyl_sanitizer_options)
    target_link_libraries(${name} PRIVATE zyl_sanitizer_options)
  endif()
endfunction()

# One ctest entry per executable: starting a sanitised executable with Qt
# costs about a second of processor time, which one entry per case paid
# again for each of a thousand cases. Run one case with
# ctest -R <executable> and --gtest_filter, or the executable itself.
function(zyl_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  zyl_test_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZYL_TEST_ENVIRONMENT}" TIMEOUT 900 LABELS unit)
  zyl_add_each_alone_test(${name} "${ZYL_TEST_ENVIRONMENT};ZYL_ALONE_JOBS=2" 2
    ${ZYL_EACH_ALONE} $<TARGET_FILE:${name}>)
endfunction()

# <test>_alone: each test of the executable run alone in a process of its
# own (tests/support/each_test_alone.sh), so that a program whose last test
# leaves work queued is seen not to end. Each run starts the executable
# again, a few tenths of a second of processor time; most of the wall time
# is the tests' own waits.
# It never runs beside the executable's own entry: both would write the
# same files of the build folder.
function(zyl_add_each_alone_test name environment processors)
  add_test(NAME ${name}_alone COMMAND ${ARGN})
  set_tests_properties(${name}_alone PROPERTIES
    ENVIRONMENT "${environment}" TIMEOUT 1800 PROCESSORS ${processors} LABELS alone)
  set_tests_properties(${name} ${name}_alone PROPERTIES RESOURCE_LOCK ${name})
endfunction()

# zyl_add_test_library(<name> SOURCES ... [LIBS ...]): fakes shared by the
# tests of several executables.
function(zyl_add_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  # GoogleTest and QtWidgets always, as every test has them: the precompiled
  # test headers are then valid here too.
  target_link_libraries(${name} PUBLIC zyl::interfaces ${ARG_LIBS} Qt5::Widgets GTest::gtest)
  zyl_use_pch(${name} tests)
endfunction()

# zyl_add_x11_test(<name> SOURCES ... [LIBS ...] [SCREEN <WxHxD>] [WINDOW_MANAGER]):
# a test executable run whole under its own Xvfb server on the xcb platform,
# with openbox managing its windows when asked, for what only a real X
# server shows (screen geometry, window-manager hints, decorations).
find_program(ZYL_XVFB_RUN xvfb-run)
function(zyl_add_x11_test name)
  cmake_parse_arguments(ARG "WINDOW_MANAGER" "SCREEN" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1280x1024x24)
  endif()
  zyl_test_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(command $<TARGET_FILE:${name}>)
  if(ARG_WINDOW_MANAGER)
    set(command ${CMAKE_SOURCE_DIR}/scripts/with-openbox.sh ${command})
  endif()
  add_test(NAME ${name} COMMAND ${ZYL_XVFB_RUN} -a -s "-screen 0 ${ARG_SCREEN}" ${command})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "LANG=C.UTF-8;QT_QPA_PLATFORM=xcb" TIMEOUT 120 LABELS x11)
  # One X server (and window manager) for all the runs, one at a time: the
  # windows of two would meet on its screen.
  set(alone ${ZYL_EACH_ALONE} $<TARGET_FILE:${name}>)
  if(ARG_WINDOW_MANAGER)
    set(alone ${CMAKE_SOURCE_DIR}/scripts/with-openbox.sh ${alone})
  endif()
  zyl_add_each_alone_test(${name} "LANG=C.UTF-8;QT_QPA_PLATFORM=xcb" 1
    ${ZYL_XVFB_RUN} -a -s "-screen 0 ${ARG_SCREEN}" ${alone})
endfunction()
