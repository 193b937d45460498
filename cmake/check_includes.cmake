# The include check of one layer, run by the build before the layer compiles
# (quilbex_add_layer): it fails when a source of the layer includes a header of a layer it
# does not link, or names a header with "../" (a path that climbs out of its folder could
# reach any layer unseen). Headers are named from src/: "files/files.h".
#   cmake -DSOURCE_DIR=<tree> -DLAYER=<name> -DREACH=<a,b,...> -DSTAMP=<file> -P check_includes.cmake
cmake_minimum_required(VERSION 3.20)
foreach(variable SOURCE_DIR LAYER REACH STAMP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_includes.cmake: ${variable} is not set")
  endif()
endforeach()
string(REPLACE "," ";" reach "${REACH}")
file(GLOB sources ${SOURCE_DIR}/src/${LAYER}/*.cpp ${SOURCE_DIR}/src/${LAYER}/*.h)
set(problems "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(header MATCHES "(^|/)\\.\\.(/|$)")
      string(APPEND problems "\n  ${shown}: #include \"${header}\" climbs out of its folder; "
                             "name the header from src/ (\"files/files.h\")")
    elseif(header MATCHES "^([^/]+)/" AND IS_DIRECTORY ${SOURCE_DIR}/src/${CMAKE_MATCH_1})
      set(folder ${CMAKE_MATCH_1})
      if(NOT folder IN_LIST reach)
        string(APPEND problems "\n  ${shown}: #include \"${header}\": the ${LAYER} layer "
                               "does not link ${folder} (cmake/layers.cmake, HACKING.md)")
      endif()
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Includes across the layers:${problems}")
endif()
file(WRITE ${STAMP} "")
