// The unsigned integer types a logarithmic_distribution can produce, for
// typed tests over all of them.
#ifndef QOR_TESTS_SUPPORT_RESULT_TYPES_HPP
#define QOR_TESTS_SUPPORT_RESULT_TYPES_HPP

#include <gtest/gtest.h>

namespace qor::testing {

using result_types =
    ::testing::Types<unsigned char, unsigned short, unsigned int, unsigned long, unsigned long long>;

}  // namespace qor::testing

#endif
