# Included from the top level when the fuzzers are built: the instrumentation they need
# (fuzzer-no-link with ASan and UBSan) is added there to every target of the build.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TOLLVANE_BUILD_FUZZERS needs clang: configure with CXX=clang++ or the sanitize preset")
endif()
