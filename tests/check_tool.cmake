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

expect_run(check_too_few 0 "1 draw, seed 1\n.*>=1 .*no chi-square test: too few draws" "^$" check 0.5 --count 1 --seed 1)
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
expect_run(fit 0 "^n 100000, mean 21\\.5[0-9]*\np = 0\\.99[0-9]* ± [0-9.e-]+, 95% interval \\[0\\.98[0-9]*, 0\\.990[0-9]*\\]\nFisher's alpha = [0-9.]+ ± [0-9.]+\nlog-likelihood -[0-9.]+\n\n.*# observed, \\| expected\n.*chi-square [0-9.]+ on 28 degrees of freedom\nconsistent with P\\(k\\)"
           "^$" fit ${WORK_DIR}/sample.txt)
file(WRITE ${WORK_DIR}/counts.txt "1 50\n2 20\n\n3 10\n10 3\n")
expect_run(fit_counts 0 "^n 83, mean 1\\.80722891566265" "^$" fit --counts ${WORK_DIR}/counts.txt)
file(WRITE ${WORK_DIR}/ones.txt "1 1 1\n1\n")
expect_run(fit_all_ones 0 "^n 4, mean 1\np = 0 ± 0.*no chi-square test: the fitted p is 0" "^$" fit ${WORK_DIR}/ones.txt)
expect_rejected(fit_missing_file "cannot open '${WORK_DIR}/absent.txt'" fit ${WORK_DIR}/absent.txt)
foreach(case "zero;1 2\n0\n;line 2: '0' is not a positive"
             "negative;1\n2 -3\n;line 2: '-3' is not a positive"
             "fraction;2.5;line 1: '2.5' is not a positive"
             "word;1\n\n\nx;line 4: 'x' is not a positive"
             "beyond_2_64;18446744073709551616;line 1: '18446744073709551616' is not a positive"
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
             "no_counts;1 0\n;no observations")
  list(GET case 0 name)
  list(GET case 1 text)
  list(GET case 2 message)
  file(WRITE ${WORK_DIR}/counts_${name}.txt "${text}")
  expect_rejected(fit_counts_${name} "${message}" fit --counts ${WORK_DIR}/counts_${name}.txt)
endforeach()
# Standard input, as in the README's round trip.
execute_process(COMMAND ${TOOL} fit INPUT_FILE ${WORK_DIR}/sample.txt RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^n 100000, mean 21\\.5")
  message(SEND_ERROR "fit from standard input: status ${rc}\n${out}")
endif()
foreach(args "cdf;0.5" "quantile;0.5;0.5" "stats;0.5" "fit;${WORK_DIR}/sample.txt")
  execute_process(COMMAND ${TOOL} ${args} OUTPUT_FILE /dev/full RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "^qor-logarithmic: cannot write to standard output: No space left on device\n$")
    message(SEND_ERROR "${args} > /dev/full: status ${rc}, stderr '${err}'")
  endif()
endforeach()
