# The build stages the tree a user installs: stage/bin, stage/lib/zyl and
# stage/share/zyl; install() mirrors it under the prefix.
set(ZYL_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(ZYL_STAGE_PLUGIN_DIR ${ZYL_STAGE_DIR}/lib/zyl)

# zyl_add_plugin(<name> SOURCES ... [LIBS ...]): a plug-in library of the
# plug-in folder, without version symlinks.
function(zyl_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZYL_STAGE_PLUGIN_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  install(TARGETS ${name} LIBRARY DESTINATION lib/zyl)
endfunction()

add_custom_target(zyl_share ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/share/zyl ${ZYL_STAGE_DIR}/share/zyl
  COMMENT "Staging the shared data folder")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/share/zyl DESTINATION share)
