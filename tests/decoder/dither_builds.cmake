# A second build of the engine and of ravelin without optimisation. The 16-bit output must not
# depend on how the sample arithmetic was compiled, so the tests compare the two programs' files.
# Include this after the test programs are defined.
veltrane_add_engine(veltrane_engine_O0 EXCLUDE_FROM_ALL OPTIONS -O0)
veltrane_add_ravelin(ravelin_O0 veltrane_engine_O0 EXCLUDE_FROM_ALL OPTIONS -O0)

if(TARGET dither_run_test)
  target_compile_definitions(dither_run_test PRIVATE
    RAVELIN_O0_PATH="$<TARGET_FILE:ravelin_O0>")
  add_dependencies(dither_run_test ravelin_O0)
endif()
