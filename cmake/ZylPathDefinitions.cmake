# Definitions that name a file of the checkout (a test's data folder, a
# staged library) stay out of the compile lines of unity builds.
#
# ccache hashes every definition of a source that uses a precompiled header,
# so one such definition kept every object of its target, whether it used the
# definition or not, from the cache of another checkout. They go to a
# generated header that the target's unity sources include before each
# source; ccache then sees them only where a source expands them. Sources
# outside the batches keep them as definitions of their own, and a target
# built without unity batches keeps them as they are.

# A definition NAME=value whose value names the source or the build folder,
# or a target's file.
function(zyl_is_path_definition out definition)
  set(${out} OFF PARENT_SCOPE)
  if(NOT definition MATCHES "^[A-Za-z_][A-Za-z0-9_]*=(.*)$")
    return()
  endif()
  set(value "${CMAKE_MATCH_1}")
  foreach(folder ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    string(FIND "${value}" "${folder}" at)
    if(NOT at EQUAL -1)
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(value MATCHES "\\$<TARGET_(FILE|LINKER_FILE|SONAME_FILE)")
    set(${out} ON PARENT_SCOPE)
  endif()
endfunction()

# zyl_split_path_definitions(<paths out> <rest out> <definitions...>)
function(zyl_split_path_definitions paths_out rest_out)
  set(paths)
  set(rest)
  foreach(definition IN LISTS ARGN)
    zyl_is_path_definition(is_path "${definition}")
    if(is_path)
      list(APPEND paths "${definition}")
    else()
      list(APPEND rest "${definition}")
    endif()
  endforeach()
  set(${paths_out} "${paths}" PARENT_SCOPE)
  set(${rest_out} "${rest}" PARENT_SCOPE)
endfunction()

# The target itself when it is not an alias, else the one it names.
function(zyl_real_target out name)
  get_target_property(aliased ${name} ALIASED_TARGET)
  if(aliased)
    set(${out} ${aliased} PARENT_SCOPE)
  else()
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()

# zyl_interface_path_definitions(<out> <target>): the path definitions the
# target passes on to what links it, its own and those of the targets it
# passes on in turn, read before any is taken out. The targets that pass any
# on are kept in ZYL_PATH_PASSERS.
function(zyl_interface_path_definitions out target)
  get_property(known GLOBAL PROPERTY ZYL_INTERFACE_PATHS_${target} SET)
  if(known)
    get_property(paths GLOBAL PROPERTY ZYL_INTERFACE_PATHS_${target})
    set(${out} "${paths}" PARENT_SCOPE)
    return()
  endif()
  # Set first, so that a cycle of static libraries ends.
  set_property(GLOBAL PROPERTY ZYL_INTERFACE_PATHS_${target} "")
  set(paths)
  get_target_property(definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
  if(definitions)
    zyl_split_path_definitions(paths rest ${definitions})
    if(paths)
      set_property(GLOBAL APPEND PROPERTY ZYL_PATH_PASSERS ${target})
    endif()
  endif()
  # $<LINK_ONLY:...> entries pass nothing on to compile lines.
  get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
  zyl_linked_path_definitions(further "${libraries}")
  list(APPEND paths ${further})
  list(REMOVE_DUPLICATES paths)
  set_property(GLOBAL PROPERTY ZYL_INTERFACE_PATHS_${target} "${paths}")
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# zyl_linked_path_definitions(<out> <libraries>): what the linked targets
# pass on.
function(zyl_linked_path_definitions out libraries)
  set(paths)
  foreach(library IN LISTS libraries)
    if(NOT TARGET "${library}")
      continue()
    endif()
    zyl_real_target(library ${library})
    zyl_interface_path_definitions(passed ${library})
    list(APPEND paths ${passed})
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# Whether CMake leaves the source out of the target's unity batches.
function(zyl_outside_unity out target source)
  set(${out} ON PARENT_SCOPE)
  foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_property(value SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# zyl_move_path_definitions_of(<target>)
function(zyl_move_path_definitions_of target)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  zyl_linked_path_definitions(passed "${libraries}")
  list(REMOVE_DUPLICATES passed)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity)
    # The passed ones are taken out of the interfaces that carried them.
    set_property(TARGET ${target} APPEND PROPERTY COMPILE_DEFINITIONS ${passed})
    return()
  endif()
  get_target_property(own ${target} COMPILE_DEFINITIONS)
  if(NOT own)
    set(own)
  endif()
  zyl_split_path_definitions(paths rest ${own})
  list(APPEND paths ${passed})
  list(REMOVE_DUPLICATES paths)
  if(NOT paths)
    return()
  endif()
  set_target_properties(${target} PROPERTIES COMPILE_DEFINITIONS "${rest}")

  set(header ${CMAKE_BINARY_DIR}/path_definitions/${target}.h)
  set(content "#pragma once\n")
  foreach(definition IN LISTS paths)
    string(REGEX REPLACE "^([^=]*)=(.*)$" "#define \\1 \\2" line "${definition}")
    string(APPEND content "${line}\n")
  endforeach()
  file(GENERATE OUTPUT ${header} CONTENT "${content}" TARGET ${target})
  set_target_properties(${target} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"${header}\"")

  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    # Named from the target's folder, not this one.
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    zyl_outside_unity(outside ${target} ${source})
    if(outside)
      set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS ${paths})
    endif()
  endforeach()
endfunction()

# Takes the path definitions a target passes on out of its interface, once
# every target that reads them has them.
function(zyl_drop_passed_path_definitions target)
  get_target_property(definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
  zyl_split_path_definitions(paths rest ${definitions})
  set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${rest}")
endfunction()

function(zyl_targets_in out directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    zyl_targets_in(more ${subdirectory})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# zyl_move_path_definitions(): every target of the tree, called once all are
# declared.
function(zyl_move_path_definitions)
  zyl_targets_in(targets ${CMAKE_SOURCE_DIR})
  set(compiled)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "UTILITY" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  foreach(target IN LISTS compiled)
    zyl_move_path_definitions_of(${target})
  endforeach()
  get_property(passers GLOBAL PROPERTY ZYL_PATH_PASSERS)
  foreach(target IN LISTS passers)
    zyl_drop_passed_path_definitions(${target})
  endforeach()
endfunction()
