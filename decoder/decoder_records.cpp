// The records as bytes: in this machine's byte order, as both ends are the same build. Numbers
// are copied in whole and read back one field at a time; a bool or an enum is never copied in
// as it came.
#include "decoder_records.h"

#include <cstring>

namespace {

// Each encoder appends fields to a byte vector, the run number first, and its decoder takes the
// same fields in the same order, so a field added, moved or resized on one side must change on the
// other too. The encoders leave out the kind byte, while decode_child_record expects it at data[0]
// and reads the fields from the byte after it. A decoder returns false at the first field that is
// short or out of range, and may have filled part of the caller's struct by then, so the struct
// counts only after true.
template <typename Value>
void put(std::vector<unsigned char>& data, Value value) {
  const size_t at = data.size();
  data.resize(at + sizeof value);
  std::memcpy(data.data() + at, &value, sizeof value);
}

// Reads fields off a record, each only when it is all there.
class FieldReader {
 public:
  FieldReader(const unsigned char* data, size_t size) : data_(data), left_(size) {}

  template <typename Value>
  bool take(Value* value) {
    // A field that is not all there leaves both the value and the position as they were.
    if (left_ < sizeof *value) return false;
    // Copied, not read through a cast pointer, because fields can be misaligned: a child record's
    // run number starts at byte 1.
    std::memcpy(value, data_, sizeof *value);
    data_ += sizeof *value;
    left_ -= sizeof *value;
    return true;
  }

  // A byte that is a flag: 0 or 1.
  bool take_flag(bool* flag) {
    uint8_t byte = 0;
    if (!take(&byte) || byte > 1) return false;
    *flag = byte == 1;
    return true;
  }

  const unsigned char* rest() const { return data_; }
  size_t left() const { return left_; }

 private:
  const unsigned char* data_;
  size_t left_;
};

std::vector<unsigned char> numbered(uint32_t run) {
  std::vector<unsigned char> data;
  put(data, run);
  return data;
}

}  // namespace

std::vector<unsigned char> encode_request(const RunRequest& request) {
  std::vector<unsigned char> data;
  put(data, request.run);
  put(data, request.dither_seed);
  // Quiet is bit 0 and name_made bit 1, so both together give 3, the largest value decode_request
  // accepts.
  put(data, static_cast<uint8_t>((request.quiet ? 1 : 0) | (request.name_made ? 2 : 0)));
  put(data, request.cpus);
  for (const std::string& argument : request.arguments) {
    const size_t at = data.size();
    // resize fills with zeros, so the extra byte ends the argument: "a" and "bc" take five bytes,
    // and an empty argument is a lone zero. An argument must hold no zero itself, or it would be
    // read back as two.
    data.resize(at + argument.size() + 1);
    std::memcpy(data.data() + at, argument.data(), argument.size());
  }
  return data;
}

bool decode_request(const unsigned char* data, size_t size, RunRequest* request) {
  FieldReader reader(data, size);
  uint8_t flags = 0;
  if (!reader.take(&request->run) || !reader.take(&request->dither_seed) || !reader.take(&flags) ||
      !reader.take(&request->cpus) || flags > 3) {
    return false;
  }
  request->quiet = (flags & 1) != 0;
  request->name_made = (flags & 2) != 0;
  request->arguments.clear();
  const unsigned char* at = reader.rest();
  const unsigned char* const end = at + reader.left();
  while (at < end) {
    const void* zero = std::memchr(at, 0, static_cast<size_t>(end - at));
    // The last argument needs its zero too; no arguments at all is accepted.
    if (zero == nullptr) return false;
    const auto* stop = static_cast<const unsigned char*>(zero);
    request->arguments.emplace_back(reinterpret_cast<const char*>(at),
                                    static_cast<size_t>(stop - at));
    at = stop + 1;
  }
  return true;
}

std::vector<unsigned char> encode_stop(uint32_t run) {
  return numbered(run);
}

