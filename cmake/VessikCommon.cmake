# Shared build rules of every target.

# The translated game code needs the console's floating-point behaviour: no reassociation,
# no fused multiply-add, and rounding modes that the code switches at run time.
set(VESSIK_FP_FLAGS -fno-fast-math -ffp-contract=off -frounding-math -fexceptions)
# Game memory is reached through word, halfword and byte views of one block.
set(VESSIK_ALIASING_FLAGS -fno-strict-aliasing)
set(VESSIK_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(vessik_target_defaults target)
  target_compile_options(${target} PRIVATE ${VESSIK_FP_FLAGS} ${VESSIK_ALIASING_FLAGS} ${VESSIK_WARNINGS})
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# vessik_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A subsystem library: headers under include/, sources under src/.
function(vessik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  vessik_target_defaults(${name})
endfunction()

# vessik_test_runs(name [PREFIX prefix])
# The ctest entries of a GoogleTest executable, both headless: each of its tests on its own
# (listed when ctest runs), and the whole executable once more in one process as it runs by hand
# (GoogleTest's own death-test style), named "<name>.whole" and labelled "whole", so that a test
# that depends on what another left behind (environment, globals, files, registered names)
# fails there. `ctest -LE whole` leaves those out while iterating.
set(VESSIK_TEST_HEADLESS "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
function(vessik_test_runs name)
  cmake_parse_arguments(ARG "" "PREFIX" "" ${ARGN})
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${VESSIK_TEST_HEADLESS};GTEST_DEATH_TEST_STYLE=threadsafe" TIMEOUT 300)
  add_test(NAME ${name}.whole COMMAND ${name})
  set_tests_properties(${name}.whole PROPERTIES ENVIRONMENT "${VESSIK_TEST_HEADLESS}" LABELS whole TIMEOUT 600)
endfunction()

# vessik_test(name SOURCES ... DEPS ...)
# One GoogleTest executable with its ctest entries (vessik_test_runs). Its sources compile in
# batches of eight, one translation unit each; a source that reuses a file-local name another
# source of the program also defines is marked SKIP_UNITY_BUILD_INCLUSION in its folder.
function(vessik_test name)
  if(NOT VESSIK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  vessik_target_defaults(${name})
  # Most of a small test file's compile time is parsing GoogleTest and the standard headers.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # The code under test keeps its library's optimisation; the tests' own sources, mostly
  # assertion macros and fixtures, compile about a quarter faster without full optimisation.
  if(CMAKE_BUILD_TYPE MATCHES "^Rel")
    target_compile_options(${name} PRIVATE -O1)
  endif()
  vessik_test_runs(${name})
endfunction()

# vessik_test_helper(test_target helper SOURCES ... DEPS ... DEFINE MACRO)
# A program a test runs as a child process (to kill it mid-write, say); the test finds it
# through the compile definition MACRO.
function(vessik_test_helper test_target helper)
  cmake_parse_arguments(ARG "" "DEFINE" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET ${test_target})
    return()
  endif()
  add_executable(${helper} ${ARG_SOURCES})
  target_link_libraries(${helper} PRIVATE ${ARG_DEPS})
  vessik_target_defaults(${helper})
  add_dependencies(${test_target} ${helper})
  target_compile_definitions(${test_target} PRIVATE ${ARG_DEFINE}="$<TARGET_FILE:${helper}>")
endfunction()

# vessik_fuzzer(name SOURCES ... [DEPS ...] [INCLUDES ...] ARGS ...)
# A libFuzzer target (clang, VESSIK_BUILD_FUZZERS only) with address and undefined-behaviour
# checks; ctest runs it briefly with ARGS.
function(vessik_fuzzer name)
  if(NOT VESSIK_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;INCLUDES;ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  vessik_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
endfunction()
