# Compiles and runs every complete C and C++ program of the README against
# the library just built, with warnings as errors; checks that every other
# C or C++ block is a marked excerpt of a file of the project.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY ${WORK_DIR})
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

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
