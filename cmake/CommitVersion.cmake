# The program's version, MAJOR.MINOR.build.revision, from the time of the commit being built: build
# is the day number since 2000-01-01 and revision half the seconds since that day's midnight (UTC).
# One commit gives one string, however often it is configured. SOURCE_DATE_EPOCH wins when set, as in
# Debian's reproducible builds; a tree that is not the top of a git work tree gets a fixed time.
#
# As a script it prints the version of a source tree:
#   cmake -DSOURCE_DIR=<tree> [-DMAJOR=1 -DMINOR=0] -P cmake/CommitVersion.cmake

set(RODEDU_EPOCH_2000 946684800)

# The seconds since 1970 that the version is made of, for the tree at source_dir.
function(rodedu_source_epoch out source_dir)
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is no number of seconds: $ENV{SOURCE_DATE_EPOCH}")
    endif()
    set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  set(epoch ${RODEDU_EPOCH_2000})
  find_program(RODEDU_GIT git)
  if(RODEDU_GIT)
    # Only the tree's own repository counts: an unpacked source inside another work tree has none.
    execute_process(COMMAND ${RODEDU_GIT} -C ${source_dir} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    file(REAL_PATH "${source_dir}" source_real)
    if(rc EQUAL 0 AND NOT top STREQUAL "")
      file(REAL_PATH "${top}" top_real)
    endif()
    if(rc EQUAL 0 AND top_real STREQUAL source_real)
      execute_process(COMMAND ${RODEDU_GIT} -C ${source_dir} log -1 --format=%ct
                      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
      if(rc EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(epoch ${commit_time})
      endif()
    endif()
  endif()
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

function(rodedu_version_of_epoch out major minor epoch)
  if(epoch LESS RODEDU_EPOCH_2000)
    set(epoch ${RODEDU_EPOCH_2000})
  endif()
  math(EXPR days "(${epoch} - ${RODEDU_EPOCH_2000}) / 86400")
  math(EXPR revision "((${epoch} - ${RODEDU_EPOCH_2000}) % 86400) / 2")
  set(${out} "${major}.${minor}.${days}.${revision}" PARENT_SCOPE)
endfunction()

# The files git rewrites when the checked-out commit changes, so a build after a commit, checkout or
# merge configures again and takes the new version.
function(rodedu_commit_files out source_dir)
  set(files)
  if(RODEDU_GIT)
    execute_process(COMMAND ${RODEDU_GIT} -C ${source_dir} symbolic-ref -q HEAD
                    OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    foreach(name HEAD logs/HEAD ${branch})
      execute_process(COMMAND ${RODEDU_GIT} -C ${source_dir} rev-parse --path-format=absolute --git-path ${name}
                      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
      if(rc EQUAL 0 AND EXISTS "${path}")
        list(APPEND files "${path}")
      endif()
    endforeach()
  endif()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> [-DMAJOR=1 -DMINOR=0] -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  if(NOT DEFINED MAJOR)
    set(MAJOR 1)
  endif()
  if(NOT DEFINED MINOR)
    set(MINOR 0)
  endif()
  rodedu_source_epoch(_epoch "${SOURCE_DIR}")
  rodedu_version_of_epoch(_version ${MAJOR} ${MINOR} ${_epoch})
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_version}")
endif()
