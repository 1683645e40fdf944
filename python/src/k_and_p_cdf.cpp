// The loops of cdf, P(X <= k), over every k dtype (k_and_p.hpp).
#include "k_and_p.hpp"

namespace qor_python {
PyUFuncGenericFunction* const cdf_loops = k_and_p_loops<cdf_op>::functions;
}  // namespace qor_python
