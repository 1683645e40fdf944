// The loops of logcdf, log P(X <= k), over every k dtype (k_and_p.hpp): here those of
// 64-bit k and float64, in k_and_p_logcdf_narrow.cpp those of 8- to 32-bit k.
#include "k_and_p.hpp"

namespace qor_python {

QOR_PYTHON_NARROW_K_LOOPS(extern, logcdf_op);

PyUFuncGenericFunction* const logcdf_loops = k_and_p_loops<logcdf_op>::functions;

}  // namespace qor_python
