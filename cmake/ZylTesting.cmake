# zyl_add_test(<name> SOURCES ... [LIBS ...] [OWN_MAIN])
# One GoogleTest executable registered with ctest. Without OWN_MAIN it links
# the shared main, which runs the tests inside a QApplication.
include(GoogleTest)
find_package(GTest REQUIRED)

set(ZYL_TEST_ENVIRONMENT
    "LANG=C.UTF-8"
    "QT_QPA_PLATFORM=offscreen")

function(zyl_add_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest)
  if(TARGET zyl_sanitizer_options)
    target_link_libraries(${name} PRIVATE zyl_sanitizer_options)
  endif()
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE zyl_test_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${ZYL_TEST_ENVIRONMENT}" TIMEOUT 120)
endfunction()
