# The include check on a small tree of its own: it must name each upward
# include of the table and none of the allowed ones.
#   cmake -DWORK=<scratch folder> -DCHECK=<CheckIncludes.cmake> -DLAYERS=<cmake/Layers.cmake> -P CheckIncludesFails.cmake
cmake_minimum_required(VERSION 3.25)
# file, its include line, and whether the check must name it
set(CASES
    "game/Upward.cpp|#include \"graphics/toolkit/GraphicObject.h\"|YES"
    "game/Upward.h|#include \"game/net/InternetServer.h\"|YES"
    "engines/Upward.cpp|#include \"graphics/board/GraphicBoard.h\"|YES"
    "gfxUpward.cpp|#include \"graphics/screens/GraphicMainMenu.h\"|YES"
    "gfxShell.cpp|#include \"vorlane.h\"|YES"
    "graphics/toolkit/Upward.cpp|#include \"vorlaneState.h\"|YES"
    "graphics/board/Upward.cpp|#include \"graphics/screens/GraphicChat.h\"|YES"
    "game/net/Sdl.cpp|#include <SDL.h>|YES"
    "game/Soap.cpp|#include \"stdsoap2.h\"|YES"
    "graphics/screens/Down.cpp|#include \"graphics/toolkit/GraphicObject.h\"|NO"
    "graphics/faces/Down.cpp|#include \"game/Board.h\"|NO"
    "game/net/Down.cpp|#include \"graphics/faces/Face.h\"|NO"
    "vorlaneDown.cpp|#include \"gfx.h\"|NO"
)
file(REMOVE_RECURSE ${WORK})
foreach(case ${CASES})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  file(APPEND ${WORK}/src/${file} "${line}\n")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DLAYERS=${LAYERS} -P ${CHECK}
                RESULT_VARIABLE status ERROR_VARIABLE output OUTPUT_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "the include check passed a tree with upward includes:\n${output}")
endif()
foreach(case ${CASES})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 2 named)
  string(FIND "${output}" "src/${file} (" at)
  if(named AND at EQUAL -1)
    message(FATAL_ERROR "the include check did not name src/${file}:\n${output}")
  elseif(NOT named AND NOT at EQUAL -1)
    message(FATAL_ERROR "the include check named src/${file}, whose include is allowed:\n${output}")
  endif()
endforeach()
message(STATUS "every upward include named, no allowed one:\n${output}")
