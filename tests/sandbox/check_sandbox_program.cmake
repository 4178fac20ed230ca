cmake_minimum_required(VERSION 3.24)
# cmake -DSANDBOX=<zyl-sandbox> -P check_sandbox_program.cmake: the program, on
# free ports, prints each of its listeners and runs until it is stopped.
# The service's certificates are made in a folder of the test's own.
set(certificates ${CMAKE_CURRENT_BINARY_DIR}/sandbox-program-certificates)
file(REMOVE_RECURSE ${certificates})
set(free_ports --oscar-port 0 --mrim-login-port 0 --mrim-port 0 --service-port 0 --service-certificates ${certificates}
  --http-port 0)
execute_process(COMMAND ${SANDBOX} ${free_ports} TIMEOUT 5 OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT output MATCHES "oscar login 127\\.0\\.0\\.1:[1-9][0-9]*\noscar bos 127\\.0\\.0\\.1:[1-9][0-9]*\nmrim login 127\\.0\\.0\\.1:[1-9][0-9]*\nmrim 127\\.0\\.0\\.1:[1-9][0-9]*\nzyl service 127\\.0\\.0\\.1:[1-9][0-9]* ca [^\n]*ca\\.pem\n.*mrim pictures 127\\.0\\.0\\.1:[1-9][0-9]*\n")
  message(FATAL_ERROR "zyl-sandbox printed \"${output}\" \"${errors}\"")
endif()
if(NOT EXISTS ${certificates}/ca.pem)
  message(FATAL_ERROR "zyl-sandbox made no CA in ${certificates}")
endif()
foreach(option --oscar-port --mrim-login-port --mrim-port --service-port --http-port)
  execute_process(COMMAND ${SANDBOX} ${free_ports} ${option} 70000
    RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET TIMEOUT 3)
  if(NOT refused EQUAL 2)
    message(FATAL_ERROR "zyl-sandbox took ${option} 70000 (${refused})")
  endif()
endforeach()
