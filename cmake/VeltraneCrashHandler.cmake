# veltrane_add_crash_handler(TARGET): gives a program the crash filter and the version block that
# names its dumps. Needs the targets of exceptionhandler/.
function(veltrane_add_crash_handler target)
  target_link_libraries(${target} PRIVATE veltrane_crash_install veltrane_fault_reporting)
  if(WIN32)
    return()
  endif()
  # Debuggers match a dump's modules to their files by build id. Every symbol is bound at load
  # time, so the crash handler never enters the dynamic linker's lazy lookup from a signal handler.
  target_link_options(${target} PRIVATE -Wl,--build-id -Wl,-z,now)
endfunction()
