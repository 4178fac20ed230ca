cmake_minimum_required(VERSION 3.24)
# cmake -DLIBRARY=<plug-in> -P check_feature_plugin_exports.cmake: fails when
# a feature plug-in does not export the Qt plug-in entry points, or defines
# a program symbol it must resolve against the running program: a private
# copy of the support library, the JSON reader and writer, the setting names
# or the setting-bound widgets would be a second, unrelated instance.
execute_process(COMMAND nm -DC --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(entry qt_plugin_instance qt_plugin_query_metadata)
  if(NOT listing MATCHES " T ${entry}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${entry}")
  endif()
endforeach()
# Strong definitions only: inline code of the shared headers may be emitted
# as weak copies, which bind to the program's.
set(program_symbols
  "logger\\(\\)" "tags\\(\\)" "_asserter_release" "CPlugin::CPlugin" "CPlugin::init"
  "json::CReader::read" "json::CWriter::write" "NSettings::N[A-Za-z]+::[A-Za-z]+"
  "SettingCheckBox::SettingCheckBox" "SettingLineEdit::SettingLineEdit" "CSettingControl::CSettingControl")
string(REPLACE "\n" ";" lines "${listing}")
set(copied)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-f]+ [TDBR] (.+)$")
    continue()
  endif()
  set(symbol "${CMAKE_MATCH_1}")
  foreach(pattern IN LISTS program_symbols)
    if(symbol MATCHES "^${pattern}")
      list(APPEND copied "${symbol}")
    endif()
  endforeach()
endforeach()
if(copied)
  list(JOIN copied "\n  " shown)
  message(FATAL_ERROR "${LIBRARY} carries its own copy of program symbols:\n  ${shown}")
endif()
