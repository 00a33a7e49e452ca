# Fails when a source file of the program, its tests or its benchmarks is not laid out as .clang-format
# says, naming each such file. Layouts differ between clang-format releases, so the check asks for the one
# Debian 12 ships (`make deps` installs it).
# ctest runs it as `cmake -DSOURCE_ROOT=<the project> -DCLANG_FORMAT=<the program> -P Formatting.cmake`.
cmake_minimum_required(VERSION 3.25)

if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
  message(FATAL_ERROR "clang-format 14 was not found when the build was configured; `make deps` installs it")
endif()
execute_process(COMMAND "${CLANG_FORMAT}" --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "version 14\\.")
  message(FATAL_ERROR "the layout is checked with clang-format 14; ${CLANG_FORMAT} is: ${version}")
endif()

set(sources)
foreach(folder src tests bench)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_ROOT} ${SOURCE_ROOT}/${folder}/*.h ${SOURCE_ROOT}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()
# The check's own fixture is laid out wrongly on purpose.
list(FILTER sources EXCLUDE REGEX "^tests/fixtures/formatting/")
if(NOT sources)
  message(FATAL_ERROR "no sources under ${SOURCE_ROOT}")
endif()
list(SORT sources)

# One run over every file; clang-format names each file it would change in its complaints.
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror --style=file ${sources}
  WORKING_DIRECTORY ${SOURCE_ROOT} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE complaints)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n:]+:[0-9]+:[0-9]+: (warning|error)" places "${complaints}")
  set(unformatted)
  foreach(place IN LISTS places)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: (warning|error)$" "" file "${place}")
    list(APPEND unformatted ${file})
  endforeach()
  list(REMOVE_DUPLICATES unformatted)
  if(NOT unformatted)
    message(FATAL_ERROR "clang-format failed:\n${complaints}")
  endif()
  list(LENGTH unformatted count)
  list(JOIN unformatted "\n  " listed)
  message(FATAL_ERROR "${count} file(s) not laid out as .clang-format says (`clang-format -i FILE` lays one out):\n  ${listed}")
endif()
