# Runs the engine moves of the bench and compares "Bench: N" with the recorded value.
file(STRINGS ${RECORDED} recorded LIMIT_COUNT 1)
string(STRIP "${recorded}" recorded)
execute_process(COMMAND ${PROGRAM} --benchmark_filter=moveTime --benchmark_min_time=0.01
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${status}):\n${errors}")
endif()
if(NOT output MATCHES "Bench: ([0-9]+)")
  message(FATAL_ERROR "${PROGRAM} printed no \"Bench: N\":\n${output}")
endif()
set(signature ${CMAKE_MATCH_1})
if(NOT signature STREQUAL recorded)
  message(FATAL_ERROR "The engine bench signature changed: Bench: ${signature}, recorded ${recorded}.\n"
          "The engines now search differently. If the commit changes engine play on purpose, update the "
          "recorded value in bench/engine_bench/signature.txt in that same commit; otherwise find what "
          "changed the search.\n${output}")
endif()
message(STATUS "Bench: ${signature}, as recorded")
