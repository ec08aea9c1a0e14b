# One library per source folder; the link lines below are the dependency rules.
function(mzws_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  add_library(mzws_${name} STATIC ${sources})
  target_include_directories(mzws_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(mzws_${name} PUBLIC ${ARG_LINKS})
endfunction()

# Checks that an executable keeps its slot area (824..1023) zero.
function(mzws_check_slot_area target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}>
            -P ${PROJECT_SOURCE_DIR}/cmake/check_slot_area.cmake
    VERBATIM)
endfunction()
