// The loop of ppf, the smallest k of P(X <= k) >= q (levels.hpp).
#include "levels.hpp"

namespace qor_python {
namespace {

PyUFuncGenericFunction functions[1] = {&level_and_p_loop<ppf_op>};

}  // namespace

PyUFuncGenericFunction* const ppf_loops = functions;

}  // namespace qor_python
