// The loop of isf, the smallest k of P(X > k) <= s (levels.hpp).
#include "levels.hpp"

namespace qor_python {
namespace {

PyUFuncGenericFunction functions[1] = {&level_and_p_loop<isf_op>};

}  // namespace

PyUFuncGenericFunction* const isf_loops = functions;

}  // namespace qor_python
