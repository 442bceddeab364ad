// A run's request as bytes: in this machine's byte order, as both ends are the same build.
#include "decoder_records.h"

#include <cstring>

std::vector<unsigned char> encode_request(const RunRequest& request) {
  std::vector<unsigned char> data(sizeof request.dither_seed + 2);
  std::memcpy(data.data(), &request.dither_seed, sizeof request.dither_seed);
  data[sizeof request.dither_seed] = (request.quiet ? 1 : 0) | (request.name_made ? 2 : 0);
  data[sizeof request.dither_seed + 1] = request.cpus;
  for (const std::string& argument : request.arguments) {
    data.insert(data.end(), argument.begin(), argument.end());
    data.push_back(0);
  }
  return data;
}

bool decode_request(const unsigned char* data, size_t size, RunRequest* request) {
  if (size < sizeof request->dither_seed + 2) return false;
  std::memcpy(&request->dither_seed, data, sizeof request->dither_seed);
  request->quiet = (data[sizeof request->dither_seed] & 1) != 0;
  request->name_made = (data[sizeof request->dither_seed] & 2) != 0;
  request->cpus = data[sizeof request->dither_seed + 1];
  request->arguments.clear();
  size_t at = sizeof request->dither_seed + 2;
  while (at < size) {
    const void* zero = std::memchr(data + at, 0, size - at);
    if (zero == nullptr) return false;
    const size_t end = static_cast<size_t>(static_cast<const unsigned char*>(zero) - data);
    request->arguments.emplace_back(reinterpret_cast<const char*>(data + at), end - at);
    at = end + 1;
  }
  return true;
}
