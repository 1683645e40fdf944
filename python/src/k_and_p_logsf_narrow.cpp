// The loops of logsf for k of 8 to 32 bits (k_and_p_logsf.cpp has the others).
#include "k_and_p.hpp"

namespace qor_python {

QOR_PYTHON_NARROW_K_LOOPS(, logsf_op);

}  // namespace qor_python
