// qor::preston_octaves: species counts per octave of abundance, as Preston
// drew them and as R's vegan (as.preston) gives them.
//
//   qor::preston_octaves octaves;                 // tiesplit, as vegan's default
//   for (auto a : abundances) octaves.add(a);     // zeros are skipped
//   octaves.species[j];                           // octave j, j = 0 .. 64
//
// Octave 0 holds abundance 1, octave j >= 1 the abundances in
// (2^(j-1), 2^j].  With ties split (tiesplit, the default) a species whose
// abundance is a power of two, 2^j, counts half in octave j and half in
// octave j + 1, so that a species of abundance 1 gives 1/2 to octave 0 and
// 1/2 to octave 1; without, it counts whole in octave j.  The counts are
// halves of whole numbers, kept in double: exact up to 2^52 species.
//
// Abundances are 64-bit, so the octaves are 0 .. 64 in fixed storage
// (octave 64 holds (2^63, 2^64 - 1]); nothing allocates or throws.  vegan
// prints only the octaves that hold species; here every octave is there,
// and `octaves()` is one past the last that holds any.
//
// For a fit, the octaves are classes of abundance (see
// qor/logarithmic_class_fit.hpp): edge(j) = 2^(j-1) + 1 (1 for octave 0)
// is the first abundance that octave j holds whole, and with ties split the
// last abundance of every class, 2^j, is shared half and half with the next
// class (class_share() = 1/2): the expected count of octave j is then
// n (P(2^(j-1)) / 2 + P(2^(j-1) < X < 2^j) + P(2^j) / 2), the sum over k of
// P(k) times the share of k that octave j receives.
#ifndef QOR_PRESTON_OCTAVES_HPP
#define QOR_PRESTON_OCTAVES_HPP

#include "qor/detail/requirements.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

namespace qor {

// The edges of the octaves as classes: edge 0 is 1, edge j the first
// abundance that octave j holds whole, 2^(j-1) + 1, and edge 65 the open
// end of octave 64 (UINT64_MAX, as qor::open_edge).
struct preston_octave_edge_table {
  std::uint64_t value[66];
};

namespace detail {
constexpr preston_octave_edge_table make_preston_octave_edges() noexcept {
  preston_octave_edge_table t{};
  t.value[0] = 1;
  for (std::size_t j = 1; j < 65; ++j) {
    t.value[j] = (std::uint64_t{1} << (j - 1)) + 1;
  }
  t.value[65] = UINT64_MAX;
  return t;
}
}  // namespace detail

inline constexpr preston_octave_edge_table preston_octave_edges = detail::make_preston_octave_edges();

struct preston_octaves {
  static constexpr std::size_t max_octaves = 65;  // 0 .. 64

  bool tiesplit = true;
  double species[max_octaves] = {};  // species per octave
  bool valid = true;                 // false after a negative abundance or count

  preston_octaves() noexcept = default;
  explicit preston_octaves(bool split_ties) noexcept : tiesplit(split_ties) {}

  // The octave of abundance a >= 1 without ties split: 0 for 1, else j with
  // 2^(j-1) < a <= 2^j.
  static std::size_t octave_of(std::uint64_t a) noexcept {
    std::size_t j = 0;
    std::uint64_t below = a - 1;  // a <= 2^j  <=>  a - 1 < 2^j
    while (below != 0) {
      below >>= 1;
      ++j;
    }
    return j;
  }

  // `times` species of abundance `a` (integers; a = 0 adds nothing).
  // False, and the octaves invalid, for a negative abundance or count.
  template <class A, class C = int>
  bool add(A a, C times = 1) noexcept {
    static_assert(std::is_integral<A>::value && std::is_integral<C>::value,
                  "preston_octaves reads integer abundances and counts");
    if (!valid) {
      return false;
    }
    bool bad = false;
    if constexpr (std::is_signed<A>::value) {
      bad = a < 0;
    }
    if constexpr (std::is_signed<C>::value) {
      bad = bad || times < 0;
    }
    if constexpr (std::numeric_limits<A>::digits > 64) {
      bad = bad || a > A(UINT64_MAX);
    }
    if (bad) {
      valid = false;
      return false;
    }
    if (a == 0 || times == 0) {
      return true;
    }
    const auto k = static_cast<std::uint64_t>(a);
    const auto n = static_cast<double>(times);
    const std::size_t j = octave_of(k);
    if (tiesplit && (k & (k - 1)) == 0) {  // k = 2^j: half here, half above
      species[j] += 0.5 * n;
      species[j + 1] += 0.5 * n;  // j <= 63 since k <= 2^63
    } else {
      species[j] += n;
    }
    return true;
  }

  // One past the last octave that holds species (0 when none does).
  std::size_t octaves() const noexcept {
    std::size_t m = max_octaves;
    while (m > 0 && !(species[m - 1] > 0.0)) {
      --m;
    }
    return m;
  }

  // The first abundance that octave j holds whole: 1 for j = 0, else
  // 2^(j-1) + 1; edge(65) stands for the end of octave 64 and is
  // UINT64_MAX, an open end.
  static std::uint64_t edge(std::size_t j) noexcept {
    if (j == 0) {
      return 1;
    }
    if (j >= max_octaves) {
      return UINT64_MAX;
    }
    return (std::uint64_t{1} << (j - 1)) + 1;
  }

  // The share of each class's last abundance that goes to the next class.
  double class_share() const noexcept { return tiesplit ? 0.5 : 0.0; }
};

// The octaves of a range of abundances (integers >= 0), or of
// (abundance, count) pairs such as a std::map<abundance, count>'s entries.
template <class InputIt>
preston_octaves make_preston_octaves(InputIt first, InputIt last, bool tiesplit = true) noexcept {
  using value_type = typename std::iterator_traits<InputIt>::value_type;
  preston_octaves o(tiesplit);
  for (; first != last && o.valid; ++first) {
    if constexpr (std::is_integral<value_type>::value) {
      o.add(*first, 1);
    } else {
      const auto& entry = *first;
      o.add(entry.first, entry.second);
    }
  }
  return o;
}

}  // namespace qor

#endif  // QOR_PRESTON_OCTAVES_HPP
