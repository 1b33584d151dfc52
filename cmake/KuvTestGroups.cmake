# Run after a test program links: lists its GoogleTest cases and writes a CTest
# file with one test per group of cases, each group a run of the program over
# at most GROUP_SIZE consecutive cases of one suite.
#
# A sanitized process costs a fifth of a CPU-second to start and leak-check
# at exit; one process per case spent a third of the test run's time there.
#
# cmake -D EXECUTABLE=... -D WORKING_DIR=... -D CTEST_FILE=... -D TARGET=...
#       -D GROUP_SIZE=n -D CASE_COST=n -D ENVIRONMENT=... -P KuvTestGroups.cmake
#
# CASE_COST: a case's cost relative to other programs' (CTest's COST).

# Listing runs no test: the sanitizer's leak check at exit would only cost
# time (up to a CPU-second for a program that links the host).
if(DEFINED ENV{ASAN_OPTIONS} AND NOT "$ENV{ASAN_OPTIONS}" STREQUAL "")
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
else()
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
endif()
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}" TIMEOUT 60
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

set(script "")
set(suite "")
set(cases "")
set(part 0)

# Writes the cases gathered for the current suite as one test.
macro(kuv_flush_group)
  if(cases)
    list(JOIN cases ":" filter)
    list(LENGTH cases group_cases)
    math(EXPR cost "${group_cases} * ${CASE_COST}")
    if(part EQUAL 0)
      set(name "${TARGET}:${suite}")
    else()
      set(name "${TARGET}:${suite}#${part}")
    endif()
    string(APPEND script
      "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
      " ENVIRONMENT [==[${ENVIRONMENT}]==] LABELS [==[${TARGET}]==] COST ${cost})\n")
    math(EXPR part "${part} + 1")
    set(cases "")
  endif()
endmacro()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^Running main\\(\\)")
    continue()
  endif()
  if(line MATCHES "^  ")
    # A case: "  Name" or "  Name/3  # GetParam() = ...".
    string(REGEX REPLACE "^ +([^ ]+).*$" "\\1" case "${line}")
    if(skip_suite OR case MATCHES "^DISABLED_")
      continue()
    endif()
    list(LENGTH cases count)
    if(count EQUAL GROUP_SIZE)
      kuv_flush_group()
    endif()
    list(APPEND cases "${suite}.${case}")
  else()
    # A suite: "Suite." or "Prefix/Suite/0.  # TypeParam = ...".
    kuv_flush_group()
    string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
    set(part 0)
    string(REGEX MATCH "^DISABLED_" skip_suite "${suite}")
  endif()
endforeach()
kuv_flush_group()
file(WRITE "${CTEST_FILE}" "${script}")
