# One static library per layer of src/, each seeing only the layers below it.
#
# velinterp_add_layers(lowest ... highest) makes velinterp_<layer> from the sources of
# src/<layer>/ (found again at every build, so a new file needs no edit here), gives it the
# include root ${CMAKE_BINARY_DIR}/layer_roots/<layer>, which holds links to the folders of the
# layer and the layers below it and nothing else, and links it to the layer below. The
# library velinterp_core stands for the whole core: the top layer, with every layer below it,
# and the include root src/ for the programs built on it (main, tests, benchmarks).
function(velinterp_add_layers)
  set(source_root ${PROJECT_SOURCE_DIR}/src)
  set(layers_seen "")
  set(layer_below "")

  file(GLOB folders CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${source_root} ${source_root}/*)
  foreach(folder ${folders})
    if(IS_DIRECTORY ${source_root}/${folder} AND NOT folder IN_LIST ARGN)
      message(FATAL_ERROR "src/${folder} is no layer: add it to VELINTERP_LAYERS in "
                          "CMakeLists.txt at its place in the order")
    endif()
  endforeach()

  foreach(layer ${ARGN})
    if(NOT IS_DIRECTORY ${source_root}/${layer})
      continue()
    endif()
    list(APPEND layers_seen ${layer})
    set(layer_root ${CMAKE_BINARY_DIR}/layer_roots/${layer})
    file(REMOVE_RECURSE ${layer_root})
    file(MAKE_DIRECTORY ${layer_root})
    foreach(visible ${layers_seen})
      file(CREATE_LINK ${source_root}/${visible} ${layer_root}/${visible} SYMBOLIC)
    endforeach()

    file(GLOB sources CONFIGURE_DEPENDS ${source_root}/${layer}/*.cpp)
    list(FILTER sources EXCLUDE REGEX ".*/src/driver/main\\.cpp$")
    add_library(velinterp_${layer} STATIC ${sources})
    target_include_directories(velinterp_${layer} PRIVATE ${layer_root})
    if(layer_below)
      target_link_libraries(velinterp_${layer} PUBLIC velinterp_${layer_below})
    endif()
    set(layer_below ${layer})
  endforeach()

  add_library(velinterp_core INTERFACE)
  target_link_libraries(velinterp_core INTERFACE velinterp_${layer_below})
  target_include_directories(velinterp_core INTERFACE ${source_root})
endfunction()
