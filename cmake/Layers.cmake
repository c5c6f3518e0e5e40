# The layers of src/, lowest first, and the library each belongs to. A file
# may include headers of its own layer and of those below it. Read by the
# build (src/CMakeLists.txt, LayerCheck.cmake) and by the include check
# (tests/layers/CheckIncludes.cmake).
#   model    board, game, configuration, engines, faces, FLIC format, utils
#   net      network play and its SOAP bindings
#   gfx      the graphics layer (src/gfx*) and the SDL FLIC decoder
#   widgets  toolkit, animations, effects
#   board    the board view and the human player fed by it
#   screens  the screens
#   shell    the main file (src/vorlane*, the repeaters) and the entry point
set(VORLANE_LAYERS model net gfx widgets board screens shell)
set(VORLANE_LAYER_LIBRARY_model vorlane_model)
set(VORLANE_LAYER_LIBRARY_net vorlane_net)
set(VORLANE_LAYER_LIBRARY_gfx vorlane_ui)
set(VORLANE_LAYER_LIBRARY_widgets vorlane_ui)
set(VORLANE_LAYER_LIBRARY_board vorlane_ui)
set(VORLANE_LAYER_LIBRARY_screens vorlane_ui)
set(VORLANE_LAYER_LIBRARY_shell vorlane_ui)

# Path (relative to src/) patterns to layers; the first match holds.
set(VORLANE_LAYER_RULES
    "^graphics/faces/" model
    "^(game/net|soap)/" net
    "^engines/PlayerEngine\\." board
    "^(gfx[A-Za-z]*\\.|flic/FliDecoder\\.)" gfx
    "^graphics/(toolkit|anim|effects)/" widgets
    "^graphics/board/" board
    "^graphics/screens/" screens
    "^(vorlane[A-Za-z]*|RepeatWM[A-Za-z]*|main)\\." shell
    "^(utils|platform|game|engines|flic)/" model
)

# The layer of PATH (relative to src/), "" when no rule names it.
function(vorlane_layer_of PATH OUT)
  set(rules ${VORLANE_LAYER_RULES})
  list(LENGTH rules count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET rules ${i} pattern)
    if(PATH MATCHES "${pattern}")
      list(GET rules ${j} layer)
      set(${OUT} ${layer} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${OUT} "" PARENT_SCOPE)
endfunction()

# The position of LAYER in VORLANE_LAYERS (-1 for none).
function(vorlane_layer_rank LAYER OUT)
  list(FIND VORLANE_LAYERS "${LAYER}" rank)
  set(${OUT} ${rank} PARENT_SCOPE)
endfunction()

# Links, under DIR, every header of src/ whose layer is one of the LAYERS, at
# its path below src/ (platform/ stays a root of its own below DIR). The tree
# is the include path the library publishes: a file compiled with it can
# reach no header of a layer above.
function(vorlane_header_tree DIR)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*.h)
  file(REMOVE_RECURSE ${DIR})
  foreach(header ${headers})
    vorlane_layer_of(${header} layer)
    if(layer IN_LIST ARGN)
      get_filename_component(parent ${DIR}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${header} ${DIR}/${header} SYMBOLIC)
    endif()
  endforeach()
endfunction()