bool decode_stop(const unsigned char* data, size_t size, uint32_t* run) {
  FieldReader reader(data, size);
  return reader.take(run) && reader.left() == 0;
}

std::vector<unsigned char> encode_message(uint32_t run, std::string_view text) {
  std::vector<unsigned char> data = numbered(run);
  data.resize(sizeof run + text.size());
  // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(data.data() + sizeof run, text.data(), text.size());
  return data;
}

std::vector<unsigned char> encode_failed(uint32_t run, RunFailure reason, int32_t system_error) {
  std::vector<unsigned char> data = numbered(run);
  put(data, static_cast<uint8_t>(reason));
  put(data, system_error);
  return data;
}

std::vector<unsigned char> encode_damage(uint32_t run) {
  return numbered(run);
}

std::vector<unsigned char> encode_progress(uint32_t run, int64_t decoded, int64_t total) {
  std::vector<unsigned char> data = numbered(run);
  put(data, decoded);
  put(data, total);
  return data;
}

std::vector<unsigned char> encode_draws(uint32_t run, uint64_t draws) {
  std::vector<unsigned char> data = numbered(run);
  put(data, draws);
  return data;
}

std::vector<unsigned char> encode_end(uint32_t run, const RunEnd& end) {
  std::vector<unsigned char> data = numbered(run);
  put(data, end.status);
  put(data, static_cast<uint8_t>(end.output_reached ? 1 : 0));
  put(data, static_cast<uint8_t>(end.end));
  put(data, end.dither_seed);
  return data;
}

bool decode_child_record(const unsigned char* data, size_t size, ChildRecord* record) {
  // Checked first, as size - 1 would wrap round to a huge length.
  if (size == 0) return false;
  FieldReader reader(data + 1, size - 1);
  if (!reader.take(&record->run)) return false;
  // May hold a byte that is no enumerator; the switch's default refuses it, along with the
  // parent's kRun and kStop.
  record->kind = static_cast<ChannelRecord>(data[0]);
  switch (record->kind) {
    case ChannelRecord::kMessage:
      if (reader.left() == 0 || reader.left() > kRecordBytes) return false;
      // Not a copy: the text lasts only as long as the caller's buffer.
      record->text = std::string_view(reinterpret_cast<const char*>(reader.rest()), reader.left());
      return true;
    case ChannelRecord::kFailed: {
      uint8_t reason = 0;
      if (!reader.take(&reason) || !reader.take(&record->system_error)) return false;
      // Compared as a number before the cast, with kOther as the upper bound: a reason numbered
      // above it would be refused.
      if (reason > static_cast<uint8_t>(RunFailure::kOther)) return false;
      record->reason = static_cast<RunFailure>(reason);
      if (record->system_error < 0 || record->system_error > kLargestSystemError) return false;
      return reader.left() == 0;
    }
    case ChannelRecord::kDamage: return reader.left() == 0;
    case ChannelRecord::kProgress:
      if (!reader.take(&record->decoded) || !reader.take(&record->total)) return false;
      // How far decoded may go is checked later, in RunRelay::take, which knows the stream's size.
      return reader.left() == 0 && record->decoded >= 0 && record->total >= -1;
    case ChannelRecord::kDraws:
      // Each dithered sample takes two draws, so 96 passes and 97 is refused.
      return reader.take(&record->draws) && reader.left() == 0 && record->draws % 2 == 0;
    case ChannelRecord::kEnd: {
      uint8_t end = 0;
      if (!reader.take(&record->end.status) || !reader.take_flag(&record->end.output_reached) ||
          !reader.take(&end) || !reader.take(&record->end.dither_seed) || reader.left() != 0) {
        return false;
      }
      if (record->end.status != 0 && record->end.status != 1) return false;
      if (end > static_cast<uint8_t>(OutputEnd::kKeepUnlessOlder)) return false;
      record->end.end = static_cast<OutputEnd>(end);
      return true;
    }
    default: return false;
  }
}
