# orv_library(<name> DEPS <targets...>)
# Declares the library target orv_<name> from every .cpp of the calling folder
# (main.cpp excepted).  Headers are included as "<name>/file.h".  A library's include
# path holds only its own folder (through a link under the build tree) and, through
# its dependencies, the folders of the layers below it: a header of a higher layer is
# simply not found.
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(include_root ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${name} SYMBOLIC)
  add_library(orv_${name} STATIC ${srcs})
  target_include_directories(orv_${name} PUBLIC ${include_root})
  target_link_libraries(orv_${name} PUBLIC ${ARG_DEPS} OpenMP::OpenMP_CXX)
endfunction()
