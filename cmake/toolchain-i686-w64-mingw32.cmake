# Cross build for 32-bit Windows with Debian's mingw-w64 (the posix thread model, for std::thread).
# The target's libraries come from scripts/build-windows-deps.sh; pass its prefix as
# -DVELTRANE_WINDOWS_PREFIX=... (CMAKE_FIND_ROOT_PATH and pkg-config look there only).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VELTRANE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/VeltraneMingwToolchain.cmake)

# Float arithmetic in SSE2 registers rounds every operation to single precision, as on x86-64;
# the x87 unit's wider intermediates would change the samples. The engine's libraries are built
# with the same flags (scripts/build-windows-deps.sh).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
