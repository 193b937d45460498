# The layers of the program: one static library per folder of src/, quilbex_<folder>,
# linked only to the layers it names. A source that includes a header of a layer it does
# not reach, or climbs with "../", fails the build before the layer compiles
# (cmake/check_includes.cmake); one that calls into a layer it does not name fails to link
# (quilbex_<folder>_links, below); the layering test (tests/layering_test.cpp) checks the
# same map and the platform rule.
#
# A new folder src/<name> is one line, after the layers it uses:
#   quilbex_add_layer(<name> DEPENDS base files ...)
# and, for the program to use it, <name> in the DEPENDS of a layer above (driver).

set(QUILBEX_LAYERS "" CACHE INTERNAL "")

function(quilbex_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "DEPENDS")
  if(LAYER_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quilbex_add_layer(${name}): unknown ${LAYER_UNPARSED_ARGUMENTS}")
  endif()
  set(folder ${CMAKE_SOURCE_DIR}/src/${name})
  if(NOT IS_DIRECTORY ${folder})
    message(FATAL_ERROR "quilbex_add_layer(${name}): no folder src/${name}")
  endif()
  # Everything a layer may include: itself and every layer below it, named or reached
  # through a named one.
  set(reach ${name})
  foreach(dependency IN LISTS LAYER_DEPENDS)
    if(NOT dependency IN_LIST QUILBEX_LAYERS)
      message(FATAL_ERROR "quilbex_add_layer(${name}): add ${dependency} before it")
    endif()
    list(APPEND reach ${QUILBEX_LAYER_REACH_${dependency}})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(QUILBEX_LAYER_REACH_${name} ${reach} CACHE INTERNAL "")
  set(QUILBEX_LAYERS ${QUILBEX_LAYERS} ${name} CACHE INTERNAL "")

  # One file per concern and platform: *_posix.cpp or *_win32.cpp, the other left out.
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  add_library(quilbex_${name} STATIC ${sources})
  # Its includes are checked before it compiles: one of a layer it does not link, or one
  # that climbs with "../", fails the build (cmake/check_includes.cmake).
  file(GLOB checked CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  list(JOIN reach "," reach_text)
  set(stamp ${CMAKE_BINARY_DIR}/include_checks/${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DLAYER=${name}
      -DREACH=${reach_text} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${checked} ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of src/${name}" VERBATIM)
  add_custom_target(quilbex_${name}_includes DEPENDS ${stamp})
  add_dependencies(quilbex_${name} quilbex_${name}_includes)
  target_include_directories(quilbex_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  foreach(dependency IN LISTS LAYER_DEPENDS)
    target_link_libraries(quilbex_${name} PUBLIC quilbex_${dependency})
  endforeach()
  target_compile_options(quilbex_${name} PRIVATE ${QUILBEX_WARNINGS})
  # The whole layer linked into a program with only the layers it names: a call into any
  # other fails here, whatever order the program's own link line puts the layers in.
  if(NOT WIN32 AND NOT QUILBEX_FUZZ)
    add_executable(quilbex_${name}_links ${CMAKE_SOURCE_DIR}/cmake/layer_links.cpp)
    target_link_libraries(quilbex_${name}_links PRIVATE
      -Wl,--whole-archive quilbex_${name} -Wl,--no-whole-archive)
  endif()
  if(QUILBEX_FUZZ)
    # Clang needs more constant-evaluation steps than its default for the screen images.
    target_compile_options(quilbex_${name} PRIVATE
      -fsanitize=fuzzer-no-link,address,undefined -fconstexpr-steps=100000000)
    target_link_options(quilbex_${name} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# Writes the map the layering test reads: one line per layer, its name and then what it
# may include ("menus base dos_names console ..."), in the order the layers were added.
function(quilbex_write_layer_map)
  set(text "")
  foreach(layer IN LISTS QUILBEX_LAYERS)
    list(JOIN QUILBEX_LAYER_REACH_${layer} " " reach)
    string(APPEND text "${reach}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${text}")
endfunction()
