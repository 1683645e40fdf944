// The loop of isf, the smallest k of P(X > k) <= s (levels.hpp).
#include "levels.hpp"

namespace qor_python {
PyUFuncGenericFunction* const isf_loops = level_loops<isf_op>::functions;
}  // namespace qor_python
