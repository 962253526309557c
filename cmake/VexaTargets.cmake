# Small helpers that keep each folder's build file to a line or two.

set(VEXA_WARNINGS -Wall -Wextra)

# The heavy headers that nearly every source file parses again (the logger's {fmt}, the JSON
# reader): each library parses them once, into a precompiled header. The test executables have
# none: on top of their batches, one with GoogleTest and gmock made their build about half again
# as costly (each executable makes its own, and loading it costs what parsing a batch saves).
option(VEXA_PCH "Precompile the common standard and third-party headers" ON)
set(VEXA_PCH_HEADERS <algorithm> <cmath> <cstdint> <cstdlib> <filesystem> <functional> <map> <memory>
  <string> <vector> <fmt/format.h> <nlohmann/json.hpp>)
function(vexa_precompile target)
  if(VEXA_PCH)
    target_precompile_headers(${target} PRIVATE ${VEXA_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# Each library compiles its sources in batches of eight, one translation unit a batch: the
# headers' templates (the standard library's, {fmt}'s, the JSON reader's) are then instantiated
# and optimised once a batch instead of once a file, which takes the libraries' compile time to
# about half. Names in a source's anonymous namespace are therefore shared with the other sources
# of its batch: a helper two sources need lives in a header of theirs.
option(VEXA_UNITY "Compile the libraries' and the tests' sources in batches" ON)
set(VEXA_UNITY_BATCH 8)
# A test file's own code compiles fast without optimisation: most of its time is the parsing of
# GoogleTest, gmock and the other headers, which a batch does once for all of its files. Batches
# of sixteen cost about a third less than batches of eight and no more than a whole folder at
# once, whose largest folders would then be the build's longest steps.
set(VEXA_TEST_UNITY_BATCH 16)

function(vexa_batches target size)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${VEXA_UNITY} UNITY_BUILD_BATCH_SIZE ${size})
endfunction()

# A static library made of every .cpp in the folder that calls it (GLOBS names other patterns).
# A folder without sources yet still gives a library, so the graph is whole from the start.
function(vexa_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;GLOBS" ${ARGN})
  if(NOT ARG_GLOBS)
    set(ARG_GLOBS *.cpp)
  endif()
  list(TRANSFORM ARG_GLOBS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_GLOBS})
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "// no sources yet\n")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${VEXA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vexa_batches(${name} ${VEXA_UNITY_BATCH})
  vexa_precompile(${name})
endfunction()

# A test file's own code is mostly GoogleTest's expanded checks, which the optimiser and full
# debug information made several times slower to compile than to run: test files are compiled
# without optimisation and with line tables only. The code under test keeps the build's flags.
set(VEXA_TEST_CODE_FLAGS -O0 -g1)

# One test executable for every *_test.cpp in a test folder; each test runs in its own process,
# so switches read once per run can differ between tests. GL marks folders whose tests make GL
# contexts: the drivers keep allocations to the end, so leak detection is off there. Each test's
# limit is 180 s. COST is about how many seconds a test of the folder runs in the sanitizer build
# (1 unless told): a suite without a record of earlier runs (a fresh clone) starts the costliest
# first, so that the whole-game runs, declared last, do not start last and end the suite alone.
function(vexa_test_dir name)
  cmake_parse_arguments(ARG "GL" "COST" "DEPS;ENV" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 1)
  endif()
  if(ARG_GL)
    list(APPEND ARG_ENV "ASAN_OPTIONS=detect_leaks=0")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vexa_batches(${name} ${VEXA_TEST_UNITY_BATCH})
  target_compile_options(${name} PRIVATE ${VEXA_WARNINGS} ${VEXA_TEST_CODE_FLAGS})
  target_link_libraries(${name} PRIVATE vexa_test_support ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} content_pack)
  # The discovered tests' properties come in name/value pairs: the variables pass through two
  # rounds of list splitting, so their separators are escaped for both to stay one value.
  set(test_env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=2;VEXA_TEST_PACK=${VEXA_PACK_DATA_DIR};VEXA_TEST_BIN=${CMAKE_BINARY_DIR};${ARG_ENV}")
  string(REPLACE ";" "\\\\\\\\\\\\\\\\;" test_env "${test_env}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 180 COST ${ARG_COST}
    ENVIRONMENT "${test_env}")
endfunction()

# One benchmark executable per area, built by the "bench" target only. Its sources end with
# VEXA_BENCH_MAIN() (bench/report.h) so the headline figures follow the table.
function(vexa_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/bench/report.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vexa_base benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE VEXA_PACK_DIR="${VEXA_PACK_DATA_DIR}")
  add_dependencies(bench ${name})
endfunction()
