# The About box shows 1.0.build.revision: build is the day number since 2000-01-01 and
# revision half the seconds since midnight (UTC), stamped when the build is configured.
string(TIMESTAMP _now_epoch "%s" UTC)
math(EXPR _days "(${_now_epoch} - 946684800) / 86400")
math(EXPR _rev "((${_now_epoch} - 946684800) % 86400) / 2")
set(RODEDU_VERSION_STRING "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${_days}.${_rev}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${CMAKE_BINARY_DIR}/generated/RodeduVersion.h @ONLY)
add_library(rodedu_version INTERFACE)
target_include_directories(rodedu_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
