// Feeds arbitrary bytes to decoder_main as its input file. The first byte picks the option
// family (16 kHz WAV, float raw, 48 kHz raw, forced stereo, range log, simulated loss, extreme
// gains); the rest is the file. Whatever the outcome, a WAV left behind must carry sizes that match
// its data.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decoder_main.h"
#include "shared_state.h"

namespace {

struct Family {
  const char* output_name;
  std::vector<const char*> options;
};

const Family kFamilies[] = {
    {"out.wav", {"--rate", "16000"}},
    {"out.raw", {"--float"}},
    {"out.raw", {"--rate", "48000"}},
    {"out.wav", {"--force-stereo", "--rate", "16000"}},
    {"out.wav", {"--save-range", "@range"}},
    {"out.wav", {"--packet-loss", "20", "--rate", "16000"}},
    {"out.wav", {"--float", "--force-stereo"}},
    {"out.raw", {"--save-range", "@range", "--packet-loss", "50", "--no-dither"}},
    // Gains past what the library takes: the conversion to its 1/256 dB steps must hold.
    {"out.wav", {"--gain", "1e9", "--rate", "16000"}},
    {"out.raw", {"--gain", "-inf", "--float"}},
};

const std::string& work_folder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/decoder_main_fuzz.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

std::vector<unsigned char> read_all(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A WAV that exists must state the sizes it really has.
void check_wav(const std::string& path) {
  const std::vector<unsigned char> b = read_all(path);
  if (b.empty()) return;
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) std::abort();
  const uint32_t format_size = le32(b, 16);
  const size_t data_offset = 20 + format_size + 8;
  if (b.size() < data_offset) std::abort();
  if (le32(b, 4) != b.size() - 8 || le32(b, data_offset - 4) != b.size() - data_offset) {
    std::fprintf(stderr, "WAV sizes do not match its %zu bytes\n", b.size());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  const Family& family = kFamilies[data[0] % (sizeof kFamilies / sizeof kFamilies[0])];
  const std::string folder = work_folder();
  const std::string input = folder + "/in.opus";
  const std::string output = folder + "/" + family.output_name;
  const std::string range = folder + "/range.txt";

  const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  if (size > 1 && ::write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) std::abort();
  ::close(fd);
  ::unlink(output.c_str());

  std::vector<std::string> args = {"ravelin", "--quiet"};
  for (const char* option : family.options) {
    args.push_back(std::strcmp(option, "@range") == 0 ? range : option);
  }
  args.push_back(input);
  args.push_back(output);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  conversion_active.store(true);
  const int status = decoder_main(static_cast<int>(args.size()), argv.data());
  if (status != 0 && status != 1) std::abort();
  if (std::strstr(family.output_name, ".wav") != nullptr) check_wav(output);
  // The input is never touched.
  if (read_all(input) != std::vector<unsigned char>(data + 1, data + size)) std::abort();
  return 0;
}
