# Debian's hardening flags from dpkg-buildflags (fortify, stack protector, relro, bindnow and the
# format checks) for every target; the build type keeps choosing optimisation and debug info. Run
# from the source folder, the prefix map makes the paths in the binary relative to it.
find_program(RODEDU_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
            ${RODEDU_DPKG_BUILDFLAGS} --get ${_kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE _deb_${_kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${_deb_CPPFLAGS} ${_deb_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${_deb_LDFLAGS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${_deb_LDFLAGS}")

