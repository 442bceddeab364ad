// Records on the decoding process's channel: a kind byte, then a payload in this machine's byte
// order (both ends are the same build).
#include "decoder_channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Carries each record as one datagram, gathered on sending from a kind byte and the payload, with
// descriptors travelling beside it as SCM_RIGHTS data. Receiving returns the kind at index 0 and
// hands the caller ownership of the descriptors. Both directions retry when a signal interrupts
// them.
bool channel_send(int channel, ChannelRecord kind, const void* payload, size_t size,
                  const int* descriptors, int count) {
  unsigned char kind_byte = static_cast<unsigned char>(kind);
  iovec parts[2] = {{&kind_byte, 1}, {const_cast<void*>(payload), size}};
  msghdr header = {};
  header.msg_iov = parts;
  // An empty payload still sends the kind byte, so a received size of 0 can only mean the peer is
  // gone.
  header.msg_iovlen = size > 0 ? 2 : 1;
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(2 * sizeof(int))] = {};
  if (count > 0) {
    header.msg_control = control;
    header.msg_controllen = CMSG_SPACE(count * sizeof(int));
    cmsghdr* rights = CMSG_FIRSTHDR(&header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    // Excludes trailing padding: one descriptor on 64-bit Linux gives 20 here against 24 above,
    // from which the receiver counts (20 - 16) / 4 = 1.
    rights->cmsg_len = CMSG_LEN(count * sizeof(int));
    std::memcpy(CMSG_DATA(rights), descriptors, count * sizeof(int));
  }
  for (;;) {
    const ssize_t sent = sendmsg(channel, &header, MSG_NOSIGNAL);
    if (sent >= 0) return true;
    if (errno != EINTR) return false;
  }
}

ssize_t channel_receive(int channel, std::vector<unsigned char>* payload, int descriptors[2]) {
  descriptors[0] = descriptors[1] = -1;
  // Grown back each time, as the previous record shrank it.
  payload->resize(kRecordBytes + 64);
  iovec part = {payload->data(), payload->size()};
  msghdr header = {};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(2 * sizeof(int))] = {};
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t received;
  do {
    received = recvmsg(channel, &header, MSG_CMSG_CLOEXEC);
  } while (received < 0 && errno == EINTR);
  // The payload is not trimmed here, so callers must check the size first.
  if (received <= 0) return received;
  for (cmsghdr* item = CMSG_FIRSTHDR(&header); item != nullptr; item = CMSG_NXTHDR(&header, item)) {
    if (item->cmsg_level != SOL_SOCKET || item->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int descriptor;
      std::memcpy(&descriptor, CMSG_DATA(item) + i * sizeof(int), sizeof descriptor);
      if (i < 2) {
        descriptors[i] = descriptor;
      } else {
        // Already open in this process, so it would leak.
        close(descriptor);
      }
    }
  }
  // A cut record or cut descriptors would be read wrongly: refused.
  if ((header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
    for (int i = 0; i < 2; ++i) {
      if (descriptors[i] >= 0) close(descriptors[i]);
      descriptors[i] = -1;
    }
    // Set last, since close may change errno.
    errno = EMSGSIZE;
    return -1;
  }
  payload->resize(static_cast<size_t>(received));
  return received;
}
