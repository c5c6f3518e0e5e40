# The game folder, build/<type>/game: the program plus every file it reads by
# relative path. The build first gathers what it ships in the shipped tree
# (data/, the generated artwork, the plug-ins), then vorlane-gamefolder brings
# the game folder up to date from it without replacing the player's files.
set(VORLANE_GAME_DIR ${CMAKE_BINARY_DIR}/game)
set(VORLANE_SHIPPED_DIR ${CMAKE_BINARY_DIR}/shipped)
file(MAKE_DIRECTORY ${VORLANE_GAME_DIR} ${VORLANE_SHIPPED_DIR})

add_custom_target(gamefolder ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${VORLANE_SHIPPED_DIR}
  COMMAND $<TARGET_FILE:vorlane-gamefolder> ${VORLANE_GAME_DIR} ${VORLANE_SHIPPED_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vorlane> ${VORLANE_GAME_DIR}/vorlane
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vorlane-engine-host> ${VORLANE_GAME_DIR}/vorlane-engine-host
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORLANE_GAME_DIR}/saves
  DEPENDS vorlane vorlane-engine-host vorlane-gamefolder
  COMMENT "Assembling the game folder ${VORLANE_GAME_DIR}")
