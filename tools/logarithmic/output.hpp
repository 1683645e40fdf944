// Standard output that reports its failures: a write that fails (a full
// disk, a closed descriptor) is an error with exit status 1, never a
// success with the output lost.
#ifndef QOR_TOOLS_LOGARITHMIC_OUTPUT_HPP
#define QOR_TOOLS_LOGARITHMIC_OUTPUT_HPP

#include <cstdint>
#include <string>

namespace qor::cli {

// Exit statuses of qor-logarithmic.
constexpr int exit_ok = 0;
constexpr int exit_failure = 1;  // a write failed, or a test rejected at --alpha
constexpr int exit_usage = 2;    // bad arguments or bad input

// True once a write to standard output has failed; long loops stop on it.
bool output_failed();

// Flushes standard output; on failure prints one line on stderr and returns
// exit_failure, else returns `status`.
int finish_output(int status);

// One line on stderr, "qor-logarithmic: message".
void complain(const std::string& message);

// The shortest decimal that reads back as x; "0" for either zero.
std::string shortest(double x);

// A quantile of the 64-bit distribution as printed.  The quantile
// functions saturate at 2^64 - 1 where no smaller k reaches the level; that
// cap is never printed as if it were the answer.  At the level 1 (with
// `upper`, the upper tail 0) the answer is "infinity": no k has
// P(X <= k) = 1.  Any other saturated quantile lies beyond the range of k,
// which is reported as an error (`what` names it in the message).
std::string quantile_text(std::uint64_t k, double level, bool upper, const std::string& what);

// "1 draw", "2 draws"; the plural is the noun and an s unless given.
std::string counted(unsigned long long n, const std::string& noun, const std::string& plural = "");

}  // namespace qor::cli

#endif  // QOR_TOOLS_LOGARITHMIC_OUTPUT_HPP
