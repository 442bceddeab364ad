// What becomes of a path the user named: on the command line, by the file manager's Open With,
// or dropped by itself. A folder is walked; a file is converted when it is an Opus recording;
// anything else is passed over, with a reason the window's last word gives.
//
// The worker asks the same about every queued path just before its run, since a file can change
// between the drop and its turn; nothing here opens anything but a regular file, so no check can
// wait for ever on a named pipe.
#pragma once

#include <string_view>

#include "portable_wording.h"

// Why a named path was passed over; each window words it.
inline constexpr PassOverReason kNotFound = PassOverReason::kNotFound;
inline constexpr PassOverReason kLinkToNothing = PassOverReason::kLinkToNothing;
inline constexpr PassOverReason kNotRegularFile = PassOverReason::kNotRegularFile;
inline constexpr PassOverReason kNotOpusRecording = PassOverReason::kNotOpusRecording;
inline constexpr PassOverReason kOpusWithoutOpusName = PassOverReason::kOpusWithoutOpusName;
inline constexpr PassOverReason kNameTooLong = PassOverReason::kNameTooLong;

// What the file system says of a path, without opening it. A symbolic link is followed.
enum class PathKind {
  missing,   // nothing by that name
  dangling,  // a symbolic link to nothing
  folder,    // a folder (also through a link)
  regular,   // a regular file (also through a link)
  other,     // a named pipe, socket or device
  unknown,   // not known (no permission to look): the decoder's own open says why
};
PathKind path_kind(std::string_view path);

// Whether a regular file's content begins as an Ogg Opus stream does (its first page carries
// the Opus identification header). Reads at most a few hundred bytes.
enum class OggOpusContent { opus, other, unreadable };
OggOpusContent ogg_opus_content(std::string_view path);

// True when the name ends in ".ogg" or ".oga" (any letter case): Ogg audio, which may hold Opus
// (voice notes are often saved so) or another codec; converted only when the content is Opus.
bool is_ogg_audio_path(std::string_view path);

// The verdict on a path named by the user: walk it, queue it, or pass it over for `reason`.
struct NamedPathVerdict {
  enum Action { walk, queue, pass_over } action;
  PassOverReason reason = kNotFound;  // set for pass_over
};
NamedPathVerdict judge_named_path(std::string_view path);
