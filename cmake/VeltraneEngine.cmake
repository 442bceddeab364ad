# Builds of the decoder engine and of the ravelin command. The normal build and the unoptimised
# one the dither comparison needs are made by the same two functions, so they cannot drift apart.

set(VELTRANE_ENGINE_SOURCES
  shared_state.cpp
  decoder_main.cpp
  engine_messages.cpp
  decode_options.cpp
  decode_loop.cpp
  block_ring.cpp
  sample_output.cpp
  dither.cpp
  wave_writer.cpp
  stream_report.cpp
  visible_text.cpp
  file_url.cpp
  range_diagnostics.cpp
  opus_packet_parse.cpp
  decoder_records.cpp
  decoder_run_relay.cpp
  decoder_serving.cpp
)
# Playback and files on the system's own interfaces, each platform's in a folder of its own. The
# playback queue (audio_device_queue) is portable and serves the platforms whose PCM blocks.
if(WIN32)
  list(APPEND VELTRANE_ENGINE_SOURCES
    win32/audio_device_winmm.cpp win32/file_open.cpp win32/output_file.cpp win32/output_stream.cpp
    win32/usable_cpus.cpp win32/wide_text.cpp win32/decoder_process.cpp win32/decoder_pipes.cpp)
  # The decoding process's parent reads its crash dump's header through the fault reporter.
  set(VELTRANE_ENGINE_SYSTEM_LIBRARIES winmm advapi32 veltrane_fault_reporting)
else()
  list(APPEND VELTRANE_ENGINE_SOURCES
    audio_device_queue.cpp posix/audio_device_alsa.cpp posix/process_priority.cpp posix/file_open.cpp
    posix/access_rules.cpp posix/output_file.cpp posix/output_stream.cpp
    posix/temporary_file.cpp posix/usable_cpus.cpp posix/decoder_channel.cpp
    posix/decoder_process.cpp)
  # The playback thread gives itself the crash filter's stack (thread_crash_stack.h).
  set(VELTRANE_ENGINE_SYSTEM_LIBRARIES PkgConfig::ALSA veltrane_fault_reporting)
endif()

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
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/decoder
    PRIVATE ${PROJECT_SOURCE_DIR}/decoder/internal)
  # The window program converts its text with the engine's one UTF-16 conversion (wide_text.h).
  if(WIN32)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/decoder/win32)
  endif()
  target_compile_definitions(${name} PRIVATE VELTRANE_VERSION="${PROJECT_VERSION}")
  # The sample arithmetic is fixed to the bit: no fused multiply-add anywhere in the engine.
  target_compile_options(${name} PRIVATE -ffp-contract=off ${arg_OPTIONS})
  target_link_libraries(${name}
    PUBLIC PkgConfig::OPUSFILE PkgConfig::OPUS PkgConfig::OGG PkgConfig::SPEEXDSP ${VELTRANE_ENGINE_SYSTEM_LIBRARIES}
           Threads::Threads
    PRIVATE veltrane_warnings)
endfunction()

# veltrane_add_ravelin(NAME ENGINE [EXCLUDE_FROM_ALL] [OPTIONS flags...])
# The ravelin command linked against the given engine build, with the crash handler.
function(veltrane_add_ravelin name engine)
  cmake_parse_arguments(PARSE_ARGV 2 arg "EXCLUDE_FROM_ALL" "" "OPTIONS")
  # Windows hands the program a UTF-16 command line, which its own entry converts.
  if(WIN32)
    set(main ${PROJECT_SOURCE_DIR}/decoder/win32/ravelin_main.cpp
      ${PROJECT_SOURCE_DIR}/decoder/win32/ravelin_signals.cpp)
  else()
    # ravelin_signals: an interrupted run still finishes its file.
    set(main ${PROJECT_SOURCE_DIR}/decoder/posix/ravelin_main.cpp
      ${PROJECT_SOURCE_DIR}/decoder/posix/ravelin_signals.cpp)
  endif()
  if(arg_EXCLUDE_FROM_ALL)
    add_executable(${name} EXCLUDE_FROM_ALL ${main})
  else()
    add_executable(${name} ${main})
  endif()
  if(WIN32)
    target_link_options(${name} PRIVATE -municode)
  endif()
  target_compile_options(${name} PRIVATE ${arg_OPTIONS})
  target_link_libraries(${name} PRIVATE ${engine} veltrane_warnings)
  veltrane_add_crash_handler(${name})
endfunction()

# veltrane_add_decoding_program(NAME ENGINE [EXCLUDE_FROM_ALL] [DEFINITIONS defs...]
#   [INCLUDES folders...])
# The confined decoding process the window starts, linked against the given engine build. Only
# it links the system-call filter's library.
function(veltrane_add_decoding_program name engine)
  cmake_parse_arguments(PARSE_ARGV 2 arg "EXCLUDE_FROM_ALL" "" "DEFINITIONS;INCLUDES")
  if(WIN32)
    set(sources ${PROJECT_SOURCE_DIR}/decoder/win32/decoder_child_main.cpp)
  else()
    set(sources ${PROJECT_SOURCE_DIR}/decoder/posix/decoder_child_main.cpp
      ${PROJECT_SOURCE_DIR}/decoder/posix/confinement.cpp)
  endif()
  if(arg_EXCLUDE_FROM_ALL)
    add_executable(${name} EXCLUDE_FROM_ALL ${sources})
  else()
    add_executable(${name} ${sources})
  endif()
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  # The sanitizers' run-time makes calls of its own: such a build gets a wider filter.
  if(VELTRANE_ASAN OR VELTRANE_TSAN)
    target_compile_definitions(${name} PRIVATE VELTRANE_SANITIZED)
  endif()
  target_include_directories(${name} PRIVATE ${arg_INCLUDES})
  if(WIN32)
    target_link_libraries(${name} PRIVATE ${engine} veltrane_warnings)
  else()
    target_link_libraries(${name} PRIVATE ${engine} PkgConfig::SECCOMP veltrane_warnings)
  endif()
  # Its dumps go into a file its parent made (see decoder_process.cpp).
  veltrane_add_crash_handler(${name})
endfunction()
