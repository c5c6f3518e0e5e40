# Fails when PROGRAM, built from every object of one layer's library, needs a
# shared library whose name matches FORBIDDEN.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed")
endif()
if(libraries MATCHES "${FORBIDDEN}")
  message(FATAL_ERROR "${PROGRAM} needs a library matching ${FORBIDDEN}:\n${libraries}")
endif()
message(STATUS "${PROGRAM} needs nothing matching ${FORBIDDEN}:\n${libraries}")
