# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, for std::thread).
# The target's libraries come from scripts/build-windows-deps.sh x86_64-w64-mingw32.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VELTRANE_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/VeltraneMingwToolchain.cmake)
