# Declaring the tree's folders as targets.
#
# Public headers live under include/ (weftline/ for the support library,
# zyl/<area>/ for interfaces and the public side of product folders) and are
# reached through zyl::interfaces, which carries no archive: plug-ins link it
# and resolve the support library against the running program. Private headers
# stay beside their sources and are reachable only from their own folder (and
# from that folder's tests, through zyl::<path>::internals).

set(ZYL_INCLUDE_DIR ${CMAKE_SOURCE_DIR}/include)

add_library(zyl_interfaces INTERFACE)
add_library(zyl::interfaces ALIAS zyl_interfaces)
target_include_directories(zyl_interfaces INTERFACE ${ZYL_INCLUDE_DIR})
target_link_libraries(zyl_interfaces INTERFACE Qt5::Core Qt5::Gui)

# zyl_module_names(<folder> <target var> <alias var>): core/kernel gives the
# target zyl_core_kernel and the alias zyl::core::kernel.
function(zyl_module_names folder target_var alias_var)
  string(REPLACE "/" "_" target "zyl_${folder}")
  string(REPLACE "/" "::" alias "zyl::${folder}")
  set(${target_var} ${target} PARENT_SCOPE)
  set(${alias_var} ${alias} PARENT_SCOPE)
endfunction()

# zyl_add_module(SOURCES ... [HEADERS ...] [QT Core Gui ...] [LINK ...]
#                [PRIVATE_LINK ...] [SUPPORT] [WHOLE] [PLUGIN_BASE])
# Declares the static library of the folder it is called from.
#   HEADERS   public headers under include/ that moc must see
#   QT        the Qt modules the folder uses
#   LINK      modules (and packages) its public headers need
#   SUPPORT   part of the support library, linked whole into every executable
#   WHOLE     linked whole into the messenger and exported to plug-ins
#   PLUGIN_BASE  linked into protocol plug-ins: hidden symbols, so that each
#             plug-in keeps its own copy, and every conversion between text
#             and bytes names its character set
function(zyl_add_module)
  cmake_parse_arguments(ARG "SUPPORT;WHOLE;PLUGIN_BASE" "" "SOURCES;HEADERS;QT;LINK;PRIVATE_LINK" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  zyl_module_names(${folder} target alias)
  set(headers)
  foreach(header IN LISTS ARG_HEADERS)
    if(NOT EXISTS ${ZYL_INCLUDE_DIR}/${header})
      message(FATAL_ERROR "${folder}: no public header include/${header}")
    endif()
    list(APPEND headers ${ZYL_INCLUDE_DIR}/${header})
  endforeach()
  add_library(${target} STATIC ${ARG_SOURCES} ${headers})
  add_library(${alias} ALIAS ${target})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set(qt_targets)
  foreach(module IN LISTS ARG_QT)
    list(APPEND qt_targets Qt5::${module})
  endforeach()
  target_link_libraries(${target} PUBLIC zyl_interfaces ${qt_targets} ${ARG_LINK} PRIVATE ${ARG_PRIVATE_LINK})
  # The plug-in base's own definitions change what the Qt headers declare, so
  # the shared precompiled headers do not fit it.
  if(NOT ARG_PLUGIN_BASE)
    zyl_pch_level_for(level ${ARG_QT})
    zyl_use_pch(${target} ${level})
  endif()

  # The folder's own tests reach its private headers through this target.
  add_library(${target}_internals INTERFACE)
  add_library(${alias}::internals ALIAS ${target}_internals)
  # Private headers may include the folder's generated forms (ui_*.h).
  target_include_directories(${target}_internals INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include)
  target_link_libraries(${target}_internals INTERFACE ${target})

  if(ARG_PLUGIN_BASE)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)
  endif()
  if(ARG_SUPPORT)
    set_property(GLOBAL APPEND PROPERTY ZYL_SUPPORT_MODULES ${target})
  endif()
  if(ARG_WHOLE)
    set_property(GLOBAL APPEND PROPERTY ZYL_WHOLE_MODULES ${target})
  endif()
endfunction()

# zyl_whole_archive_link(<target> <scope> <modules...>): links the modules
# with every object file kept, so that the program exports all of them.
function(zyl_whole_archive_link target scope)
  set(archives)
  foreach(module IN LISTS ARGN)
    list(APPEND archives "$<TARGET_FILE:${module}>")
  endforeach()
  list(JOIN archives "," archive_list)
  # One linker option for the whole group: CMake keeps repeated options only
  # once, which would split a --whole-archive from its --no-whole-archive.
  # The modules follow plainly too, for their dependencies and build order.
  target_link_libraries(${target} ${scope} "-Wl,--whole-archive,${archive_list},--no-whole-archive" ${ARGN})
endfunction()

# zyl_add_folders(<folder>...): the folders in building order; a folder that
# does not exist is an error.
function(zyl_add_folders)
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "Folder ${folder} has no CMakeLists.txt")
    endif()
    add_subdirectory(${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_BINARY_DIR}/${folder})
  endforeach()
endfunction()

# The support library as one target, every folder linked whole: the program
# and the tests link it; plug-ins never do.
function(zyl_add_support_aggregate)
  get_property(modules GLOBAL PROPERTY ZYL_SUPPORT_MODULES)
  add_library(zyl_weftline INTERFACE)
  add_library(zyl::weftline ALIAS zyl_weftline)
  zyl_whole_archive_link(zyl_weftline INTERFACE ${modules})
endfunction()

# zyl_add_header_checks(<name> <folder under include/> [QT ...] [DEFINES ...]):
# one translation unit per header of the folder, so that each header compiles
# on its own with only the given Qt modules. A developer's check, made only
# with the tests: the user's build leaves it out.
function(zyl_add_header_checks name folder)
  if(NOT ZYL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "QT;DEFINES" ${ARGN})
  file(GLOB headers RELATIVE ${ZYL_INCLUDE_DIR} CONFIGURE_DEPENDS ${ZYL_INCLUDE_DIR}/${folder}/*.h)
  set(sources)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} stem)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/header_checks/${name}/${stem}.cpp)
    set(text "#include <${header}>\n")
    if(EXISTS ${source})
      file(READ ${source} old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${source} ${text})
    endif()
    list(APPEND sources ${source})
  endforeach()
  add_library(${name} OBJECT ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF DISABLE_PRECOMPILE_HEADERS ON UNITY_BUILD OFF)
  # Only the parse matters: no optimisation, debug information or sanitizers.
  target_compile_options(${name} PRIVATE -O0 -g0 -fno-sanitize=all)
  target_include_directories(${name} PRIVATE ${ZYL_INCLUDE_DIR})
  set(qt_targets)
  foreach(module IN LISTS ARG_QT)
    list(APPEND qt_targets Qt5::${module})
  endforeach()
  target_link_libraries(${name} PRIVATE ${qt_targets})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
endfunction()
