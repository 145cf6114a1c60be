# cmake -DSOURCE_DIR=<tree> -DPROGRAM=<rodedu> -DCPACK_CONFIG=<CPackConfig.cmake> -P version_test.cmake
# The version is made from the commit's time alone, and the program and its package carry the same one.
include(${SOURCE_DIR}/cmake/CommitVersion.cmake)
set(failures 0)
macro(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}: got '${actual}', expected '${expected}'")
    math(EXPR failures "${failures} + 1")
  endif()
endmacro()

# Day number since 2000-01-01 and half the seconds since that day's midnight, UTC.
foreach(row "946684800 1.0.0.0" "946684801 1.0.0.0" "946771199 1.0.0.43199" "946771200 1.0.1.0"
            "1797833507 1.0.9851.11153" "100 1.0.0.0")
  separate_arguments(row)
  list(GET row 0 epoch)
  list(GET row 1 expected)
  rodedu_version_of_epoch(version 1 0 ${epoch})
  expect("version of ${epoch}" "${version}" "${expected}")
endforeach()

set(ENV{SOURCE_DATE_EPOCH} 1797833507)
rodedu_source_epoch(epoch ${SOURCE_DIR})
expect("SOURCE_DATE_EPOCH over the commit" "${epoch}" 1797833507)
unset(ENV{SOURCE_DATE_EPOCH})

# Two configures of one commit: both take the commit's time, not the clock's.
find_program(GIT git)
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel OUTPUT_VARIABLE top
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct OUTPUT_VARIABLE commit_time
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
file(REAL_PATH "${SOURCE_DIR}" source_real)
if(rc EQUAL 0 AND NOT top STREQUAL "")
  file(REAL_PATH "${top}" top)
endif()
if(rc EQUAL 0 AND top STREQUAL source_real)
  rodedu_source_epoch(first ${SOURCE_DIR})
  rodedu_source_epoch(second ${SOURCE_DIR})
  expect("first configure" "${first}" "${commit_time}")
  expect("second configure" "${second}" "${commit_time}")
endif()
# A folder inside the work tree is not a tree of its own: the fixed time, not the repository's.
rodedu_source_epoch(epoch ${SOURCE_DIR}/src)
expect("a folder below the work tree" "${epoch}" 946684800)

# The package is the program's version.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY QT_QPA_PLATFORM=offscreen ${PROGRAM} --version
                OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
expect("rodedu --version exit code" "${rc}" 0)
include(${CPACK_CONFIG})
expect("CPACK_PACKAGE_VERSION" "rodedu ${CPACK_PACKAGE_VERSION}" "${printed}")
expect("CPACK_DEBIAN_PACKAGE_VERSION" "rodedu ${CPACK_DEBIAN_PACKAGE_VERSION}" "${printed}")

if(failures)
  message(FATAL_ERROR "${failures} version check(s) failed")
endif()
