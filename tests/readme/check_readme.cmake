# Compiles and runs every complete C and C++ program of the README against
# the library just built, with warnings as errors; checks that every other
# C or C++ block is a marked excerpt of a file of the project.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../run_in_work_dir.cmake)

run(${EXTRACT} ${PROJECT_DIR}/README.md ${PROJECT_DIR} ${WORK_DIR})
set(warnings -Wall -Wextra -Wpedantic -Werror)
file(GLOB programs ${WORK_DIR}/block_*.c ${WORK_DIR}/block_*.cpp)
if(NOT programs)
  message(FATAL_ERROR "the README shows no complete program")
endif()
foreach(program IN LISTS programs)
  get_filename_component(stem ${program} NAME_WE)
  if(program MATCHES "\\.c$")
    run(${C_COMPILER} -std=c11 ${warnings} -I${PROJECT_DIR}/include ${program} ${LIBRARY} -lm -o ${stem})
  else()
    run(${CXX_COMPILER} -std=c++17 ${warnings} -I${PROJECT_DIR}/include ${program} ${LIBRARY} -lm -o ${stem})
  endif()
  run(${WORK_DIR}/${stem})
  message(STATUS "${stem}: ${run_output}")
endforeach()
