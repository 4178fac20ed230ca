# Compiler settings shared by every target of the tree.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers are cached only when ccache may ignore their time
  # stamps and the macros defined before them.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -Winvalid-pch)

# lld links the many test executables in half the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZYL_HAVE_LLD)
if(ZYL_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# An executable's relative relocations packed (DT_RELR): the program's
# 33,600 took a table of 0.8 MB, read at every start and resident after.
# lld 14 does not mark the packed form as glibc 2.36 requires; GNU ld does.
check_linker_flag(CXX "-fuse-ld=bfd;-Wl,-z,pack-relative-relocs" ZYL_HAVE_PACKED_RELOCATIONS)
function(zyl_pack_relocations target)
  if(ZYL_HAVE_PACKED_RELOCATIONS)
    target_link_options(${target} PRIVATE -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
  endif()
endfunction()

# The release build puts each function and datum in a section of its own,
# so that the program, which links every module whole, drops what nothing
# reaches: 0.45 MB fewer of its pages are resident at the contact list's
# paint. The test builds keep their objects as they are.
add_compile_options($<$<CONFIG:Release>:-ffunction-sections> $<$<CONFIG:Release>:-fdata-sections>)
function(zyl_drop_unreached_sections target)
  target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-Wl,--gc-sections>)
endfunction()

# File names in assertion and log texts are relative: headers by their
# include path (weftline/reference/ptr.h), sources by their folder
# (reference/ref_counter.cpp). GCC prefers the map given last.
add_compile_options(
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/include/=)
# ccache with CCACHE_BASEDIR hands the compiler relative paths
# (../../reference/ref_counter.cpp): map every depth a build folder can have,
# sources first, then headers, so that the longest match comes last.
set(zyl_up "")
set(zyl_up_maps)
set(zyl_up_include_maps)
foreach(depth RANGE 1 8)
  string(APPEND zyl_up "../")
  list(APPEND zyl_up_maps -fmacro-prefix-map=${zyl_up}=)
  list(APPEND zyl_up_include_maps -fmacro-prefix-map=${zyl_up}include/=)
endforeach()
add_compile_options(${zyl_up_maps} ${zyl_up_include_maps})
# Debug information names the compiler's working folder, the build folder:
# ccache then hashes it into every object built with -g, whatever
# CCACHE_BASEDIR says, and no object is shared between two checkouts. Named
# relative to the source root (and a build folder outside it as "build"),
# the objects of every checkout are the same.
# Only builds with debug information carry the maps, so that the objects of
# the others keep their place in the cache.
set(zyl_debug_configs $<CONFIG:Debug,RelWithDebInfo>)
add_compile_options($<${zyl_debug_configs}:-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.>)
string(FIND "${CMAKE_BINARY_DIR}/" "${CMAKE_SOURCE_DIR}/" zyl_build_at)
if(NOT zyl_build_at EQUAL 0)
  add_compile_options($<${zyl_debug_configs}:-fdebug-prefix-map=${CMAKE_BINARY_DIR}=build>)
endif()


if(ZYL_SANITIZE)
  # The sanitizer build is the test build: -Og keeps the reports exact and
  # compiles the instrumented code in a third less time than -O1 (half, for
  # test code), and line tables are all the sanitizers' stack traces need.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-Og -g1 -DNDEBUG")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZYL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# A module may leave nothing undefined, but not under clang's sanitizers:
# their runtime lives in the executable, so an instrumented module leaves its
# hooks (__asan_report_load1, ...) for the program that loads it. GCC links
# its runtime into the module too, and the check holds there.
set(ZYL_MODULE_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (ZYL_SANITIZE OR ZYL_TSAN OR CMAKE_CXX_FLAGS MATCHES "-fsanitize="))
  set(ZYL_MODULE_NO_UNDEFINED)
endif()
if(ZYL_SANITIZE OR ZYL_TSAN)
  # Linked into every executable of a sanitizer build.
  add_library(zyl_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.cpp)
endif()
