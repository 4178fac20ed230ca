# Fuzz targets of the readers, kept as OSS-Fuzz projects keep theirs.
#
# zyl_add_fuzz_target(<name> SOURCES ... [LIBS ...] [GUI])
# One target: its sources define LLVMFuzzerTestOneInput; its seed corpus is
# fuzz/corpus/<name>/ and the inputs of past findings fuzz/regressions/<name>/.
#   ordinary build    <name>_replay runs every file of both folders through
#                     the target once and is registered with ctest, so that
#                     every past finding stays fixed
#   ZYL_FUZZ (clang)  <name>_fuzz is a libFuzzer binary; scripts/fuzz.sh
#                     builds and runs it
#   GUI               the target needs a Qt GUI application (rich-text
#                     documents), made in LLVMFuzzerInitialize
option(ZYL_FUZZ "Build the fuzz targets as libFuzzer binaries (clang)" OFF)

if(ZYL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ZYL_FUZZ needs clang's libFuzzer; the compiler is ${CMAKE_CXX_COMPILER_ID}")
endif()

set(ZYL_FUZZ_DIR ${CMAKE_SOURCE_DIR}/fuzz)

# zyl_fuzz_executable(<name> <variable>): the executable of a target, for
# the settings a target needs beyond its sources and libraries.
function(zyl_fuzz_executable name variable)
  if(ZYL_FUZZ)
    set(${variable} ${name}_fuzz PARENT_SCOPE)
  else()
    set(${variable} ${name}_replay PARENT_SCOPE)
  endif()
endfunction()

function(zyl_add_fuzz_target name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_GUI)
    list(APPEND ARG_SOURCES ${ZYL_FUZZ_DIR}/support/gui_application.cpp)
  endif()
  set(folders ${ZYL_FUZZ_DIR}/corpus/${name} ${ZYL_FUZZ_DIR}/regressions/${name})
  foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "Fuzz target ${name}: no folder ${folder}")
    endif()
  endforeach()
  zyl_fuzz_executable(${name} executable)
  if(ZYL_FUZZ)
    add_executable(${executable} ${ARG_SOURCES})
    target_link_options(${executable} PRIVATE -fsanitize=fuzzer)
  else()
    # Compiled once for every target, and apart from the target's own
    # sources: a unity batch that sees LLVMFuzzerInitialize defined would
    # take the weak test for always true.
    if(NOT TARGET zyl_fuzz_replay_main)
      add_library(zyl_fuzz_replay_main OBJECT ${ZYL_FUZZ_DIR}/support/replay_main.cpp)
    endif()
    add_executable(${executable} ${ARG_SOURCES} $<TARGET_OBJECTS:zyl_fuzz_replay_main>)
    add_test(NAME ${executable} COMMAND ${executable} ${folders})
    set_tests_properties(${executable} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 LABELS fuzz)
  endif()
  target_link_libraries(${executable} PRIVATE zyl::weftline ${ARG_LIBS})
  target_include_directories(${executable} PRIVATE ${ZYL_FUZZ_DIR})
  # Every target reads through QtCore and QtGui: the shared precompiled
  # headers spare each its own parse of them.
  zyl_use_pch(${executable} gui)
  if(ARG_GUI)
    target_link_libraries(${executable} PRIVATE Qt5::Gui)
  endif()
  if(TARGET zyl_sanitizer_options)
    target_link_libraries(${executable} PRIVATE zyl_sanitizer_options)
  endif()
endfunction()
