# Shared by the tests.

# The bits of a double as R's sprintf("%a") prints them (infinities as Inf).
bits <- function(x) sprintf("%a", x)

# The library carries its sums in long double: 64 bits on x86-64, where the
# results are those of the bit table; where long double is double they move
# by a few ulps, within the README's bounds.
long_double_is_wide <- function() qor:::long_double_digits() >= 64L

# Relative error in units of 2^-53 (0 when both are equal, infinities
# included).
ulps <- function(x, exact) {
  ifelse(x == exact, 0, abs(x - exact) / abs(exact) / 2^-53)
}

# The samples of the bit table's fits, by the names it gives them.
fit_samples <- list(
  "c(1969, 1001)" = list(x = c(1969, 1001)),
  "c(1, 2969)" = list(x = c(1, 2969)),
  "c(1e9, 3e9, 1, 2)" = list(x = c(1e9, 3e9, 1, 2)),
  "c(40, 42)" = list(x = c(40, 42)),
  "5" = list(x = 5),
  "2^31" = list(x = 2^31),
  "1e18" = list(x = 1e18),
  "c(1, 1, 1)" = list(x = c(1, 1, 1)),
  "c(rep(1, 2^31 - 1), 2)" = list(x = c(1, 2), counts = c(2^31 - 1, 1)),
  "1:200" = list(x = 1:200),
  "1:12, 12:1" = list(x = 1:12, counts = 12:1)
)
