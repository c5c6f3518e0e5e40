# The model library must link neither SDL nor gSOAP. Checked twice: here at
# configure time over everything the model links and includes, and by the
# program model_link_check, which takes every object of the model (not only
# those some caller needs) and links it against nothing else; a model object
# that needs SDL, gSOAP or a layer above stops its link.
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

set(VORLANE_MODEL_LINKS "")
vorlane_collect_links(vorlane_model VORLANE_MODEL_LINKS)
foreach(link ${VORLANE_MODEL_LINKS})
  if(link MATCHES "SDL|gsoap|GSOAP|vorlane_net|vorlane_ui")
    message(FATAL_ERROR "vorlane_model links ${link}: the model links neither SDL nor gSOAP nor a layer above it")
  endif()
  if(TARGET ${link})
    get_target_property(dirs ${link} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs MATCHES "SDL|gsoap")
      message(FATAL_ERROR "vorlane_model compiles with the include paths of ${link} (${dirs})")
    endif()
  endif()
endforeach()

add_executable(model_link_check ${CMAKE_SOURCE_DIR}/tests/layers/ModelLinkCheck.cpp)
target_link_libraries(model_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vorlane_model>")

# Every source file under src/ belongs to one library's list (or is the entry point).
file(GLOB_RECURSE VORLANE_ALL_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.c)
foreach(source ${VORLANE_ALL_SOURCES})
  if(NOT source IN_LIST VORLANE_MODEL_SOURCES AND NOT source IN_LIST VORLANE_NET_SOURCES
     AND NOT source IN_LIST VORLANE_UI_SOURCES AND NOT source STREQUAL "main.cpp"
     AND NOT source MATCHES "^soap/")
    message(FATAL_ERROR "src/${source} is in no library's source list: add it to its layer's list in src/CMakeLists.txt")
  endif()
endforeach()
