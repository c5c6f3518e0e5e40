# The build step of scripts/run (the game folder target alone) on a build
# whose desktop icons are gone, so that the install test after it finds only
# what that step makes.
#   cmake -DBUILD_DIR=... -DICON_DIR=... -DICON_STAMP=... -P build_step.cmake
file(REMOVE_RECURSE ${ICON_DIR})
file(REMOVE ${ICON_STAMP})
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target gamefolder RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the build step failed: ${result}")
endif()
