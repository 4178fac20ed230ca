# zyl_add_test(<name> SOURCES ... [LIBS ...])
# One GoogleTest executable registered with ctest, linked with the whole
# support library as the program is, and with the one test main
# (tests/support/test_main.cpp). Test sources include shared support as
# "support/...", and a folder's fakes by their path under tests/.
include(GoogleTest)
find_package(GTest REQUIRED)

set(ZYL_TEST_ENVIRONMENT
    "LANG=C.UTF-8"
    "QT_QPA_PLATFORM=offscreen")

function(zyl_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zyl::weftline ${ARG_LIBS} zyl_test_main GTest::gmock GTest::gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  zyl_use_pch(${name} tests)
  if(TARGET zyl_sanitizer_options)
    target_link_libraries(${name} PRIVATE zyl_sanitizer_options)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${ZYL_TEST_ENVIRONMENT}" TIMEOUT 120)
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
