# Installs the build tree BUILD_DIR into a scratch prefix under WORK_DIR, then
# builds and runs a CMake consumer (find_package(qor)) and a C consumer built
# with the README's command, `cc app.c $(pkg-config --cflags --libs qor)`.
# Then builds PROJECT_DIR as a shared library, installs it, moves the
# installed prefix elsewhere and runs the installed tool and the README's
# command from there, without LD_LIBRARY_PATH with an RPATH.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
unset(ENV{LD_LIBRARY_PATH})

include(${CMAKE_CURRENT_LIST_DIR}/run_in_work_dir.cmake)

# The README's command, word for word, against the installed prefix DIR.
function(readme_pkg_config_build dir)
  file(GLOB pc_dirs ${dir}/lib*/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "${pc_dirs}")
  file(COPY_FILE ${SOURCE_DIR}/package/consumer.c ${WORK_DIR}/app.c)
  file(REMOVE ${WORK_DIR}/a.out)
  run(sh -c "cc app.c $(pkg-config --cflags --libs qor)")
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/package -B ${WORK_DIR}/consumer -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/consumer)
message(STATUS "find_package consumer: ${run_output}")

readme_pkg_config_build(${prefix})
run(${WORK_DIR}/a.out)
message(STATUS "pkg-config consumer: ${run_output}")

# C++ through pkg-config: its Cflags carry no language standard, so the
# command names C++17, as docs/cpp.md says.
file(COPY_FILE ${SOURCE_DIR}/package/consumer.cpp ${WORK_DIR}/app.cpp)
run(sh -c "\"$0\" -std=c++17 app.cpp $(pkg-config --cflags --libs qor) -o app_cpp" ${CXX_COMPILER})
run(${WORK_DIR}/app_cpp)
message(STATUS "pkg-config C++ consumer: ${run_output}")

# The shared build, installed and then moved: the tool finds libqor through
# its $ORIGIN-relative RPATH, the .pc file finds its prefix from where it is.
run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/shared-build -G Ninja -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/shared-build)
run(${CMAKE_COMMAND} --install ${WORK_DIR}/shared-build --prefix ${WORK_DIR}/shared-prefix)
file(RENAME ${WORK_DIR}/shared-prefix ${WORK_DIR}/moved)
set(moved ${WORK_DIR}/moved)
run(${moved}/bin/qor-logarithmic pmf 0.5 --kmax 1)
if(NOT run_output MATCHES "^1 0\\.72134752044448169\n$")
  message(FATAL_ERROR "installed shared tool printed: ${run_output}")
endif()
readme_pkg_config_build(${moved})
file(GLOB moved_libdir LIST_DIRECTORIES true ${moved}/lib*)
set(ENV{LD_LIBRARY_PATH} "${moved_libdir}")
run(${WORK_DIR}/a.out)
message(STATUS "pkg-config consumer of the shared library: ${run_output}")
unset(ENV{LD_LIBRARY_PATH})

# Without LD_LIBRARY_PATH a program of the moved prefix does not find
# libqor.so, unless it is given an RPATH, as the README says, from the .pc
# file's libdir.
execute_process(COMMAND ${WORK_DIR}/a.out RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "a program of the shared prefix ran without LD_LIBRARY_PATH or RPATH")
endif()
run(sh -c "cc app.c $(pkg-config --cflags --libs qor) -Wl,-rpath,$(pkg-config --variable=libdir qor)")
run(${WORK_DIR}/a.out)
message(STATUS "pkg-config consumer of the shared library, with an RPATH: ${run_output}")

# The tool really runs on the shared library: without it, it cannot start.
file(GLOB shared_objects ${moved}/lib*/libqor.so*)
if(NOT shared_objects)
  message(FATAL_ERROR "the shared build installed no libqor.so")
endif()
file(REMOVE ${shared_objects})
execute_process(COMMAND ${moved}/bin/qor-logarithmic pmf 0.5 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "the installed tool ran without libqor.so: it is not linked to the shared library")
endif()
