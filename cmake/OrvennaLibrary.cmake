# orv_library(<name> DEPS <targets...>)
# Declares the library target orv_<name> from every .cpp of the calling folder
# (main.cpp excepted).  A folder without sources yet becomes an interface target,
# so later subsystems can be linked before they hold any code.
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(orv_${name} STATIC ${srcs})
    target_include_directories(orv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(orv_${name} PUBLIC ${ARG_DEPS} OpenMP::OpenMP_CXX)
  else()
    add_library(orv_${name} INTERFACE)
    target_include_directories(orv_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(orv_${name} INTERFACE ${ARG_DEPS} OpenMP::OpenMP_CXX)
  endif()
endfunction()
