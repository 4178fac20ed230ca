# Fails when a source of FOLDERS includes a header of include/weftline/, or
# when LINKED holds anything but Qt, the interface headers, the picture reader
# and the plug-in base and protocol core targets. Both lists are separated by
# "|".
string(REPLACE "|" ";" folders "${FOLDERS}")
string(REPLACE "|" ";" linked "${LINKED}")

set(sources)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found ${folder}/*.h ${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()
list(LENGTH sources source_count)
if(source_count EQUAL 0)
  message(FATAL_ERROR "no sources found under ${FOLDERS}")
endif()
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*/)?weftline/")
  if(includes)
    message(SEND_ERROR "${source} includes the support library: ${includes}")
  endif()
endforeach()

foreach(item IN LISTS linked)
  if(NOT item MATCHES "^(zyl_network|zyl_oscar|zyl_mrim|zyl_interfaces|zyl_paths_picturereader|Qt5::[A-Za-z]+|PNG::PNG|ZLIB::ZLIB)$")
    message(SEND_ERROR "the plug-in base links ${item}")
  endif()
endforeach()
message(STATUS "${source_count} sources checked; linked: ${linked}")
