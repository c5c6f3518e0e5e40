# Adds every direct subfolder of DIR that holds a CMakeLists.txt.
function(vorlane_add_subdirs DIR)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A GoogleTest program, every test registered with ctest. It links the layer
# its folder names in VORLANE_TEST_LAYER (vorlane_net, or vorlane_ui: the whole
# program but its entry point), by default the lowest (vorlane_model).
function(vorlane_add_gtest TARGET)
  add_executable(${TARGET} ${ARGN})
  if(NOT VORLANE_TEST_LAYER)
    set(VORLANE_TEST_LAYER vorlane_model)
  endif()
  target_link_libraries(${TARGET} PRIVATE ${VORLANE_TEST_LAYER} GTest::gtest_main GTest::gmock)
  # Above the model, games build their network (and on the user interface also
  # their human) players as the program does.
  if(NOT VORLANE_TEST_LAYER STREQUAL vorlane_model)
    target_sources(${TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/RegisterNetworkEngines.cpp)
  endif()
  if(VORLANE_TEST_LAYER STREQUAL vorlane_ui)
    target_sources(${TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/RegisterEngines.cpp)
  endif()
  target_compile_definitions(${TARGET} PRIVATE
    VORLANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VORLANE_GAME_DIR="${VORLANE_GAME_DIR}")
  # Plug-in engines run in the build's host.
  add_dependencies(${TARGET} vorlane-engine-host)
  target_sources(${TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/EngineHostProgram.cpp)
  target_compile_definitions(${TARGET} PRIVATE VORLANE_ENGINE_HOST_PROGRAM="$<TARGET_FILE:vorlane-engine-host>")
  # The environment goes in through env as the tests' launcher: a list given
  # to the discovery's PROPERTIES keeps only its first variable.
  set_property(TARGET ${TARGET} PROPERTY CROSSCOMPILING_EMULATOR env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0" UBSAN_OPTIONS=print_stacktrace=1)
  gtest_discover_tests(${TARGET} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# A Google Benchmark program on the model; one that needs more links it.
function(vorlane_add_benchmark TARGET)
  add_executable(${TARGET} ${ARGN})
  target_link_libraries(${TARGET} PRIVATE vorlane_model benchmark::benchmark)
  target_compile_definitions(${TARGET} PRIVATE
    VORLANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VORLANE_GAME_DIR="${VORLANE_GAME_DIR}")
endfunction()

# TARGET writes files into the shipped tree; assembling the game folder runs it first.
function(vorlane_game_dependency TARGET)
  add_dependencies(gamefolder ${TARGET})
endfunction()
