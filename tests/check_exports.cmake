# Fails unless the shared library LIBRARY defines exactly the dynamic symbols
# qor_ran_logarithmic and qor_ran_logarithmic_pdf, and calls no allocator.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  string(REGEX REPLACE "@.*$" "" name "${name}")
  # The version node the linker defines for the library itself.
  if(NOT name MATCHES "^$" AND NOT line MATCHES " A ")
    list(APPEND names ${name})
  endif()
endforeach()
list(SORT names)
if(NOT names STREQUAL "qor_ran_logarithmic;qor_ran_logarithmic_pdf")
  message(FATAL_ERROR "exported symbols are [${names}], expected exactly qor_ran_logarithmic and qor_ran_logarithmic_pdf")
endif()
message(STATUS "exports: ${names}")

# Nor does it reach for an allocator.
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE undefined)
if(undefined MATCHES "(^|[ \n])(malloc|calloc|realloc|aligned_alloc|posix_memalign|_Zn[wa])")
  message(FATAL_ERROR "the library references an allocator:\n${undefined}")
endif()
