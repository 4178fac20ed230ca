cmake_minimum_required(VERSION 3.24)
# cmake -DSOURCE=<source root> -P check_shipped_images.cmake: fails when the
# program's code names a picture file ("name.png", ".svg", ".gif") that the
# shared data folder does not ship, since the pixmap cache would then show its
# placeholder in its place.
file(GLOB_RECURSE sources RELATIVE "${SOURCE}" "${SOURCE}/*.cpp" "${SOURCE}/*.h")
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|tests|bench|fuzz|sandbox)/")
file(GLOB_RECURSE shipped RELATIVE "${SOURCE}/share/zyl" "${SOURCE}/share/zyl/*")
set(shipped_names "")
foreach(path IN LISTS shipped)
  get_filename_component(name "${path}" NAME)
  list(APPEND shipped_names "${name}")
endforeach()

set(missing "")
foreach(source IN LISTS sources)
  file(STRINGS "${SOURCE}/${source}" lines REGEX "\"[A-Za-z0-9_-]+\\.(png|svg|gif)\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "\"[A-Za-z0-9_-]+\\.(png|svg|gif)\"" names "${line}")
    foreach(quoted IN LISTS names)
      string(REPLACE "\"" "" name "${quoted}")
      if(NOT name IN_LIST shipped_names)
        list(APPEND missing "${source}: ${name}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(missing)
  list(JOIN missing "\n  " report)
  message(FATAL_ERROR "pictures named in the code but not shipped in share/zyl:\n  ${report}")
endif()
