# Runs the command-line tool TOOL on good and bad input.
cmake_policy(SET CMP0007 NEW)  # keep empty list elements: an empty input is a case

function(expect_run name code out_regex err_regex)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${code}")
    message(SEND_ERROR "${name}: exit status ${rc}, expected ${code}\nstdout: ${out}\nstderr: ${err}")
  endif()
  if(NOT out MATCHES "${out_regex}")
    message(SEND_ERROR "${name}: stdout does not match '${out_regex}':\n${out}")
  endif()
  if(NOT err MATCHES "${err_regex}")
    message(SEND_ERROR "${name}: stderr does not match '${err_regex}':\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

# Bad input: one line on stderr naming the value, nothing on stdout, status 2.
function(expect_rejected name err_regex)
  expect_run("${name}" 2 "^$" "^qor-logarithmic: [^\n]*${err_regex}[^\n]*\n$" ${ARGN})
endfunction()

expect_run(help 0 "usage: qor-logarithmic sample" "^$" --help)
function(expect_lines name count)
  string(REGEX MATCHALL "[0-9]+\n" lines "${last_output}")
  list(LENGTH lines n)
  string(REGEX REPLACE "[0-9]+\n" "" rest "${last_output}")
  if(NOT n EQUAL count OR NOT rest STREQUAL "")
    message(SEND_ERROR "${name}: expected ${count} integers, one per line:\n${last_output}")
  endif()
endfunction()

expect_run(sample_count 0 "" "^$" sample 0.9 --count 5 --seed 1)
expect_lines(sample_count 5)
set(first "${last_output}")
expect_run(sample_same_seed 0 "" "^$" sample 0.9 --count=5 --seed=1)
if(NOT first STREQUAL last_output)
  message(SEND_ERROR "the same seed gave other draws:\n${first}\n${last_output}")
endif()
expect_run(sample_default_count 0 "" "^$" sample 0.3)
expect_lines(sample_default_count 10)
expect_run(pmf 0 "^1 0\\.72134752044448169\n2 0\\.18033688011112042\n3 0\\.060112293370373472\n$" "^$"
           pmf 0.5 --kmax 3)
# pmf prints the accurate probability: at p = 1e-6 the prescribed arithmetic
# gives P(1) = 0.99999949999428273, the exact value is 0.99999949999991666...
expect_run(pmf_accurate 0 "^1 0\\.99999949999991666\n2 4\\.9999974999995831e-07\n$" "^$" pmf 1e-6 --kmax 2)
expect_run(check 0 "^logarithmic distribution with p = 0\\.9: 100000 draws, seed 5\n\n.*# observed, \\| expected\n +1 +0\\.390865 .*\n +>=[0-9]+ .*chi-square [0-9.]+ on [0-9]+ degrees of freedom\nconsistent with P\\(k\\) at level 0\\.001: chi-square p-value [0-9.e-]+\n$"
           "^$" check 0.9 --count 100000 --seed 5)
# A bin observed above its expectation reaches past the mark, however little.
if(NOT last_output MATCHES "\\|#")
  message(SEND_ERROR "no bar shows an excess past its mark:\n${last_output}")
endif()
expect_run(check_count_in_scientific_notation 0 "100000 draws, seed 5\n" "^$" check 0.9 --count 1e5 --seed 5)
expect_run(sample_count_in_scientific_notation 0 "" "^$" sample 0.9 --count 2.5e1 --seed 5)
expect_lines(sample_count_in_scientific_notation 25)

expect_run(check_too_few 0 "1 draw, seed 1\n.*>=1 .*no chi-square test: too few draws for two bins that each expect at least 5 \\(18 needed\\)" "^$" check 0.5 --count 1 --seed 1)
# All the mass at k = 1: no number of draws allows a test.
expect_run(check_no_second_bin 0 "no chi-square test: P\\(X > 1\\) = [0-9.e-]+, so nearly every draw is 1" "^$"
           check 1e-300 --count 1000 --seed 1)
# --alpha turns a rejection into exit status 1; at level 1 every test rejects.
expect_run(check_alpha_rejects 1 "not consistent with P\\(k\\) at level 1: chi-square p-value" "^$"
           check 0.5 --count 10000 --seed 3 --alpha 1)
# -0 is 0: no minus sign before a zero, as a level or as a U.
expect_run(check_alpha_negative_zero 0 "\nconsistent with P\\(k\\) at level 0: chi-square p-value" "^$"
           check 0.5 --count 10000 --seed 3 --alpha -0)
expect_run(quantile_negative_zero 0 "^0 1\n$" "^$" quantile 0.5 -0)
expect_run(check_alpha_accepts 0 "consistent with P\\(k\\) at level 1e-09:" "^$"
           check 0.5 --count 10000 --seed 3 --alpha 1e-9)
expect_run(version 0 "^qor-logarithmic [0-9]+\\.[0-9]+\\.[0-9]+\n$" "^$" --version)

# A failed write is an error, never a success: one line on stderr, status 1.
foreach(args "sample;0.5" "sample;0.5;--count;100000" "pmf;0.5" "check;0.5;--count;1000;--seed;1" "--help")
  execute_process(COMMAND ${TOOL} ${args} OUTPUT_FILE /dev/full RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "^qor-logarithmic: cannot write to standard output: No space left on device\n$")
    message(SEND_ERROR "${args} > /dev/full: status ${rc}, stderr '${err}'")
  endif()
endforeach()
execute_process(COMMAND sh -c "\"$0\" pmf 0.5 >&-" ${TOOL} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "^qor-logarithmic: cannot write to standard output[^\n]*\n$")
  message(SEND_ERROR "pmf with stdout closed: status ${rc}, stderr '${err}'")
endif()

expect_rejected(p_not_a_number "invalid P 'abc'" sample abc)
expect_rejected(p_above_one "invalid P '1.5'.*0 < P < 1" sample 1.5)
expect_rejected(p_zero "invalid P '0'" check 0)
expect_rejected(p_one "invalid P '1'" pmf 1)
expect_rejected(p_nan "invalid P 'nan'" sample nan)
expect_rejected(p_trailing "invalid P '0.5x'" sample 0.5x)
expect_rejected(count_zero "invalid N '0'.*positive whole number" sample 0.5 --count 0)
expect_rejected(count_negative "invalid N '-3'" sample 0.5 --count -3)
expect_rejected(count_fraction "invalid N '1.5'" check 0.5 --count 1.5)
expect_rejected(count_fraction_exponent "invalid N '1.5e0'" check 0.5 --count 1.5e0)
expect_rejected(count_negative_exponent "invalid N '1e-3'" sample 0.5 --count 1e-3)
# Beyond 2^64 - 1 a count is too large, not malformed.
expect_rejected(count_exponent_overflow "invalid N '2e19': too large, at most 18446744073709551615" sample 0.5 --count 2e19)
expect_rejected(count_far_beyond "invalid N '1e20': too large, at most 18446744073709551615" sample 0.5 --count 1e20)
expect_rejected(alpha_outside "invalid A '2'" check 0.5 --alpha 2)
expect_rejected(count_overflow "invalid N '18446744073709551616': too large" sample 0.5 --count 18446744073709551616)
expect_rejected(kmax_too_large "invalid K '18446744073709551616': too large, at most 18446744073709551615" pmf 0.5 --kmax 18446744073709551616)
expect_rejected(seed_bad "invalid S 'x'" sample 0.5 --seed x)
expect_rejected(seed_too_large "invalid S '2e19': too large, at most 18446744073709551615" sample 0.5 --seed 2e19)
# A P inside (0, 1) whose double is 1 or 0 is refused with that said; one
# that is exactly 1 or 0, or below 0, is refused as outside the range.
expect_rejected(p_rounds_to_one "invalid P '0\\.99999999999999999': it rounds to 1 in double precision; expected a number with 0 < P < 1 \\(the largest double below 1 is 0\\.99999999999999989\\)"
                sample 0.99999999999999999)
expect_rejected(p_rounds_to_zero "invalid P '1e-400': it rounds to 0 in double precision" sample 1e-400)
expect_rejected(p_rounds_to_zero_at_a_huge_exponent "invalid P '0\\.1e-99999999999999999999999': it rounds to 0"
                sample 0.1e-99999999999999999999999)
expect_rejected(p_exactly_one "invalid P '10\\.0e-1': expected a number with 0 < P < 1" sample 10.0e-1)
expect_rejected(p_exactly_zero "invalid P '0\\.000': expected a number with 0 < P < 1" sample 0.000)
expect_rejected(p_negative_tiny "invalid P '-1e-400': expected a number with 0 < P < 1" sample -1e-400)
expect_rejected(option_of_other_command "unknown option '--kmax'" sample 0.5 --kmax 3)
expect_rejected(unknown_option "unknown option '--seed'" pmf 0.5 --seed 3)
expect_rejected(unknown_option_with_value "unknown option '--bogus' for sample" sample 0.5 --bogus 3)
expect_rejected(unknown_option_before_p "unknown option '--bogus' for check" check --bogus 0.5)
expect_rejected(unknown_option_joined "unknown option '--bogus' for pmf" pmf 0.5 --bogus=3)
expect_rejected(unknown_subcommand "unknown subcommand 'draw'" draw 0.5)
expect_rejected(no_subcommand "missing subcommand")
expect_rejected(missing_p "missing P" sample)
expect_rejected(missing_value "missing value after '--count'" sample 0.5 --count)
expect_rejected(stray_argument "unexpected argument 'extra'" sample 0.5 extra)

# The distribution's functions.
expect_run(cdf 0 "^1 0\\.72134752044448169 0\\.27865247955551831\n2 0\\.90168440055560217 0\\.098315599444397869\n$" "^$"
           cdf 0.5 --kmax 2)
# P(X > 1000) at p = 1/2 is 1.34e-304: the upper tail keeps its precision.
expect_run(cdf_far_tail 0 "\n1000 1 1\\.3[0-9]*e-304\n$" "^$" cdf 0.5 --kmax 1000)
# No k has P(X <= k) = 1: the quantile of 1 is infinity, never a cap.
expect_run(quantile 0 "^0\\.5 1\n0\\.99 5\n1 infinity\n0 1\n$" "^$" quantile 0.5 0.5 0.99 1 0)
expect_run(quantile_upper 0 "^1e-300 988\n0 infinity\n$" "^$" quantile 0.5 1e-300 0 --upper)
expect_rejected(quantile_outside "invalid U '1.5'" quantile 0.5 1.5)
expect_rejected(quantile_missing_u "missing U" quantile 0.5)
# 64-bit k.  Near p = 1 the quantiles lie beyond 2^32 (the values here are
# the smallest k whose quad-precision cdf or upper tail passes the level).
expect_run(stats_beyond_2_32 0 "\nmedian +561466\nquantile 0\\.99 +865610435293\nquantile 1 - 1e-6 +8278909305527\n$" "^$"
           stats 0.999999999999)
expect_run(quantile_beyond_2_32 0 "^0\\.9 36739840445\n0\\.99 865610435293\n$" "^$" quantile 0.999999999999 0.9 0.99)
expect_run(quantile_upper_beyond_2_32 0 "^1e-06 8278909305527\n$" "^$" quantile 0.999999999999 1e-6 --upper)
# The draws are those of the C function on the same seed wherever it does
# not saturate (these are what it printed), and beyond 2^32 they are the
# variates themselves, never the C function's cap 4294967295.
expect_run(sample_draws_of_the_c_function 0 "^1\n16939\n8\n27329\n5\n7960\n449044\n80\n$" "^$"
           sample 0.999999 --count 8 --seed 5)
expect_run(sample_beyond_2_32 0 "" "^$" sample 0.999999999999 --count 20000 --seed 5)
if(last_output MATCHES "(^|\n)4294967295\n" OR NOT last_output MATCHES "\n[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]+\n")
  message(SEND_ERROR "sample near p = 1 is capped at 4294967295 or has no variate beyond 10^10")
endif()
# check's bins reach the far tail: its last bin starts beyond 10^11.
expect_run(check_bins_beyond_2_32 0 "\n +>=[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]+ [^\n]*\n\nchi-square [0-9.]+ on 49 degrees of freedom\nconsistent" "^$"
           check 0.999999999999 --count 100000 --seed 5)
# K up to 2^64 - 1 is taken (the table stops when its reader does).
execute_process(COMMAND ${TOOL} pmf 0.5 --kmax 18446744073709551615 COMMAND head -n 2 OUTPUT_VARIABLE out ERROR_QUIET)
if(NOT out STREQUAL "1 0.72134752044448169\n2 0.18033688011112042\n")
  message(SEND_ERROR "pmf --kmax 18446744073709551615 printed:\n${out}")
endif()
expect_run(stats 0 "^p +0\\.9\nmean +3\\.90865033712926[0-9]*\nvariance +23\\.80895591335[0-9]*\nstandard deviation +4\\.879[0-9]*\nskewness +3\\.4753[0-9]*\nexcess kurtosis +18\\.905[0-9]*\nentropy +2\\.1376[0-9]* nats\nmode +1\nmedian +2\nquantile 0\\.99 +24\nquantile 1 - 1e-6 +100\n$"
           "^$" stats 0.9)

# fit: the round trip from sample, files, counts, and every kind of bad input.
file(MAKE_DIRECTORY ${WORK_DIR})
expect_run(sample_for_fit 0 "" "^$" sample 0.99 --count 100000 --seed 7)
file(WRITE ${WORK_DIR}/sample.txt "${last_output}")
# n and the sum by name, p to the digits that read back, 1 - p beside it
# above 0.99, the likelihood-ratio interval, the verdict at 0.05.
expect_run(fit 0 "^n = 100000 observations \\(species\\), sum of values = 2151156 \\(individuals\\), mean 21\\.51156\np = 0\\.9900081967172685 ± 7\\.62e-05, 1 - p = 0\\.0099918032827315[0-9]*\n95% likelihood-ratio interval: p in \\[0\\.98985[0-9]*, 0\\.99015[0-9]*\\], 1 - p in \\[0\\.00984[0-9]*, 0\\.01014[0-9]*\\]\nFisher's alpha = 21710\\.8[0-9]* ± 35\\.9, 95% interval \\[2164[0-9.]*, 2178[0-9.]*\\]\nlog-likelihood -366399\\.83281726[0-9]*\n\n.*# observed, \\| expected\n.*\n +>=122 [^\n]*\n\nchi-square [0-9.]+ on 19 degrees of freedom\n(not )?consistent with P\\(k\\) at level 0\\.05: "
           "^$" fit ${WORK_DIR}/sample.txt)
# The bins of `check`, cut at the fitted law's quantiles, see the far tail:
# at p = 1 - 10^-12 the last bin starts beyond 10^11, where values are
# counted in buckets of 2^-9 of their size.
expect_run(sample_far_tail 0 "" "^$" sample 0.999999999999 --count 100000 --seed 5)
file(WRITE ${WORK_DIR}/far_tail.txt "${last_output}")
expect_run(fit_far_tail 0 "\n *[0-9]+-[0-9]+ [^\n]*\n +>=[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]+ [^\n]*\n\nchi-square [0-9.]+ on 28 degrees of freedom\nconsistent with P\\(k\\) at level 0\\.05"
           "^$" fit ${WORK_DIR}/far_tail.txt)
file(WRITE ${WORK_DIR}/counts.txt "1 50\n2 20\n\n3 10\n10 3\n")
expect_run(fit_counts 0 "^n = 83 observations \\(species\\), sum of values = 150 \\(individuals\\), mean 1\\.80722891566265" "^$"
           fit --counts ${WORK_DIR}/counts.txt)
file(WRITE ${WORK_DIR}/ones.txt "1 1 1\n1\n")
expect_run(fit_all_ones 0 "^n = 4 observations [^\n]*mean 1\np = 0 ± 0\n95% likelihood-ratio interval: p in \\[0, 0\\.6[0-9]*\\]\nFisher's alpha = inf ± inf, 95% interval \\[[0-9.]+, inf\\]\nlog-likelihood 0\n.*no chi-square test: the fitted p is 0"
           "^$" fit ${WORK_DIR}/ones.txt)
# A Wald interval of five values reached 0 and stopped at 0.80; the
# likelihood's is [0.339, 0.965].  Few values: "too few observations".
file(WRITE ${WORK_DIR}/five.txt "1 1 2 1 5\n")
expect_run(fit_five 0 "^n = 5 observations[^\n]*\np = 0\\.7153318629591615 ± 0\\.184\n95% likelihood-ratio interval: p in \\[0\\.33863[0-9]*, 0\\.96523[0-9]*\\]\nFisher's alpha = 3\\.97952[0-9]* ± 2\\.05, 95% interval \\[1\\.4885[0-9]*, 12\\.0932[0-9]*\\].*too few observations for three bins that each expect at least 5 \\(25 needed at this p\\)"
           "^$" fit ${WORK_DIR}/five.txt)
# The fit takes a degree of freedom: three bins, each expecting 5.  Ones
# and threes 22 : 10 are too few (at that p, 35 observations would be
# enough); 22 : 11 are tested.
string(REPEAT "1\n" 22 twenty_two_ones)
string(REPEAT "3\n" 10 ten_threes)
file(WRITE ${WORK_DIR}/thirty_two.txt "${twenty_two_ones}${ten_threes}")
file(WRITE ${WORK_DIR}/thirty_three.txt "${twenty_two_ones}${ten_threes}3\n")
expect_run(fit_too_few_for_three_bins 0 "no chi-square test: too few observations for three bins that each expect at least 5 \\(35 needed at this p\\)\n$" "^$" fit ${WORK_DIR}/thirty_two.txt)
expect_run(fit_three_bins 0 "chi-square 13\\.2110 on 1 degree of freedom\n" "^$" fit ${WORK_DIR}/thirty_three.txt)
file(WRITE ${WORK_DIR}/one.txt "7\n")
expect_run(fit_one_value 0 "^n = 1 observation \\(species\\)[^\n]*\np = 0\\.956381131153644[0-9]* ±" "^$" fit ${WORK_DIR}/one.txt)
# One huge value: p rounds to 1, 1 - p = e^-t carries the fit.
file(WRITE ${WORK_DIR}/huge.txt "1000000000000000000\n1\n1\n")
expect_run(fit_huge 0 "^n = 3 observations \\(species\\), sum of values = 1000000000000000002 \\(individuals\\), mean 3\\.333333333333333e\\+17\np = 1 ± 2\\.64e-19, 1 - p = 6\\.7972992014804[0-9]*e-20\n95% likelihood-ratio interval: p in \\[1, 1\\], 1 - p in \\[6\\.409[0-9]*e-38, 2\\.236[0-9]*e-18\\]\nFisher's alpha = 0\\.0679729920[0-9]* ± 0\\.00598, 95% interval \\[0\\.0350301[0-9]*, 0\\.0738156[0-9]*\\]\nlog-likelihood -52\\.8762760187748[0-9]*\n\nno chi-square test: the fitted p rounds to 1 \\(1 - p = 6\\.79729920148[0-9]*e-20\\)\n$"
           "^$" fit ${WORK_DIR}/huge.txt)
# 2^31 observations with one 2, as counts.
file(WRITE ${WORK_DIR}/counts_many.txt "1 2147483647\n2 1\n")
expect_run(fit_counts_many 0 "^n = 2147483648 observations[^\n]*sum of values = 2147483649 [^\n]*\np = 9\\.31322573[0-9]*e-10 ± 9\\.31e-10\n95% likelihood-ratio interval: p in \\[5\\.31402[0-9]*e-11, 4\\.10063[0-9]*e-09\\]"
           "^$" fit --counts ${WORK_DIR}/counts_many.txt)
# --level and --alpha.
# Above 0.99 a bound has 1 - bound beside it.
expect_run(fit_level 0 "\n99% likelihood-ratio interval: p in \\[0\\.2[0-9]*, 0\\.99[0-9]*\\], 1 - p in \\[0\\.0092[0-9]*, 0\\.76[0-9]*\\]\n.*99% interval" "^$"
           fit ${WORK_DIR}/five.txt --level 0.99)
expect_run(fit_alpha 1 "not consistent with P\\(k\\) at level 1: " "^$" fit ${WORK_DIR}/sample.txt --alpha 1)
# A species table: the abundance in the second field; zeros skipped on request.
file(WRITE ${WORK_DIR}/species.txt "Poa_annua 12 x\nFestuca_rubra 1\n\nCarex_flacca 0\nBromus_erectus 3\n")
expect_run(fit_column 0 "^n = 3 observations \\(species\\), sum of values = 16 \\(individuals\\), mean 5\\.333333333333333\nskipped 1 zero \\(--skip-zeros\\)\n"
           "^$" fit ${WORK_DIR}/species.txt --column 2 --skip-zeros)
# A header or a comment on the first line: the message names --header.
file(WRITE ${WORK_DIR}/header.txt "species abundance\nPoa_annua 12\nBellis 1\n")
expect_rejected(fit_header "line 1: 'abundance' is not a whole number \\(--column 2\\); to skip a first line of names \\(or a comment\\), use --header"
                fit ${WORK_DIR}/header.txt --column 2)
file(WRITE ${WORK_DIR}/comment.txt "# site A\n1\n2\n")
expect_rejected(fit_comment "line 1: '#' is not a positive whole number; to skip a first line of names \\(or a comment\\), use --header" fit ${WORK_DIR}/comment.txt)
expect_run(fit_header_skipped 0 "^n = 2 observations \\(species\\), sum of values = 13 " "^$" fit ${WORK_DIR}/header.txt --column 2 --header)
expect_run(fit_comment_skipped 0 "^n = 2 observations \\(species\\), sum of values = 3 " "^$" fit ${WORK_DIR}/comment.txt --header)
expect_rejected(fit_column_zero "line 4: '0' is not a value of the distribution.*--skip-zeros" fit ${WORK_DIR}/species.txt --column 2)
file(WRITE ${WORK_DIR}/column_short.txt "Poa_annua 12\nFestuca_rubra\n")
expect_rejected(fit_column_missing "line 2: no field 2 \\(--column 2\\): the line has 1 field" fit ${WORK_DIR}/column_short.txt --column 2)
expect_rejected(fit_column_word "line 1: 'Poa_annua' is not a whole number \\(--column 1\\)" fit ${WORK_DIR}/species.txt --column 1)
expect_rejected(fit_column_and_counts "--counts reads \"value count\" lines, --column N one value" fit ${WORK_DIR}/species.txt --column 2 --counts)
file(WRITE ${WORK_DIR}/zeros.txt "0 3 0\n1 0\n")
expect_run(fit_skip_zeros 0 "^n = 2 observations[^\n]*\nskipped 3 zeros \\(--skip-zeros\\)\n" "^$" fit ${WORK_DIR}/zeros.txt --skip-zeros)
file(WRITE ${WORK_DIR}/counts_zeros.txt "0 5\n1 3\n2 1\n")
expect_run(fit_counts_skip_zeros 0 "^n = 4 observations[^\n]*\nskipped 5 zeros" "^$" fit --counts ${WORK_DIR}/counts_zeros.txt --skip-zeros)
expect_rejected(fit_counts_zero "line 1: '0' is not a value of the distribution.*--skip-zeros" fit --counts ${WORK_DIR}/counts_zeros.txt)
file(WRITE ${WORK_DIR}/only_zeros.txt "0 0\n")
expect_rejected(fit_only_zeros "no observations: every value is 0" fit ${WORK_DIR}/only_zeros.txt --skip-zeros)
# Values to 2^64 - 1; beyond, an error naming the line and the token.
file(WRITE ${WORK_DIR}/largest.txt "18446744073709551615\n1\n")
expect_run(fit_largest 0 "sum of values = 18446744073709551616 " "^$" fit ${WORK_DIR}/largest.txt)
expect_rejected(fit_missing_file "cannot open '${WORK_DIR}/absent.txt'" fit ${WORK_DIR}/absent.txt)
foreach(case "zero;1 2\n0\n;line 2: '0' is not a value of the distribution"
             "negative;1\n2 -3\n;line 2: '-3' is not a positive"
             "fraction;2.5;line 1: '2.5' is not a positive"
             "word;1\n\n\nx;line 4: 'x' is not a positive"
             "beyond_2_64;18446744073709551616;line 1: '18446744073709551616' is beyond 2\\^64 - 1"
             "far_beyond;1 123456789012345678901234567890;line 1: '123456789012345678901234567890' is beyond 2\\^64 - 1"
             "empty;;no observations: the input is empty"
             "blank; \n\t\n;no observations")
  list(GET case 0 name)
  list(GET case 1 text)
  list(GET case 2 message)
  file(WRITE ${WORK_DIR}/${name}.txt "${text}")
  expect_rejected(fit_${name} "${message}" fit ${WORK_DIR}/${name}.txt)
endforeach()
foreach(case "one_field;1 5\n2\n;line 2: expected \"value count\", found only '2'"
             "three_fields;1 5 7\n;line 1: expected \"value count\", found a third field '7'"
             "bad_count;1 x\n;line 1: 'x' is not a count"
             "zero_value;0 5\n;line 1: '0' is not a value"
             "no_counts;1 0\n;no observations"
             "count_beyond;1 18446744073709551616\n;line 1: '18446744073709551616' is beyond 2\\^64 - 1"
             "overflow;1 18446744073709551615\n2 18446744073709551615\n;line 2: the counts sum past 2\\^64 - 1")
  list(GET case 0 name)
  list(GET case 1 text)
  list(GET case 2 message)
  file(WRITE ${WORK_DIR}/counts_${name}.txt "${text}")
  expect_rejected(fit_counts_${name} "${message}" fit --counts ${WORK_DIR}/counts_${name}.txt)
endforeach()
# Bytes that no terminal should receive raw are shown escaped, and the
# message goes on past a NUL to its reason.  A byte-order mark is no token.
function(expect_fit_of_bytes name code out_regex err_regex bytes)
  execute_process(COMMAND sh -c "printf '${bytes}' | \"$0\" fit \"$@\"" ${TOOL} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${code}" OR NOT out MATCHES "${out_regex}" OR NOT err MATCHES "${err_regex}")
    message(SEND_ERROR "${name}: status ${rc}\nstdout: ${out}\nstderr: ${err}")
  endif()
endfunction()
expect_fit_of_bytes(fit_nul 2 "^$" "^qor-logarithmic: line 1: '3\\\\x00' is not a positive whole number\n$" "1 2 3\\0 4")
expect_fit_of_bytes(fit_escape 2 "^$" "^qor-logarithmic: line 1: '\\\\x1b\\[31m\\\\x07' is not a positive whole number\n$"
                    "1 \\033[31m\\a 4")
expect_fit_of_bytes(fit_utf8 2 "^$" "^qor-logarithmic: line 2: 'Poa\\\\xc3\\\\xa9' is not a positive whole number\n$"
                    "1\\nPoa\\303\\251")
expect_fit_of_bytes(fit_byte_order_mark 0 "^n = 3 observations \\(species\\), sum of values = 6 " "^$" "\\357\\273\\2771 2 3\\n")
expect_fit_of_bytes(fit_byte_order_mark_counts 0 "^n = 3 observations \\(species\\), sum of values = 4 " "^$"
                    "\\357\\273\\2771 2\\n2 1\\n" --counts)
expect_fit_of_bytes(fit_byte_order_mark_only 2 "^$" "no observations" "\\357\\273\\277")
# Standard input, as in the README's round trip.
execute_process(COMMAND ${TOOL} fit INPUT_FILE ${WORK_DIR}/sample.txt RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^n = 100000 observations \\(species\\), sum of values = 2151156 ")
  message(SEND_ERROR "fit from standard input: status ${rc}\n${out}")
endif()
foreach(args "cdf;0.5" "quantile;0.5;0.5" "stats;0.5" "fit;${WORK_DIR}/sample.txt")
  execute_process(COMMAND ${TOOL} ${args} OUTPUT_FILE /dev/full RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "^qor-logarithmic: cannot write to standard output: No space left on device\n$")
    message(SEND_ERROR "${args} > /dev/full: status ${rc}, stderr '${err}'")
  endif()
endforeach()

# Interval bounds read back to their doubles: the upper bound of p for one
# 17 is 1 - 2^-53, which %.10g printed as 1; 1 - p beside the bounds.
expect_fit_of_bytes(fit_bound_below_one 0 "\n95% likelihood-ratio interval: p in \\[0\\.83751909544553, 0\\.9999999999999999\\], 1 - p in \\[8\\.325051633482628e-17, 0\\.16248090455447\\]\nFisher's alpha = 0\\.23217876061490272 ± 0\\.127, 95% interval \\[0\\.027009013224894927, 0\\.5502987368214076\\]\n"
                    "^$" "17\\n")

# Tables as spreadsheets write them: the separator found on the first line
# (or given), RFC 4180 quotes, CRLF, padded lines, --header.
function(expect_table_fit name text expected)
  file(WRITE ${WORK_DIR}/table_${name}.txt "${text}")
  expect_run(fit_table_${name} 0 "^n = ${expected}" "^$" fit ${WORK_DIR}/table_${name}.txt ${ARGN})
endfunction()
expect_table_fit(csv_column "species,abundance\n\"Poa annua, L.\",12\nBellis,1\n\"Carex \"\"x\"\"\",3\r\n"
                 "3 observations[^\n]*= 16 " --header --column 2)
expect_table_fit(semicolon_crlf "species;abundance\r\nPoa;12\r\nBellis;1\r\n" "2 observations[^\n]*= 13 "
                 --header --column 2)
expect_table_fit(tab_names_with_spaces "species\tabundance\nPoa annua\t12\nBellis perennis\t1\n"
                 "2 observations[^\n]*= 13 " --header --column 2)
expect_table_fit(csv_values "1,2,3\n4,5\n" "5 observations[^\n]*= 15 ")
expect_table_fit(csv_counts "value,count\n1,50\n2,20\n" "70 observations[^\n]*= 90 " --header --counts)
expect_table_fit(given_semicolon "1;2\n3;4\n" "2 observations[^\n]*= 6 " --separator=semicolon --column 2)
expect_table_fit(given_comma_over_tab "a\tb,7\n" "1 observation[^\n]*= 7 " --separator , --column 2)
expect_table_fit(padded_lines "a,b\n1,2\n,,\n3,4\n,\n" "2 observations[^\n]*= 6 " --header --column 2)
expect_table_fit(quoted_numbers "\"3\",\"4\"\n" "2 observations[^\n]*= 7 ")
expect_table_fit(whitespace_quoted_name "\"Poa annua\" 12\nBellis 1\n" "2 observations[^\n]*= 13 " --column 2)
function(expect_table_refused name text message)
  file(WRITE ${WORK_DIR}/bad_table_${name}.txt "${text}")
  expect_rejected(fit_table_${name} "${message}" fit ${WORK_DIR}/bad_table_${name}.txt ${ARGN})
endfunction()
expect_table_refused(comma_in_whitespace "12\n40,42\n"
  "line 2: '40,42' is not a positive whole number; the fields are separated by white space, as line 1 has no tab, ';' or ',': if ',' separates them, use --separator ,")
expect_table_refused(comma_given_whitespace "40,42\n"
  "line 1: '40,42' is not a positive whole number; the fields are separated by white space \\(--separator\\): if ',' separates them"
  --separator whitespace)
# Under ';' a comma is the decimal mark: 2,5 is no whole number, and no
# other separator is suggested; 12,0 is 12.
file(WRITE ${WORK_DIR}/decimal_comma.txt "1;2,5\n")
expect_run(fit_table_decimal_comma 2 "^$" "^qor-logarithmic: line 1: '2,5' is not a positive whole number\n$"
           fit ${WORK_DIR}/decimal_comma.txt)
expect_run(fit_table_decimal_comma_given 2 "^$" "^qor-logarithmic: line 1: '2,5' is not a positive whole number\n$"
           fit ${WORK_DIR}/decimal_comma.txt --separator semicolon)
expect_table_fit(decimal_comma_whole "1;12,0\n" "2 observations[^\n]*= 13 ")
expect_table_refused(space_in_tab "1\t2 3\n"
  "line 1: '2 3' is not a positive whole number; the fields are separated by tab, as found on line 1: if white space separates them, use --separator whitespace")
expect_table_refused(empty_field "1,,3\n" "line 1: field 2 is empty, where a positive whole number belongs")
expect_table_refused(empty_count "1,\n" "line 1: field 2 is empty, where a count \\(a whole number\\) belongs" --counts)
expect_table_refused(open_quote "1,2\n\"3\n" "line 2: a quoted field opens here and never closes")
expect_table_refused(csv_header "species,abundance\nPoa,3\n"
  "line 1: 'abundance' is not a whole number \\(--column 2\\); to skip a first line of names \\(or a comment\\), use --header"
  --column 2)
expect_table_refused(quoted_header "\"a\",\"b\"\n1,2\n" "line 1: 'a' is not a positive whole number; to skip a first line")
expect_table_refused(header_only "species,abundance\n" "no observations: the input is empty" --header)
# Past a header, a word is no header: no hint.
file(WRITE ${WORK_DIR}/word_after_header.txt "n\nx\n")
expect_run(fit_table_word_after_header 2 "^$" "^qor-logarithmic: line 2: 'x' is not a positive whole number\n$"
           fit ${WORK_DIR}/word_after_header.txt --header)
expect_table_refused(bad_separator "1\n" "invalid SEP '\\|': expected ',', ';', tab, whitespace or auto" --separator |)

# fit --by-row and --by-column: each sample's line against `fit` on that
# sample alone.  n, the individuals, p, 1 - p (where fit prints it), alpha
# and its interval must be the same text (the shortest digits of the same
# double); the two errors and the p-value agree to the digits fit prints.
function(fit_alone file out_var)
  execute_process(COMMAND ${TOOL} fit ${file} --skip-zeros ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "fit ${file}: status ${rc}: ${err}")
  endif()
  string(REGEX MATCH "^n = ([0-9]+) observations? \\(species\\), sum of values = ([0-9]+) " m "${out}")
  set(n "${CMAKE_MATCH_1}")
  set(s "${CMAKE_MATCH_2}")
  string(REGEX MATCH "\np = ([^ ]+) ± ([^,\n]+)(, 1 - p = ([^\n]+))?\n" m "${out}")
  set(p "${CMAKE_MATCH_1}")
  set(p_se "${CMAKE_MATCH_2}")
  set(q "${CMAKE_MATCH_4}")
  string(REGEX MATCH "\nFisher's alpha = ([^ ]+) ± ([^,]+), [0-9.]+% interval \\[([^,]+), ([^]]+)\\]\n" m "${out}")
  set(alpha "${CMAKE_MATCH_1}")
  set(alpha_se "${CMAKE_MATCH_2}")
  set(alpha_low "${CMAKE_MATCH_3}")
  set(alpha_high "${CMAKE_MATCH_4}")
  set(p_value nan)
  if(out MATCHES "chi-square p-value ([^\n]+)\n")
    set(p_value "${CMAKE_MATCH_1}")
  elseif(NOT out MATCHES "no chi-square test")
    message(SEND_ERROR "fit ${file}: neither a p-value nor no test:\n${out}")
  endif()
  set(${out_var} "${n}|${s}|${p}|${q}|${p_se}|${alpha}|${alpha_se}|${alpha_low}|${alpha_high}|${p_value}" PARENT_SCOPE)
endfunction()
function(printed format x out_var)
  execute_process(COMMAND printf "${format}" "${x}" OUTPUT_VARIABLE text)
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
# A table line (tab-separated) as fit_alone gives the same sample.
function(as_fit_prints line out_var)
  string(REPLACE "\t" ";" f "${line}")
  list(GET f 1 n)
  list(GET f 2 s)
  list(GET f 3 p)
  list(GET f 4 q)
  list(GET f 5 p_se)
  list(GET f 6 alpha)
  list(GET f 7 alpha_se)
  list(GET f 8 alpha_low)
  list(GET f 9 alpha_high)
  list(GET f 10 p_value)
  if(NOT p MATCHES "^0\\.99|^1$" OR p STREQUAL "0.99")
    set(q "")  # fit prints 1 - p above 0.99 only
  endif()
  printed("%.3g" "${p_se}" p_se)
  printed("%.3g" "${alpha_se}" alpha_se)
  if(NOT p_value STREQUAL "nan")
    printed("%.4g" "${p_value}" p_value)
  endif()
  set(${out_var} "${n}|${s}|${p}|${q}|${p_se}|${alpha}|${alpha_se}|${alpha_low}|${alpha_high}|${p_value}" PARENT_SCOPE)
endfunction()
# The table's lines, past its header line, checked one by one against the
# samples' files (a sample of no value above 0 has its nan line instead).
function(expect_table_as_alone name table_output names files)
  string(REGEX REPLACE "\n$" "" table_output "${table_output}")
  string(REPLACE "\n" ";" lines "${table_output}")
  list(GET lines 0 head)
  if(NOT head STREQUAL "sample\tn\tindividuals\tp\tone_minus_p\tp_se\talpha\talpha_se\talpha_low\talpha_high\tp_value")
    message(SEND_ERROR "${name}: header line '${head}'")
  endif()
  list(REMOVE_AT lines 0)
  list(LENGTH lines count)
  list(LENGTH files expected_count)
  if(NOT count EQUAL expected_count)
    message(SEND_ERROR "${name}: ${count} lines for ${expected_count} samples:\n${table_output}")
    return()
  endif()
  foreach(line file sample_name IN ZIP_LISTS lines files names)
    if(NOT line MATCHES "^${sample_name}\t")
      message(SEND_ERROR "${name}: line '${line}' is not of sample '${sample_name}'")
    endif()
    if(file STREQUAL "none")
      if(NOT line MATCHES "^[^\t]*\t0\t0(\tnan)+$")
        message(SEND_ERROR "${name}: the sample of no observations gave '${line}'")
      endif()
      continue()
    endif()
    fit_alone(${file} alone ${ARGN})
    as_fit_prints("${line}" table)
    if(NOT alone STREQUAL table)
      message(SEND_ERROR "${name}, sample ${sample_name}:\n  fit alone: ${alone}\n  the table: ${table}")
    endif()
  endforeach()
endfunction()

# The samples: a few values; none; one 17 (p's upper bound 1 - 2^-53); all
# ones (p = 0, alpha infinite); one huge value (p rounds to 1); and 2000
# draws at p = 0.9, with a chi-square test.
expect_run(sample_for_table 0 "" "^$" sample 0.9 --count 2000 --seed 3)
string(REGEX REPLACE "\n$" "" drawn "${last_output}")
string(REPLACE "\n" ";" drawn "${drawn}")
string(REPLACE ";" "," drawn_row "${drawn}")
set(rows "A,12,1,0,3" "B,0,0,0,0" "\"C, north\",17,0,0,0" "D,1,1,1,1" "F,1000000000000000000,1,1,0" "E,${drawn_row}")
set(names "A" "B" "C, north" "D" "F" "E")
set(files "")
foreach(row name IN ZIP_LISTS rows names)
  string(REGEX MATCH "^(\"[^\"]*\"|[^,]*),(.*)$" m "${row}")
  string(REPLACE "," "\n" values "${CMAKE_MATCH_2}")
  if(name STREQUAL "B")
    list(APPEND files none)
  else()
    string(REPLACE " " "_" file_name "${name}")
    string(REPLACE "," "" file_name "${file_name}")
    file(WRITE ${WORK_DIR}/alone_${file_name}.txt "${values}\n")
    list(APPEND files ${WORK_DIR}/alone_${file_name}.txt)
  endif()
endforeach()
# Under the header every row has its fields: the short rows end in zeros.
list(LENGTH drawn width)
set(table "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\"[^\"]*\"" "" unquoted "${row}")
  string(REGEX MATCHALL "," separators "${unquoted}")
  list(LENGTH separators values)
  math(EXPR padding "${width} - ${values}")
  string(REPEAT ",0" ${padding} zeros)
  string(APPEND table "${row}${zeros}\r\n")
endforeach()
set(species_titles "site")
foreach(i RANGE 1 ${width})
  string(APPEND species_titles ",s${i}")
endforeach()
file(WRITE ${WORK_DIR}/sites.csv "${species_titles}\r\n${table}")
expect_run(fit_by_row 0 "" "^qor-logarithmic: warning: line 3: sample 'B' holds no value above 0: its fit is nan\n$"
           fit --by-row --header ${WORK_DIR}/sites.csv)
expect_table_as_alone(fit_by_row "${last_output}" "${names}" "${files}")
expect_run(fit_by_row_level 0 "" "warning: line 3: sample 'B'" fit --by-row --header ${WORK_DIR}/sites.csv --level 0.99)
expect_table_as_alone(fit_by_row_level "${last_output}" "${names}" "${files}" --level 0.99)
# The same samples as the columns of a tab-separated table, species in the
# first column, zeros below the short ones.
set(lines "")
set(i 0)
foreach(e IN LISTS drawn)
  set(cells "")
  foreach(row IN ITEMS "12,1,0,3" "0,0,0,0" "17,0,0,0" "1,1,1,1" "1000000000000000000,1,1,0")
    string(REPLACE "," ";" row "${row}")
    set(cell 0)
    if(i LESS 4)
      list(GET row ${i} cell)
    endif()
    string(APPEND cells "\t${cell}")
  endforeach()
  string(APPEND lines "species ${i}${cells}\t${e}\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${WORK_DIR}/otu.tsv "taxon\tA\tB\tC, north\tD\tF\tE\n${lines}")
expect_run(fit_by_column 0 "" "^qor-logarithmic: warning: column 3: sample 'B' holds no value above 0: its fit is nan\n$"
           fit --by-column --header ${WORK_DIR}/otu.tsv)
expect_table_as_alone(fit_by_column "${last_output}" "${names}" "${files}")
# --strict: a sample of no value above 0 is an error; by column, before any
# line is printed.
expect_run(fit_by_row_strict 2 "^sample\t[^\n]*\nA\t3\t16\t[^\n]*\n$"
           "^qor-logarithmic: line 3: sample 'B' holds no value above 0 \\(--strict\\)\n$"
           fit --by-row --header --strict ${WORK_DIR}/sites.csv)
expect_rejected(fit_by_column_strict "column 3: sample 'B' holds no value above 0 \\(--strict\\)"
                fit --by-column --header --strict ${WORK_DIR}/otu.tsv)
# Names: from a first column that is not numeric, or with --names; else
# rows are numbered from 1 and columns by their field number.  A name is
# written with its tab as \t.
function(expect_table name text out_regex err_regex)
  file(WRITE ${WORK_DIR}/names_${name}.txt "${text}")
  expect_run(fit_${name} 0 "^sample\tn\tindividuals\tp\tone_minus_p\tp_se\talpha\talpha_se\talpha_low\talpha_high\tp_value\n${out_regex}"
             "${err_regex}" fit ${WORK_DIR}/names_${name}.txt ${ARGN})
endfunction()
expect_table(by_row_numbered "3 1 2\n5 0 1\n" "1\t3\t6\t[^\n]*\n2\t2\t6\t[^\n]*\n$" "^$" --by-row)
expect_table(by_row_forced_names "1001,3,1,2\n1002,5,0,1\n" "1001\t3\t6\t[^\n]*\n1002\t2\t6\t[^\n]*\n$" "^$"
             --by-row --names)
expect_table(by_row_tab_in_name "\"a\tb\",3,1\n\"c\\d\",2\n" "a\\\\tb\t2\t4\t[^\n]*\nc\\\\\\\\d\t1\t2\t[^\n]*\n$" "^$"
             --by-row)
expect_table(by_row_ragged "x 1 2 3\ny 4\nz\n" "x\t3\t6\t[^\n]*\ny\t1\t4\t[^\n]*\nz\t0\t0(\tnan)+\n$"
             "warning: line 3: sample 'z' holds no value above 0" --by-row)
expect_table(by_column_numbered "sp1 3 0\nsp2 1 2\n" "2\t2\t4\t[^\n]*\n3\t1\t2\t[^\n]*\n$" "^$" --by-column)
expect_table(by_column_values_only "3,0\n1,2\n" "1\t2\t4\t[^\n]*\n2\t1\t2\t[^\n]*\n$" "^$" --by-column)
# R's write.table leaves the names column's title out of the header.
expect_table(by_column_header_without_corner "S1 S2\nsp1 3 0\nsp2 1 2\n" "S1\t2\t4\t[^\n]*\nS2\t1\t2\t[^\n]*\n$" "^$"
             --by-column --header)
expect_table(by_column_header_with_corner "\"\",S1,S2\nsp1,3,0\nsp2,1,2\n" "S1\t2\t4\t[^\n]*\nS2\t1\t2\t[^\n]*\n$" "^$"
             --by-column --header)
# R's write.csv quotes the row names, numbers among them, and writes the
# abundances bare: a quoted first field names its row.
expect_table(by_row_write_csv "\"\",\"sp1\",\"sp2\",\"sp3\"\n\"1\",3,0,1\n\"2\",5,2,0\n"
             "1\t2\t4\t[^\n]*\n2\t2\t7\t[^\n]*\n$" "^$" --by-row --header)
expect_table(by_row_skip_zeros_accepted "a 0 2\n" "a\t1\t2\t[^\n]*\n$" "^$" --by-row --skip-zeros)
# Bad tables: the line and the token; by column nothing is printed, by row
# the lines of the rows before.
function(expect_table_rejected name text code out_regex message)
  file(WRITE ${WORK_DIR}/bad_${name}.txt "${text}")
  expect_run(fit_${name} ${code} "${out_regex}" "^qor-logarithmic: [^\n]*${message}[^\n]*\n$"
             fit ${WORK_DIR}/bad_${name}.txt ${ARGN})
endfunction()
expect_table_rejected(by_row_bad_cell "a,1,2\nb,3,x\n" 2 "^sample\t[^\n]*\na\t2\t3\t[^\n]*\n$"
                      "line 2, column 3, row 'b': 'x' is not an abundance \\(a whole number\\)" --by-row)
expect_table_rejected(by_row_negative "a 1 -2\n" 2 "^$" "line 1, column 3, row 'a': '-2' is not an abundance" --by-row)
expect_table_rejected(by_row_empty_cell "a,1,,2\n" 2 "^$"
                      "line 1, column 3, row 'a': the cell is empty, where an abundance \\(a whole number\\) belongs" --by-row)
expect_table_rejected(by_column_bad_cell "1,2\n3,x\n" 2 "^$" "line 2, column 2: 'x' is not an abundance" --by-column)
expect_table_rejected(by_column_short_line "sp1,1,2\nsp2,3\n" 2 "^$" "line 2: 2 fields, where line 1 has 3" --by-column)
expect_table_rejected(by_column_long_line "sp1,1,2\nsp2,3,4,5\n" 2 "^$" "line 2: 4 fields, where line 1 has 3" --by-column)
expect_table_rejected(by_column_header_width "\nS1,S2\nsp1,1,2,3\n" 2 "^$" "line 2: the header has 2 fields, where line 3 has 4"
                      --by-column --header)
expect_table_rejected(by_row_empty "\n\n" 2 "^$" "no samples: the input holds no line" --by-row)
expect_table_rejected(by_column_header_only "a,b\n" 2 "^$" "no samples: the input holds no line past its header"
                      --by-column --header)
expect_table_rejected(by_column_names_only "sp1\nsp2\n" 2 "^$" "line 1: no column of abundances: the line's one field is a name"
                      --by-column)
expect_table_rejected(by_column_names_hint "taxon,S1\nsp1,3\n" 2 "^$"
                      "line 1, column 2, row 'taxon': 'S1' is not an abundance \\(a whole number\\); to skip a first line of names \\(or a comment\\), use --header"
                      --by-column)
foreach(case "--by-row;--counts|--by-row reads every field of a table as an abundance: it takes no --counts"
             "--by-column;--column;2|--by-column reads every field of a table as an abundance: it takes no --column"
             "--by-row;--by-column|--by-row fits each line, --by-column each column: choose one"
             "--by-row;--alpha;0.01|--by-row prints each sample's chi-square p-value: it takes no --alpha"
             "--names|--names is for a table: use it with --by-row or --by-column"
             "--strict|--strict is for a table: use it with --by-row or --by-column")
  string(REPLACE "|" ";" parts "${case}")
  list(POP_BACK parts message)
  expect_rejected(fit_table_options "${message}" fit ${WORK_DIR}/sites.csv ${parts})
endforeach()

# Tables as pandas and R write them, from BCI's 50 plots (the file is R's
# write.csv(BCI), whose row names are quoted): every other form gives its
# lines, and plot 1 its 93 species and 448 individuals, never the row name
# as one more species.  pandas' to_csv() and R's write.csv(quote = FALSE)
# leave the corner above the row names empty, R's write.table leaves it
# out; pandas writes an integer column that held a NaN as 12.0, and with
# sep=";", decimal="," as 12,0.
expect_run(fit_bci_write_csv 0 "^sample\t[^\n]*\n1\t93\t448\t[^\t]*\t[^\t]*\t[^\t]*\t35\\.67[0-9]*\t" "^$"
           fit --by-row --header ${BCI_CSV})
set(bci_lines "${last_output}")
file(READ ${BCI_CSV} bci)
string(REPLACE "\"" "" bci_to_csv "${bci}")
string(REPLACE "," "\t" bci_to_csv_tab "${bci_to_csv}")
string(REGEX REPLACE "^\"\"," "" bci_write_table "${bci}")
string(REPLACE "," " " bci_write_table "${bci_write_table}")
string(REPLACE "\"" "" bci_write_table_bare "${bci_write_table}")
string(REGEX REPLACE ",([0-9]+)" ",\\1.0" bci_to_csv_floats "${bci_to_csv}")
string(FIND "${bci_to_csv}" "\n" header_end)
string(SUBSTRING "${bci_to_csv}" 0 ${header_end} bci_semicolon_header)
string(SUBSTRING "${bci_to_csv}" ${header_end} -1 bci_semicolon)
string(REPLACE "," "|" bci_semicolon_header "${bci_semicolon_header}")
string(REGEX REPLACE ",([0-9]+)" "|\\1,0" bci_semicolon "${bci_semicolon}")
string(REPLACE "|" ";" bci_semicolon "${bci_semicolon_header}${bci_semicolon}")
foreach(form to_csv to_csv_tab write_table write_table_bare to_csv_floats semicolon)
  file(WRITE ${WORK_DIR}/bci_${form}.txt "${bci_${form}}")
  expect_run(fit_bci_${form} 0 "" "^$" fit --by-row --header ${WORK_DIR}/bci_${form}.txt)
  if(NOT last_output STREQUAL bci_lines)
    message(SEND_ERROR "BCI as ${form} writes it: other lines than R's write.csv:\n${last_output}")
  endif()
endforeach()
# So by column, and by row without the header's help: a first column of
# numbers under an empty corner, or under a header one field short, holds
# names, never a sample or a species of its own.
expect_table(by_column_numbers_under_empty_corner ",S1,S2\n1,3,0\n2,1,2\n"
             "S1\t2\t4\t[^\n]*\nS2\t1\t2\t[^\n]*\n$" "^$" --by-column --header)
expect_table(by_column_numbers_under_short_header "S1 S2\n1 3 0\n2 1 2\n"
             "S1\t2\t4\t[^\n]*\nS2\t1\t2\t[^\n]*\n$" "^$" --by-column --header)
expect_table(by_row_numbers_under_empty_corner "\t\"s1\"\t\"s2\"\n7\t3\t1\n8\t5\t0\n"
             "7\t2\t4\t[^\n]*\n8\t1\t5\t[^\n]*\n$" "^$" --by-row --header)
# A column of values the header leaves untitled is refused, never fitted.
foreach(mode --by-row --by-column)
  expect_table_rejected(untitled_column${mode} "site,s1,,s3\nA,1,2,3\n" 2 "^$"
    "line 1: the header leaves column 3 untitled: a column of abundances needs a name \\(only the first column, of names, may have none\\)"
    ${mode} --header)
endforeach()
# Under a header every line has its width, by row as by column: the line
# and both counts are named.  (Without a header, by row, each line is a
# sample of its own length.)
foreach(mode --by-row --by-column)
  set(before "^$")
  if(mode STREQUAL "--by-row")
    set(before "^sample\t[^\n]*\n1\t4\t10\t[^\n]*\n$")
  endif()
  expect_table_rejected(short_row${mode} "a,b,c,d\n1,2,3,4\n5,6\n" 2 "${before}"
                        "line 3: 2 fields, where the header \\(line 1\\) and line 2 have 4" ${mode} --header)
  expect_table_rejected(long_row${mode} "a,b,c,d\n1,2,3,4\n1,2,3,4,5\n" 2 "${before}"
                        "line 3: 5 fields, where the header \\(line 1\\) and line 2 have 4" ${mode} --header)
  expect_table_rejected(short_first_row${mode} "a,b,c,d\n1,2\n1,2,3,4\n" 2 "^$"
                        "line 1: the header has 4 fields, where line 2 has 2" ${mode} --header)
  expect_table_rejected(long_first_row${mode} "a,b,c,d\n1,2,3,4,5,6\n" 2 "^$"
                        "line 1: the header has 4 fields, where line 2 has 6" ${mode} --header)
  string(REPLACE "\n1\t" "\nx\t" named_before "${before}")
  expect_table_rejected(row_short_of_names${mode} "a,b,c,d\nx,1,2,3,4\n1,2,3,4\n" 2 "${named_before}"
                        "line 3: 4 fields, where line 2 has 5" ${mode} --header)
endforeach()
# Names are decided once, on the first line of data: a word later in a
# column of numbers is an error naming its line and column, a quoted number
# there a value.  A first field quoted before bare numbers names its row (R's
# write.csv), and names it on every line; where every field is quoted
# (Python's csv.QUOTE_ALL) the fields are read by what they hold.
expect_table_rejected(by_row_word_after_numbers "1,2,3\nx,4,5\n" 2 "^sample\t[^\n]*\n1\t3\t6\t[^\n]*\n$"
  "line 2, column 1: 'x' is not an abundance \\(a whole number\\); column 1 holds abundances, as line 1's first field '1' is a number \\(--names takes the first column for names\\)"
  --by-row)
expect_table(by_row_quoted_number_after_numbers "1,2,3\n\"3\",4,5\n" "1\t3\t6\t[^\n]*\n2\t3\t12\t[^\n]*\n$" "^$" --by-row)
expect_table(by_row_names_quoted_then_bare "\"1\",3,0\n2,5,2\n" "1\t1\t3\t[^\n]*\n2\t2\t7\t[^\n]*\n$" "^$" --by-row)
expect_table(by_row_every_field_quoted "\"3\",\"4\"\n\"5\",\"6\"\n" "1\t2\t7\t[^\n]*\n2\t2\t11\t[^\n]*\n$" "^$" --by-row)
# Whole numbers as spreadsheets and pandas write them are the integers;
# a cell that is no whole number is named by its line, its column, the
# column's title and the row's name.
file(WRITE ${WORK_DIR}/whole_integers.txt "site,s1,s2,s3,s4,s5,s6\nA,12,3,10,0,0,18446744073709551615\n")
file(WRITE ${WORK_DIR}/whole_floats.txt "site,s1,s2,s3,s4,s5,s6\nA,12.0,3.,1e1,-0.0,0.0,1.8446744073709551615e19\n")
expect_run(fit_whole_integers 0 "^sample\t[^\n]*\nA\t4\t18446744073709551640\t" "^$" fit --by-row --header ${WORK_DIR}/whole_integers.txt)
set(integers "${last_output}")
expect_run(fit_whole_floats 0 "" "^$" fit --by-row --header ${WORK_DIR}/whole_floats.txt)
if(NOT last_output STREQUAL integers)
  message(SEND_ERROR "whole numbers written as floats fit otherwise:\n${integers}${last_output}")
endif()
foreach(case "12.5|'12\\.5' is not an abundance \\(a whole number\\)"
             "1.0000000000000001|'1\\.0000000000000001' is not an abundance \\(a whole number\\)"
             "-1|'-1' is not an abundance \\(a whole number\\)"
             "NA|'NA' is not an abundance \\(a whole number\\)"
             "nan|'nan' is not an abundance \\(a whole number\\)"
             "|the cell is empty, where an abundance \\(a whole number\\) belongs"
             "1e20|'1e20' is beyond 2\\^64 - 1 = 18446744073709551615")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 cell)
  list(GET parts 1 message)
  string(MAKE_C_IDENTIFIER "cell_${cell}" name)
  file(WRITE ${WORK_DIR}/${name}.txt ",s1,s2\nA,1,${cell}\n")
  expect_run(fit_${name} 2 "^$" "^qor-logarithmic: line 2, column 3 \\('s2'\\), row 'A': ${message}\n$"
             fit --by-row --header ${WORK_DIR}/${name}.txt)
endforeach()
# Under ';' a comma is a decimal mark: 1,5 is no whole number, and no other
# separator is suggested.
string(REPLACE "|" ";" cells "site|s1|s2\nA|1|1,5\n")
file(WRITE ${WORK_DIR}/cell_decimal_comma.txt "${cells}")
expect_run(fit_cell_decimal_comma 2 "^$"
           "^qor-logarithmic: line 2, column 3 \\('s2'\\), row 'A': '1,5' is not an abundance \\(a whole number\\)\n$"
           fit --by-row --header --separator semicolon ${WORK_DIR}/cell_decimal_comma.txt)
expect_table_rejected(by_column_cell_named "taxon,S1,S2\nPoa,1,x\n" 2 "^$"
                      "line 2, column 3 \\('S2'\\), row 'Poa': 'x' is not an abundance" --by-column --header)
# Every control byte of a name, 0x00 to 0x1f and 0x7f, is escaped in the
# output (tab, line feed, carriage return as \t, \n, \r) and in messages.
foreach(byte RANGE 0 32)
  if(byte EQUAL 32)
    set(byte 127)
  endif()
  math(EXPR o1 "${byte} / 64")
  math(EXPR o2 "(${byte} / 8) % 8")
  math(EXPR o3 "${byte} % 8")
  math(EXPR h1 "${byte} / 16")
  math(EXPR h2 "${byte} % 16")
  string(SUBSTRING "0123456789abcdef" ${h1} 1 h1)
  string(SUBSTRING "0123456789abcdef" ${h2} 1 h2)
  set(in_output "\\\\x${h1}${h2}")
  if(byte EQUAL 9)
    set(in_output "\\\\t")
  elseif(byte EQUAL 10)
    set(in_output "\\\\n")
  elseif(byte EQUAL 13)
    set(in_output "\\\\r")
  endif()
  expect_fit_of_bytes(fit_name_byte_${byte} 0
    "^sample\t[^\n]*\na${in_output}b\t0\t0(\tnan)+\n$"
    "^qor-logarithmic: warning: line 1: sample 'a\\\\x${h1}${h2}b' holds no value above 0: its fit is nan\n$"
    "\"a\\${o1}${o2}${o3}b\",0\\n" --by-row)
endforeach()

# fit --octaves and fit --classes.  BCI's abundances are its column sums,
# as fit --by-column gives them (the individuals of each species).
expect_run(bci_by_column 0 "" "^$" fit --by-column --header ${BCI_CSV})
string(REGEX MATCHALL "\n[^\t\n]+\t[0-9]+\t[0-9]+\t" bci_columns "${last_output}")
set(bci_abundances "")
foreach(entry IN LISTS bci_columns)
  string(REGEX REPLACE "^\n[^\t]+\t[0-9]+\t([0-9]+)\t$" "\\1" a "${entry}")
  string(APPEND bci_abundances "${a}\n")
endforeach()
file(WRITE ${WORK_DIR}/bci_abundances.txt "${bci_abundances}")
string(REGEX MATCHALL "\n" bci_species "${bci_abundances}")
list(LENGTH bci_species bci_species)
if(NOT bci_species EQUAL 225)
  message(SEND_ERROR "BCI by column: ${bci_species} species, expected 225")
endif()

# The octaves as vegan's as.preston counts them (tests/data), ties split
# (tiesplit 1) and not.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/data/preston_octaves_vegan.txt vegan_lines)
set(vegan_case "")
foreach(line IN LISTS vegan_lines)
  if(line MATCHES "^case bci ([01])")
    set(vegan_case "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^case ")
    set(vegan_case "")
  elseif(NOT vegan_case STREQUAL "" AND line MATCHES "^octaves (.*)$")
    string(REGEX REPLACE "\\.0( |$)" "\\1" counts "${CMAKE_MATCH_1}")
    string(STRIP "${counts}" counts)
    set(vegan_bci_${vegan_case} "${counts}")
  endif()
endforeach()

# Every number printed against the core's own fit of the octaves
# (tool_class_fit_reference), the same digits, so the same doubles.
function(expect_octaves_as_core name tiesplit level percent)
  expect_run(${name} 0 "" "^$" fit --octaves ${WORK_DIR}/bci_abundances.txt ${ARGN})
  set(out "${last_output}")
  execute_process(COMMAND ${CLASS_FIT_REFERENCE} ${WORK_DIR}/bci_abundances.txt ${tiesplit} ${level}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE reference)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "${name}: the reference fails: ${rc}")
    return()
  endif()
  string(REGEX MATCHALL "[^\n]+" reference "${reference}")
  set(observed "")
  foreach(line IN LISTS reference)
    if(line MATCHES "^octave_([0-9]+) ([^ ]+) ([^ ]+)$")
      string(APPEND expected_table "\n *${CMAKE_MATCH_1} +[0-9]+-?[0-9]* +${CMAKE_MATCH_2} +${CMAKE_MATCH_3}")
      list(APPEND observed "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
    elseif(line MATCHES "^([a-z_]+) (.+)$")
      string(REPLACE "+" "\\+" v "${CMAKE_MATCH_2}")
      set(${CMAKE_MATCH_1} "${v}")
    endif()
  endforeach()
  string(JOIN " " observed ${observed})
  if(NOT observed STREQUAL "${vegan_bci_${tiesplit}}")
    message(SEND_ERROR "${name}: octaves ${observed}, vegan's as.preston ${vegan_bci_${tiesplit}}")
  endif()
  set(ties "ties split")
  if(tiesplit EQUAL 0)
    set(ties "ties not split")
  endif()
  string(REPLACE "." "\\." P "${p}|${standard_error}|${one_minus_p}|${p_lower}|${p_upper}|${one_minus_p_lower}|${one_minus_p_upper}")
  string(REPLACE "|" ";" P "${P}")
  list(GET P 0 p)
  string(REPLACE "." "\\." alpha "${alpha}")
  string(REPLACE "." "\\." alpha_standard_error "${alpha_standard_error}")
  string(REPLACE "." "\\." alpha_lower "${alpha_lower}")
  string(REPLACE "." "\\." alpha_upper "${alpha_upper}")
  string(REPLACE "." "\\." log_likelihood "${log_likelihood}")
  string(REPLACE "." "\\." chi_square "${chi_square}")
  string(REPLACE "." "\\." p_value "${p_value}")
  string(REPLACE "." "\\." elsewhere "${elsewhere}")
  string(REPLACE "." "\\." expected_table "${expected_table}")
  list(GET P 1 se)
  list(GET P 2 q)
  list(GET P 3 pl)
  list(GET P 4 pu)
  list(GET P 5 ql)
  list(GET P 6 qu)
  set(regex "^n = 225 species in 12 octaves \\(Preston's octaves of 225 abundances, ${ties}\\)\n"
            "p = ${p} ± ${se}, 1 - p = ${q}\n"
            "${percent}% likelihood-ratio interval: p in \\[${pl}, ${pu}\\], 1 - p in \\[${ql}, ${qu}\\]\n"
            "Fisher's alpha = ${alpha} ± ${alpha_standard_error}, ${percent}% interval \\[${alpha_lower}, ${alpha_upper}\\]\n"
            "log-likelihood ${log_likelihood}\n\n"
            "octave  abundances  observed  expected${expected_table}\n +>=2049 +0 +${elsewhere}\n"
            ".*\nchi-square ${chi_square} on ${degrees_of_freedom} degrees of freedom [^\n]*\n"
            "[a-z ]*consistent with P.k. at level 0\\.05: chi-square p-value ${p_value}\n$")
  string(JOIN "" regex ${regex})
  if(NOT out MATCHES "${regex}")
    message(SEND_ERROR "${name}: the output is not the core's fit:\n${out}\nexpected\n${regex}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()
expect_octaves_as_core(fit_octaves_bci 1 0.95 95)
set(bci_octaves "${last_output}")
# Fisher's alpha of BCI's octaves with ties split.
if(NOT bci_octaves MATCHES "\nFisher's alpha = 35\\.26[0-9]* ±")
  message(SEND_ERROR "BCI's octaves: alpha is not about 35.26:\n${bci_octaves}")
endif()
expect_octaves_as_core(fit_octaves_bci_whole 0 0.95 95 --no-tiesplit)
expect_octaves_as_core(fit_octaves_bci_level 1 0.99 99 --level 0.99)

# The octaves as classes: their table as "edge count" lines, the last
# closed at 2048, fitted with --classes --tiesplit, gives the same bits.
string(REGEX MATCHALL "\n +[0-9]+ +[0-9]+(-[0-9]+)? +[0-9.]+ " octave_rows "${bci_octaves}")
set(classes "")
foreach(row IN LISTS octave_rows)
  string(REGEX REPLACE "^\n +[0-9]+ +([0-9]+)(-[0-9]+)? +([0-9.]+) $" "\\1 \\3" row "${row}")
  string(APPEND classes "${row}\n")
endforeach()
string(APPEND classes "2049\n")
file(WRITE ${WORK_DIR}/bci_classes.txt "${classes}")
expect_run(fit_classes_bci 0 "^n = 225 species in 12 classes \\(the last closed at 2048, ties split\\)\n" "^$"
           fit --classes --tiesplit ${WORK_DIR}/bci_classes.txt)
function(class_fit_numbers text octaves out_var)
  string(FIND "${text}" "\n" first_end)  # past n and what the classes are
  string(SUBSTRING "${text}" ${first_end} -1 text)
  if(octaves)  # the octave column, 6 wide and 2 spaces
    string(REGEX REPLACE "\n(octave|  [ 0-9][ 0-9][ 0-9][ 0-9])  " "\n" text "${text}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
class_fit_numbers("${bci_octaves}" TRUE from_octaves)
class_fit_numbers("${last_output}" FALSE from_classes)
if(NOT from_octaves MATCHES "^\np = 0\\.998[^\n]*\n.*\nabundances  observed  expected\n +1  9\\.5 .*\n +>=2049  0 "
   OR NOT from_octaves STREQUAL from_classes)
  message(SEND_ERROR "the octaves and the same classes fit otherwise:\n${from_octaves}\n${from_classes}")
endif()

# fit --classes: bad input, one line naming the line, status 2; input
# without a fit says why.  name | input | message.
foreach(entry
    "not_a_number|1 20\\nx 3\\n|line 2: 'x' is not an edge \\(a whole number from 1\\)"
    "edge_zero|0 3\\n|line 1: '0' is not an edge"
    "edges_equal|2 1\\n2 3\\n|line 2: edge 2 is not above the edge before it, 2 \\(line 1\\)"
    "edges_decreasing|1 2\\n5 1\\n3 1\\n|line 3: edge 3 is not above the edge before it, 5 \\(line 2\\)"
    "negative_count|1 20\\n3 -1\\n|line 2: '-1' is not a count of species \\(a number >= 0\\)"
    "word_count|1 20\\n3 abc\\n|line 2: 'abc' is not a count of species"
    "nan_count|1 20\\n3 nan\\n|line 2: 'nan' is not a count of species"
    "third_field|1 2 3\\n|line 1: expected \"edge count\", found a third field '3'"
    "edge_alone_inside|1 2\\n5\\n9 3\\n|line 2: an edge alone closes the last class, yet line 3 follows it"
    "open_end_as_edge|1 2\\n18446744073709551615 1\\n|line 2: edge 18446744073709551615 = 2\\^64 - 1 is the open end"
    "empty||no classes: the input holds no \"edge count\" line"
    "edge_only|5\\n|no classes: line 1 gives only an edge"
    "no_species|1 0\\n2 0\\n|no fit: no class holds species"
    "one_open_class|1 5\\n|no fit: a single class of every abundance from 1 fits every p alike"
    "rising_to_one|1 0\\n1000 5\\n|no fit: the likelihood rises all the way to p = 1")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 bytes)
  list(GET parts 2 message)
  expect_fit_of_bytes(fit_classes_${name} 2 "^$" "^qor-logarithmic: ${message}[^\n]*\n$" "${bytes}" --classes)
endforeach()
# Fractional counts, a closed last class and --level as fit takes them.
expect_fit_of_bytes(fit_classes_closed 0
  "^n = 60\\.5 species in 5 classes \\(the last closed at 99\\)\n.*\n99% likelihood-ratio interval: [^\n]*\n.*\n +9-99  14 [^\n]*\n +>=100  0 [^\n]*\n\n"
  "^$" "1 20\\n2 9.5\\n3 11\\n5 6\\n9 14\\n100\\n" --classes --level 0.99)
expect_fit_of_bytes(fit_classes_all_ones 0 "^n = 4 species in 2 classes [^\n]*\np = 0 ± 0\n.*Fisher's alpha = inf ± inf"
  "^$" "1 4\\n2 0\\n" --classes)
# Options that belong to other reads.
foreach(entry
    "--classes;--counts|--classes reads lines of \"edge count\": it takes no --counts"
    "--classes;--octaves|--classes reads lines of \"edge count\": it takes no --octaves"
    "--classes;--no-tiesplit|it takes no --no-tiesplit \\(its classes are whole unless --tiesplit\\)"
    "--tiesplit|--tiesplit splits the boundaries of --classes"
    "--no-tiesplit|--no-tiesplit is for --octaves"
    "--octaves;--by-row|--octaves fits one sample: it takes no --by-row")
  string(REPLACE "|" ";" parts "${entry}")
  list(POP_BACK parts message)
  expect_rejected(fit_classes_options "${message}" fit ${WORK_DIR}/bci_classes.txt ${parts})
endforeach()
expect_run(help_classes 0 "\n +--octaves fits the Preston octaves[^\n]*\n.*--no-tiesplit\\.\n +--classes reads lines of \"edge count\".*--tiesplit\n"
           "^$" --help)
