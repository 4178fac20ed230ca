# Fails when a source under FOLDER includes a header of the client's protocol
# code: the plug-in base (zyl/network/), or the OSCAR readers, writers and
# headers of oscar/.
file(GLOB_RECURSE sources ${FOLDER}/*.h ${FOLDER}/*.cpp)
list(LENGTH sources source_count)
if(source_count EQUAL 0)
  message(FATAL_ERROR "no sources found under ${FOLDER}")
endif()
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes
    REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](zyl/network/|coders/|parsers/|oscar/|oscar[a-z]*\\.h|statuscodec\\.h|loginhash\\.h|entryproperties\\.h)")
  if(includes)
    message(SEND_ERROR "${source} includes the client's protocol code: ${includes}")
  endif()
endforeach()
message(STATUS "${source_count} sources checked")
