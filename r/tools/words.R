# The 32-bit words of R's default generator after set.seed(20261225), one a
# line: floor(2^32 u) of each unif_rand(), as rlogarithmic reads them (runif
# with its default range is unif_rand itself).  bits_table replays them.
RNGkind("Mersenne-Twister", "Inversion", "Rejection")
set.seed(20261225)
cat(sprintf("%.0f", floor(runif(20000) * 2^32)), sep = "\n")
