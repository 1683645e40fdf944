// The loop of ppf, the smallest k of P(X <= k) >= q (levels.hpp).
#include "levels.hpp"

namespace qor_python {
PyUFuncGenericFunction* const ppf_loops = level_loops<ppf_op>::functions;
}  // namespace qor_python
