# The model library links neither SDL nor gSOAP, network play neither SDL nor
# the user interface. Checked at configure time over everything each links and
# includes, and by the programs model_link_check and net_link_check, which take
# every object of their library (not only those some caller needs) and link it
# against the layers below alone; an object that needs a layer above stops the
# link.
function(vorlane_collect_links TARGET OUT)
  set(seen ${${OUT}})
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${TARGET} ${property})
    if(NOT links)
      continue()
    endif()
    foreach(link ${links})
      if(NOT link IN_LIST seen)
        list(APPEND seen ${link})
        if(TARGET ${link})
          vorlane_collect_links(${link} seen)
        endif()
      endif()
    endforeach()
  endforeach()
  set(${OUT} ${seen} PARENT_SCOPE)
endfunction()

# Fails configuring when TARGET links anything whose name matches LINKS, or
# compiles with include paths that match INCLUDES.
function(vorlane_check_layer TARGET LINKS INCLUDES WHAT)
  set(seen "")
  vorlane_collect_links(${TARGET} seen)
  foreach(link ${seen})
    if(link MATCHES "${LINKS}")
      message(FATAL_ERROR "${TARGET} links ${link}: ${WHAT}")
    endif()
    if(TARGET ${link})
      get_target_property(dirs ${link} INTERFACE_INCLUDE_DIRECTORIES)
      if(dirs MATCHES "${INCLUDES}")
        message(FATAL_ERROR "${TARGET} compiles with the include paths of ${link} (${dirs})")
      endif()
    endif()
  endforeach()
endfunction()

vorlane_check_layer(vorlane_model "SDL|gsoap|GSOAP|vorlane_net|vorlane_ui" "SDL|gsoap"
                    "the model links neither SDL nor gSOAP nor a layer above it")
vorlane_check_layer(vorlane_net "SDL|vorlane_ui" "SDL" "network play links neither SDL nor the user interface")

add_executable(model_link_check ${CMAKE_SOURCE_DIR}/tests/layers/LayerLinkCheck.cpp)
target_link_libraries(model_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vorlane_model>")
add_executable(net_link_check ${CMAKE_SOURCE_DIR}/tests/layers/LayerLinkCheck.cpp)
target_link_libraries(net_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vorlane_net>")

# Every source file under src/ belongs to one library's list (or is the entry point).
file(GLOB_RECURSE VORLANE_ALL_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.c)
foreach(source ${VORLANE_ALL_SOURCES})
  if(NOT source IN_LIST VORLANE_MODEL_SOURCES AND NOT source IN_LIST VORLANE_NET_SOURCES
     AND NOT source IN_LIST VORLANE_UI_SOURCES AND NOT source STREQUAL "main.cpp"
     AND NOT source STREQUAL "engines/host/EngineHostMain.cpp"
     AND NOT source MATCHES "^soap/")
    message(FATAL_ERROR "src/${source} is in no library's source list: add it to its layer's list in src/CMakeLists.txt")
  endif()
endforeach()

# Every source's layer by its path (cmake/Layers.cmake) belongs to the library
# whose list holds it, so the include check and the links judge it alike.
foreach(library MODEL NET UI)
  string(TOLOWER "vorlane_${library}" target)
  foreach(source ${VORLANE_${library}_SOURCES})
    vorlane_layer_of(${source} layer)
    if(NOT layer OR NOT VORLANE_LAYER_LIBRARY_${layer} STREQUAL target)
      message(FATAL_ERROR "src/${source} is in the list of ${target}, but its path names the layer \"${layer}\" "
                          "(cmake/Layers.cmake): move the file or its rule")
    endif()
  endforeach()
endforeach()
