# The About box, --version, *IDN? and the package all show RODEDU_VERSION_STRING, made from the
# commit's time (see CommitVersion.cmake), so two builds of one commit agree.
include(${CMAKE_CURRENT_LIST_DIR}/CommitVersion.cmake)
rodedu_source_epoch(RODEDU_SOURCE_EPOCH ${CMAKE_SOURCE_DIR})
rodedu_version_of_epoch(RODEDU_VERSION_STRING ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${RODEDU_SOURCE_EPOCH})
rodedu_commit_files(_commit_files ${CMAKE_SOURCE_DIR})
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_commit_files})
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${CMAKE_BINARY_DIR}/generated/RodeduVersion.h COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.cpp.in ${CMAKE_BINARY_DIR}/generated/RodeduVersion.cpp @ONLY)
add_library(rodedu_version STATIC ${CMAKE_BINARY_DIR}/generated/RodeduVersion.cpp)
set_target_properties(rodedu_version PROPERTIES AUTOMOC OFF)
target_link_libraries(rodedu_version PRIVATE rodedu_warnings)
target_include_directories(rodedu_version PUBLIC ${CMAKE_BINARY_DIR}/generated)
