# Fails when a file under SOURCE_DIR/src includes a header of a layer above its
# own (the layers and their order: cmake/Layers.cmake), or when the model or
# network play includes SDL, or the model gSOAP. Every offending line is named.
#   cmake -DSOURCE_DIR=<tree holding src/> -DLAYERS=<cmake/Layers.cmake> -P CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)
include(${LAYERS})

# Upward includes still waiting for their hook: file|header.
set(PENDING
    "gfx.cpp|graphics/anim/Animation.h" "gfx.cpp|graphics/effects/Effect.h" "gfx.cpp|graphics/toolkit/GraphicCursor.h"
    "gfx.cpp|vorlaneState.h" "graphics/board/GraphicBoard.cpp|vorlaneState.h" "graphics/effects/Lens.cpp|vorlaneState.h"
    "graphics/screens/GraphicMainMenu.cpp|vorlaneState.h" "graphics/screens/GraphicSelectorEnginesMenu.cpp|vorlaneState.h"
    "graphics/screens/GraphicSelectorSavesMenuCommand.cpp|vorlaneState.h"
    "graphics/screens/GraphicSetupMenuSubCommand.cpp|vorlaneState.h" "graphics/toolkit/ClippingButton.cpp|vorlaneState.h"
    "graphics/toolkit/ClippingObject.cpp|vorlaneState.h" "graphics/toolkit/GraphicCursor.cpp|vorlaneState.h")

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
set(checked 0)
foreach(file ${files})
  vorlane_layer_of(${file} layer)
  if(NOT layer)
    if(NOT file MATCHES "^soap/")
      list(APPEND faults "src/${file}: no layer in cmake/Layers.cmake names it")
    endif()
    continue()
  endif()
  vorlane_layer_rank(${layer} rank)
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/src/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    math(EXPR checked "${checked} + 1")
    if(line MATCHES "<(SDL[A-Za-z0-9_]*\\.h)>")
      if(rank LESS_EQUAL 1)
        list(APPEND faults "src/${file} (${layer}) includes <${CMAKE_MATCH_1}>: SDL is for the user interface alone")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    if(name MATCHES "stdsoap2\\.h$" AND rank LESS 1)
      list(APPEND faults "src/${file} (${layer}) includes \"${name}\": gSOAP is for network play and above")
      continue()
    endif()
    # The header as the compiler finds it: beside the file, below src/, below src/platform/.
    set(target "")
    foreach(candidate "${dir}/${name}" "${name}" "platform/${name}")
      string(REGEX REPLACE "^/" "" candidate "${candidate}")
      if(EXISTS ${SOURCE_DIR}/src/${candidate})
        set(target ${candidate})
        break()
      endif()
    endforeach()
    if(NOT target)
      set(target ${name}) # generated (soap/soapH.h) or outside src/
    endif()
    vorlane_layer_of(${target} target_layer)
    if(NOT target_layer)
      continue()
    endif()
    vorlane_layer_rank(${target_layer} target_rank)
    if(target_rank GREATER rank AND NOT "${file}|${target}" IN_LIST PENDING)
      list(APPEND faults "src/${file} (${layer}) includes \"${name}\" (${target_layer}): a layer may include only its own and those below")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(faults)
  list(LENGTH faults fault_count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${fault_count} includes run up a layer:\n  ${text}")
endif()
message(STATUS "${count} files, ${checked} includes, each of its own layer or one below it")
