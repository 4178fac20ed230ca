# The build stages the tree a user installs: stage/bin, stage/lib/zyl and
# stage/share/zyl; install() mirrors it under the prefix.
set(ZYL_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(ZYL_STAGE_PLUGIN_DIR ${ZYL_STAGE_DIR}/lib/zyl)

# zyl_stage_plugin(<name> SOURCES ... [LIBS ...]): a plug-in library of the
# plug-in folder, without version symlinks.
function(zyl_stage_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZYL_STAGE_PLUGIN_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  install(TARGETS ${name} LIBRARY DESTINATION lib/zyl)
  # What a staged program loads: tests that run it build these first.
  set_property(GLOBAL APPEND PROPERTY ZYL_PLUGINS ${name})
endfunction()

# zyl_add_plugin(<name> SOURCES ... [LIBS ...]): a feature plug-in, which
# resolves the support library and the program's interfaces against the
# running program.
function(zyl_add_plugin name)
  zyl_stage_plugin(${name} ${ARGN})
  zyl_resolve_against_program(${name})
endfunction()

# zyl_resolve_against_program(<module>): a plug-in that binds to the
# program's code when it is loaded; the program exports what it needs and
# nothing more (zyl_program_exports).
function(zyl_resolve_against_program name)
  set_property(GLOBAL APPEND PROPERTY ZYL_PROGRAM_CLIENTS ${name})
endfunction()

# zyl_program_exports(<program> [KEEP <name>...]): the program exports the
# symbols that the plug-ins declared with zyl_resolve_against_program use,
# and the names in KEEP; exporting everything would cost each start the
# dynamic linker's lookups of thousands of symbols no plug-in asks for.
function(zyl_program_exports program)
  cmake_parse_arguments(ARG "" "" "KEEP" ${ARGN})
  get_property(clients GLOBAL PROPERTY ZYL_PROGRAM_CLIENTS)
  set(files)
  foreach(client IN LISTS clients)
    list(APPEND files "$<TARGET_FILE:${client}>")
  endforeach()
  list(JOIN files "|" file_list)
  list(JOIN ARG_KEEP "|" keep_list)
  set(script ${CMAKE_SOURCE_DIR}/cmake/program_exports.cmake)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${program}.exports)
  add_custom_command(OUTPUT ${list_file}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${list_file}" "-DPLUGINS=${file_list}" "-DKEEP=${keep_list}" -P ${script}
    DEPENDS ${clients} ${script}
    COMMENT "Listing what the plug-ins resolve against ${program}"
    VERBATIM)
  add_custom_target(${program}_exports DEPENDS ${list_file})
  add_dependencies(${program} ${program}_exports)
  set_target_properties(${program} PROPERTIES LINK_DEPENDS ${list_file})
  target_link_options(${program} PRIVATE -Wl,--dynamic-list=${list_file})
endfunction()

# zyl_add_loaded_library(<name> OUTPUT_NAME <file name> FOLDER <folder>
#   SOURCES ... [LIBS ...]): a library that a plug-in or the program loads
# from <folder> of the plug-in folder when it first needs it, so that the
# libraries it links stay out of a program that never asks for it. It
# exports nothing but its entry point and leaves nothing undefined.
function(zyl_add_loaded_library name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;FOLDER" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${ZYL_STAGE_PLUGIN_DIR}/${ARG_FOLDER}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE ${ZYL_MODULE_NO_UNDEFINED})
  install(TARGETS ${name} LIBRARY DESTINATION lib/zyl/${ARG_FOLDER})
endfunction()

add_custom_target(zyl_share ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/share/zyl ${ZYL_STAGE_DIR}/share/zyl
  COMMENT "Staging the shared data folder")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/share/zyl DESTINATION share)

# zyl_add_protocol_plugin(<name> SOURCES ... [LIBS ...]): a protocol plug-in.
# It carries its own copy of the plug-in base, exports nothing but the Qt
# plug-in entry points, so that two protocol plug-ins never bind to each
# other's code, and may leave nothing undefined (ZYL_MODULE_NO_UNDEFINED),
# since it links nothing of the program.
function(zyl_add_protocol_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  zyl_stage_plugin(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  set(exports ${CMAKE_SOURCE_DIR}/cmake/protocol_plugin.map)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${exports})
  target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)
  target_link_options(${name} PRIVATE ${ZYL_MODULE_NO_UNDEFINED} -Wl,--version-script=${exports})
endfunction()
