cmake_minimum_required(VERSION 3.24)
# cmake -DOUTPUT=<list> -DPLUGINS=<a|b|...> -DKEEP=<name|...> -P program_exports.cmake:
# writes the program's dynamic list, the symbols it exports: every name in
# the dynamic symbol tables of the plug-ins that resolve against the
# running program (what they leave undefined, and the weak copies of inline
# code that must bind to the program's), and the names given in KEEP. The
# linker exports only those the program defines.
string(REPLACE "|" ";" plugins "${PLUGINS}")
string(REPLACE "|" ";" names "${KEEP}")
foreach(plugin IN LISTS plugins)
  execute_process(COMMAND nm -D -P ${plugin} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${plugin}")
  endif()
  string(REGEX MATCHALL "(^|\n)[^ @\n]+" found "${listing}")
  foreach(name IN LISTS found)
    string(STRIP "${name}" name)
    list(APPEND names "${name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
# Rewritten only when it changes, so that the program is linked again only
# then; mangled names hold no @.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY)
