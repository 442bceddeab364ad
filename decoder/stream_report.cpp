#include "stream_report.h"

#include <cstdio>

#include "engine_messages.h"
#include "shared_state.h"
#include "visible_text.h"

namespace {

constexpr char kPictureTagName[] = "METADATA_BLOCK_PICTURE";
constexpr int kPictureTagNameLength = 22;

const char* picture_kind(int format) {
  switch (format) {
    case OP_PIC_FORMAT_JPEG: return "JPEG";
    case OP_PIC_FORMAT_PNG: return "PNG";
    case OP_PIC_FORMAT_GIF: return "GIF";
    default: return "image";
  }
}

// The tag name as stored (any letter case) and its '=' lead the line, so even a picture that
// does not parse says which comment it was.
void print_picture_comment(const char* comment) {
  OpusPictureTag picture{};
  const int parsed = opus_picture_tag_parse(&picture, comment);
  engine_message("%.23s", comment);
  if (parsed < 0) {
    // A failed parse leaves the picture untouched: nothing to clear.
    engine_message("<error parsing picture tag>\n");
    return;
  }
  engine_message("%u|", static_cast<unsigned>(picture.type));
  engine_message("%s", visible_text(picture.mime_type).c_str());
  engine_message("|");
  engine_message("%s", visible_text(picture.description).c_str());
  engine_message("|%ux%ux%u", picture.width, picture.height, picture.depth);
  if (picture.colors != 0) engine_message("/%u", picture.colors);
  if (picture.format == OP_PIC_FORMAT_URL) {
    // The parser terminates URL data, so it prints as text.
    engine_message("|");
    engine_message("%s", visible_text(reinterpret_cast<const char*>(picture.data)).c_str());
    engine_message("\n");
  } else {
    engine_message("|<%u bytes of %s data>\n", picture.data_length, picture_kind(picture.format));
  }
  opus_picture_tag_clear(&picture);
}

// A progress line is on the terminal without its newline. The progress line is the only text
// that leaves the line open, so this is the one place that knows. It outlives a run that was
// stopped in the middle: the next run in the same process ends that line before it says anything.
bool g_progress_line_open = false;

}  // namespace

void end_progress_line() {
  if (!g_progress_line_open) return;
  g_progress_line_open = false;
  engine_message("\n");
}

void progress_line_overwritten() {
  g_progress_line_open = false;
}

void print_link_report(const DecodeSettings& settings, const DecodeRun& run, const OpusHead* head) {
  // A block was read before, so the progress line is on screen: start over it.
  if (run.previous_link >= 0) {
    engine_message("\r");
    progress_line_overwritten();
  }
  engine_message("Decoding to %d Hz (%d %s)", settings.rate, settings.channels,
                 settings.channels > 1 ? "channels" : "channel");
  if (head->version != 1) engine_message(", Header v%d", head->version);
  engine_message("\n");
  if (head->output_gain != 0) {
    engine_message("Playback gain: %f dB\n", head->output_gain * 0.00390625);
  }
  if (settings.gain_db != 0.0f) {
    engine_message("Manual gain: %f dB\n", static_cast<double>(settings.gain_db));
  }

  const OpusTags* tags = op_tags(run.input, run.current_link);
  // Text from the file is shown, never obeyed: a crafted tag must not drive the terminal.
  engine_message("Encoded with ");
  engine_message("%s", visible_text(tags->vendor).c_str());
  engine_message("\n");
  for (int i = 0; i < tags->comments; ++i) {
    const char* comment = tags->user_comments[i];
    if (opus_tagncompare(kPictureTagName, kPictureTagNameLength, comment) != 0) {
      engine_message("%s", visible_text(comment).c_str());
      engine_message("\n");
    } else {
      print_picture_comment(comment);
    }
  }
}

void print_progress_line(DecodeRun& run) {
  static constexpr char kSpinner[4] = {'|', '/', '-', '\\'};

  // Progress follows decoded audio, not the wall clock.
  const double seconds = static_cast<double>(run.total_read) / 48000.0;
  const bool second_passed = seconds >= run.last_progress_seconds + 1.0;
  if (!second_passed && run.current_link == run.previous_link) return;

  const int64_t total = progress_total_samples.load(std::memory_order_relaxed) / 48000;
  const int total_int = static_cast<int>(total);
  engine_message("\r[%c] %02d:%02d:%02d %02d:%02d:%02d", kSpinner[run.spinner_count % 4],
                 static_cast<int>(seconds / 3600.0), static_cast<int>(seconds / 60.0) % 60,
                 static_cast<int>(seconds) % 60, static_cast<int>(total / 3600),
                 total_int / 60 % 60, total_int % 60);
  std::fflush(stderr);
  g_progress_line_open = true;

  // A link start alone writes the line but leaves the spinner where it was.
  if (second_passed) {
    run.spinner_count += 1;
    run.last_progress_seconds = seconds;
  }
}
