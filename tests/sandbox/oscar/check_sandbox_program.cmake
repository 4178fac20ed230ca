# Starts PROGRAM on free ports for two seconds and checks that it names its
# login and BOS addresses.
execute_process(COMMAND timeout 2 ${PROGRAM} --oscar-port 0 OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT output MATCHES "oscar login 127\\.0\\.0\\.1:[1-9][0-9]*\noscar bos 127\\.0\\.0\\.1:[1-9][0-9]*\n")
  message(FATAL_ERROR "zyl-sandbox said: ${output}${errors}")
endif()
