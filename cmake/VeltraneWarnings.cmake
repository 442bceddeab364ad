# One warnings target that every program, library and test of the project links PRIVATE.
# CI turns warnings into errors with -DVELTRANE_WERROR=ON.
option(VELTRANE_WERROR "Treat compiler warnings as errors" OFF)

add_library(veltrane_warnings INTERFACE)
target_compile_options(veltrane_warnings INTERFACE -Wall -Wextra)
if(VELTRANE_WERROR)
  target_compile_options(veltrane_warnings INTERFACE -Werror)
endif()
