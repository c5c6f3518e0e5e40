# Fails when the program built from the whole model library needs SDL or gSOAP.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed")
endif()
if(libraries MATCHES "SDL|gsoap")
  message(FATAL_ERROR "the model library links SDL or gSOAP:\n${libraries}")
endif()
message(STATUS "the model links neither SDL nor gSOAP:\n${libraries}")
