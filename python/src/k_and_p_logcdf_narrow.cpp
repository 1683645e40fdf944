// The loops of logcdf for k of 8 to 32 bits (k_and_p_logcdf.cpp has the others).
#include "k_and_p.hpp"

namespace qor_python {

template loop_signature k_and_p_loop<logcdf_op, npy_byte>;
template loop_signature k_and_p_loop<logcdf_op, npy_ubyte>;
template loop_signature k_and_p_loop<logcdf_op, npy_short>;
template loop_signature k_and_p_loop<logcdf_op, npy_ushort>;
template loop_signature k_and_p_loop<logcdf_op, npy_int>;
template loop_signature k_and_p_loop<logcdf_op, npy_uint>;

}  // namespace qor_python
