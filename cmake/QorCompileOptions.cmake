# Warnings and the floating-point model for every target of the project.
#
# -ffp-contract=off: no multiply-add contraction; each product is rounded to
# double before it is used, as the module's arithmetic is specified.
function(qor_compile_options target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
      -Wdouble-promotion -Wcast-qual -Wformat=2 -Wundef -Wmissing-declarations
      $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>
      $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes -Wmissing-prototypes>
      -ffp-contract=off)
    if(QOR_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
