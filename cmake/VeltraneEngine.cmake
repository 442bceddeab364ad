# Builds of the decoder engine and of the ravelin command. The normal build and the unoptimised
# one the dither comparison needs are made by the same two functions, so they cannot drift apart.

set(VELTRANE_ENGINE_SOURCES
  shared_state.cpp
  decoder_main.cpp
  decode_options.cpp
  decode_loop.cpp
  sample_output.cpp
  dither.cpp
  wave_writer.cpp
  stream_report.cpp
  visible_text.cpp
  output_file.cpp
  range_diagnostics.cpp
  opus_packet_parse.cpp
  audio_device_alsa.cpp
  file_open.cpp
)

# veltrane_add_engine(NAME [EXCLUDE_FROM_ALL] [OPTIONS flags...])
# A static engine library from decoder/; OPTIONS come after the build type's flags, so an -O0
# there is the one that counts.
function(veltrane_add_engine name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXCLUDE_FROM_ALL" "" "OPTIONS")
  set(sources ${VELTRANE_ENGINE_SOURCES})
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/decoder/)
  if(arg_EXCLUDE_FROM_ALL)
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/decoder)
  target_compile_definitions(${name} PRIVATE VELTRANE_VERSION="${PROJECT_VERSION}")
  # The sample arithmetic is fixed to the bit: no fused multiply-add anywhere in the engine.
  target_compile_options(${name} PRIVATE -ffp-contract=off ${arg_OPTIONS})
  target_link_libraries(${name}
    PUBLIC PkgConfig::OPUSFILE PkgConfig::OPUS PkgConfig::OGG PkgConfig::SPEEXDSP PkgConfig::ALSA
           Threads::Threads
    PRIVATE veltrane_warnings)
endfunction()

# veltrane_add_ravelin(NAME ENGINE [EXCLUDE_FROM_ALL] [OPTIONS flags...])
# The ravelin command linked against the given engine build, with the crash handler.
function(veltrane_add_ravelin name engine)
  cmake_parse_arguments(PARSE_ARGV 2 arg "EXCLUDE_FROM_ALL" "" "OPTIONS")
  if(arg_EXCLUDE_FROM_ALL)
    add_executable(${name} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/decoder/ravelin_main.cpp
      ${PROJECT_SOURCE_DIR}/decoder/ravelin_signals.cpp)
  else()
    add_executable(${name} ${PROJECT_SOURCE_DIR}/decoder/ravelin_main.cpp
      ${PROJECT_SOURCE_DIR}/decoder/ravelin_signals.cpp)
  endif()
  target_compile_options(${name} PRIVATE ${arg_OPTIONS})
  target_link_libraries(${name} PRIVATE ${engine} veltrane_warnings)
  veltrane_add_crash_handler(${name})
endfunction()
