// The loops of pmf, P(k), over every k dtype (k_and_p.hpp).
#include "k_and_p.hpp"

namespace qor_python {
PyUFuncGenericFunction* const pmf_loops = k_and_p_loops<pmf_op>::functions;
}  // namespace qor_python
