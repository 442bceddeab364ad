# A second build of the engine and of ravelin without optimisation. The 16-bit output must not
# depend on how the sample arithmetic was compiled, so the tests compare the two programs' files.
# Include this after the test programs are defined.

# The sources of `target` as absolute paths, in `out`.
function(_veltrane_absolute_sources target out)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_paths)
  foreach(_source ${_sources})
    if(IS_ABSOLUTE "${_source}")
      list(APPEND _paths "${_source}")
    else()
      list(APPEND _paths "${_dir}/${_source}")
    endif()
  endforeach()
  set(${out} ${_paths} PARENT_SCOPE)
endfunction()

_veltrane_absolute_sources(veltrane_engine _engine_paths)
add_library(veltrane_engine_O0 STATIC EXCLUDE_FROM_ALL ${_engine_paths})
foreach(_property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES)
  get_target_property(_value veltrane_engine ${_property})
  if(_value)
    set_property(TARGET veltrane_engine_O0 PROPERTY ${_property} "${_value}")
  endif()
endforeach()
get_target_property(_value veltrane_engine INTERFACE_INCLUDE_DIRECTORIES)
set_property(TARGET veltrane_engine_O0 PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${_value}")
get_target_property(_value veltrane_engine INTERFACE_LINK_LIBRARIES)
set_property(TARGET veltrane_engine_O0 PROPERTY INTERFACE_LINK_LIBRARIES "${_value}")
# Placed after the build type's flags, so this -O0 is the one that counts.
target_compile_options(veltrane_engine_O0 PRIVATE -O0)

_veltrane_absolute_sources(ravelin _ravelin_paths)
add_executable(ravelin_O0 EXCLUDE_FROM_ALL ${_ravelin_paths})
# Everything ravelin links, with the engine swapped for the unoptimised one.
foreach(_property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_OPTIONS
                  LINK_LIBRARIES)
  get_target_property(_value ravelin ${_property})
  if(_value)
    if(_property STREQUAL "LINK_LIBRARIES")
      list(TRANSFORM _value REPLACE "^veltrane_engine$" "veltrane_engine_O0")
    endif()
    set_property(TARGET ravelin_O0 PROPERTY ${_property} "${_value}")
  endif()
endforeach()
target_compile_options(ravelin_O0 PRIVATE -O0)

if(TARGET dither_run_test)
  target_compile_definitions(dither_run_test PRIVATE
    RAVELIN_O0_PATH="$<TARGET_FILE:ravelin_O0>")
  add_dependencies(dither_run_test ravelin_O0)
endif()
