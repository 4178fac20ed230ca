cmake_minimum_required(VERSION 3.24)
# cmake -DSANDBOX=<zyl-sandbox> -P check_listener.cmake: the program, on a
# free port, prints its MRIM listener; it runs until it is stopped.
execute_process(COMMAND ${SANDBOX} --mrim-port 0 TIMEOUT 3 OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT output MATCHES "MRIM listening on 127\\.0\\.0\\.1:[1-9][0-9]*")
  message(FATAL_ERROR "zyl-sandbox printed \"${output}\" \"${errors}\"")
endif()
execute_process(COMMAND ${SANDBOX} --mrim-port 70000 RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET TIMEOUT 3)
if(NOT refused EQUAL 2)
  message(FATAL_ERROR "zyl-sandbox took port 70000 (${refused})")
endif()
