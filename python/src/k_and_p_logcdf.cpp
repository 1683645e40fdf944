// The loops of logcdf, log P(X <= k), over every k dtype (k_and_p.hpp): here those of
// 64-bit k and float64, in k_and_p_logcdf_narrow.cpp those of 8- to 32-bit k.
#include "k_and_p.hpp"

namespace qor_python {

extern template loop_signature k_and_p_loop<logcdf_op, npy_byte>;
extern template loop_signature k_and_p_loop<logcdf_op, npy_ubyte>;
extern template loop_signature k_and_p_loop<logcdf_op, npy_short>;
extern template loop_signature k_and_p_loop<logcdf_op, npy_ushort>;
extern template loop_signature k_and_p_loop<logcdf_op, npy_int>;
extern template loop_signature k_and_p_loop<logcdf_op, npy_uint>;

PyUFuncGenericFunction* const logcdf_loops = k_and_p_loops<logcdf_op>::functions;

}  // namespace qor_python
