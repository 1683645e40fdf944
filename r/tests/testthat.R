library(testthat)
library(qor)

test_check("qor")
