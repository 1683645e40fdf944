// The loops of sf, P(X > k), over every k dtype (k_and_p.hpp).
#include "k_and_p.hpp"

namespace qor_python {
PyUFuncGenericFunction* const sf_loops = k_and_p_loops<sf_op>::functions;
}  // namespace qor_python
