# GMP is the yardstick of the decimal-string benchmark and nothing else links it.
if(TARGET bench_numbers)
    find_path(WW_GMP_INCLUDE_DIR gmp.h REQUIRED)
    find_library(WW_GMP_LIBRARY gmp REQUIRED)
    target_include_directories(bench_numbers SYSTEM PRIVATE ${WW_GMP_INCLUDE_DIR})
    target_link_libraries(bench_numbers PRIVATE ${WW_GMP_LIBRARY})
endif()
