// The loops of logpmf, log P(k), over every k dtype (k_and_p.hpp).
#include "k_and_p.hpp"

namespace qor_python {
PyUFuncGenericFunction* const logpmf_loops = k_and_p_loops<logpmf_op>::functions;
}  // namespace qor_python
