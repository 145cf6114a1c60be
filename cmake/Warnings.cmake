# One place for the warning set, so every target of the project is held to the same bar.
add_library(rodedu_warnings INTERFACE)
target_compile_options(rodedu_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor)
if(RODEDU_WERROR)
  target_compile_options(rodedu_warnings INTERFACE -Werror)
endif()
