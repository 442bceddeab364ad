#include "named_input.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "path_rules.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

PathKind path_kind(std::string_view path) {
  const fs::path as_path = path_from_utf8(path);
  if (as_path.empty()) return PathKind::missing;
  std::error_code error;
  const fs::file_status target = fs::status(as_path, error);
  if (target.type() == fs::file_type::not_found) {
    const fs::file_status own = fs::symlink_status(as_path, error);
    return fs::is_symlink(own) ? PathKind::dangling : PathKind::missing;
  }
  if (error) return PathKind::unknown;
  if (fs::is_directory(target)) return PathKind::folder;
  if (fs::is_regular_file(target)) return PathKind::regular;
  return PathKind::other;
}

OggOpusContent ogg_opus_content(std::string_view path) {
  // The first page: capture pattern, header fields, then the segment table (at most 255 bytes)
  // and the first packet, which for Opus begins "OpusHead".
  constexpr size_t kPageHeaderBytes = 27;
  constexpr std::string_view kCapture = "OggS";
  constexpr std::string_view kOpusHead = "OpusHead";
  std::ifstream file(path_from_utf8(path), std::ios::binary);
  if (!file) return OggOpusContent::unreadable;
  std::array<char, kPageHeaderBytes + 255 + kOpusHead.size()> start{};
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  const auto got = static_cast<size_t>(file.gcount());
  if (got < kPageHeaderBytes || std::string_view(start.data(), kCapture.size()) != kCapture)
    return OggOpusContent::other;
  const auto segments = static_cast<unsigned char>(start[kPageHeaderBytes - 1]);
  const size_t packet = kPageHeaderBytes + segments;
  if (got < packet + kOpusHead.size()) return OggOpusContent::other;
  return std::string_view(start.data() + packet, kOpusHead.size()) == kOpusHead
             ? OggOpusContent::opus
             : OggOpusContent::other;
}

bool is_ogg_audio_path(std::string_view path) {
  const std::optional<size_t> dot = extension_dot(path);
  if (!dot) return false;
  std::string_view extension = path.substr(*dot + 1);
  if (extension.size() != 3) return false;
  std::array<char, 3> lower{};
  std::transform(extension.begin(), extension.end(), lower.begin(), [](char byte) {
    return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : byte;
  });
  const std::string_view folded(lower.data(), lower.size());
  return folded == "ogg" || folded == "oga";
}

NamedPathVerdict judge_named_path(std::string_view path) {
  switch (path_kind(path)) {
    case PathKind::missing: return {NamedPathVerdict::pass_over, kNotFound};
    case PathKind::dangling: return {NamedPathVerdict::pass_over, kLinkToNothing};
    case PathKind::folder: return {NamedPathVerdict::walk, {}};
    case PathKind::other: return {NamedPathVerdict::pass_over, kNotRegularFile};
    case PathKind::regular:
    case PathKind::unknown: break;
  }
  // An Opus name is tried whatever it holds: a damaged or renamed file fails with the decoder's
  // reason rather than passing unnoticed.
  if (is_opus_path(path)) return {NamedPathVerdict::queue, {}};
  const OggOpusContent content = ogg_opus_content(path);
  if (is_ogg_audio_path(path)) {
    // Unreadable: tried, so that the decoder says why.
    if (content != OggOpusContent::other) return {NamedPathVerdict::queue, {}};
    return {NamedPathVerdict::pass_over, kNotOpusRecording};
  }
  // Another name: its output name could be the input's own (".wav") or none at all. The reason
  // stays true for an Opus recording under such a name, so the user knows to rename it.
  if (content == OggOpusContent::opus) return {NamedPathVerdict::pass_over, kOpusWithoutOpusName};
  return {NamedPathVerdict::pass_over, kNotOpusRecording};
}
