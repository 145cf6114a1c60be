# rodedu_path_from_test(<target> <MACRO> <path>): defines MACRO in target as the path relative to the
# target's own folder (generator expressions allowed), to be read with QV::test::pathFromTest. An
# absolute path on the command line would differ between clones and keep ccache from sharing objects.
function(rodedu_path_from_test target macro path)
  target_compile_definitions(${target} PRIVATE
    ${macro}="$<PATH:RELATIVE_PATH,${path},$<TARGET_FILE_DIR:${target}>>")
endfunction()
