// The decoding process's pipes: named, as only named pipes can be overlapped, under a name no
// other process can take first.
#include "decoder_pipes.h"

#include <atomic>
#include <cstring>
#include <cwchar>

namespace {

std::atomic<unsigned> pipes_made{0};

// The server end of a new pipe, this process's first and only instance of its name.
HANDLE make_server(const wchar_t* name, DWORD direction) {
  return CreateNamedPipeW(
      name, direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
      static_cast<DWORD>(4 * kMessageBytes), static_cast<DWORD>(4 * kMessageBytes), 0, nullptr);
}

// The client end, opened at once while the name is still ours alone.
HANDLE open_client(const wchar_t* name, DWORD access) {
  // No impersonation of this process by whatever serves the name.
  return CreateFileW(name, access, 0, nullptr, OPEN_EXISTING,
                     SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr);
}

void close_all(ParentPipes* parent, ChildPipes* child) {
  for (HANDLE* handle :
       {&parent->to_child, &parent->from_child, &child->requests, &child->records}) {
    if (*handle != INVALID_HANDLE_VALUE) CloseHandle(*handle);
    *handle = INVALID_HANDLE_VALUE;
  }
}

}  // namespace

bool make_decoder_pipes(ParentPipes* parent, ChildPipes* child) {
  wchar_t down[96];
  wchar_t up[96];
  const unsigned serial = pipes_made.fetch_add(1);
  const unsigned long long tick = GetTickCount64();
  std::swprintf(down, 96, L"\\\\.\\pipe\\veltrane-decoder-%lu-%u-%llu-in", GetCurrentProcessId(),
                serial, tick);
  std::swprintf(up, 96, L"\\\\.\\pipe\\veltrane-decoder-%lu-%u-%llu-out", GetCurrentProcessId(),
                serial, tick);
  parent->to_child = make_server(down, PIPE_ACCESS_OUTBOUND);
  parent->from_child = make_server(up, PIPE_ACCESS_INBOUND);
  if (parent->to_child != INVALID_HANDLE_VALUE)
    child->requests = open_client(down, GENERIC_READ | FILE_WRITE_ATTRIBUTES);
  if (parent->from_child != INVALID_HANDLE_VALUE) child->records = open_client(up, GENERIC_WRITE);
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (child->requests == INVALID_HANDLE_VALUE || child->records == INVALID_HANDLE_VALUE ||
      !SetNamedPipeHandleState(child->requests, &mode, nullptr, nullptr)) {
    const DWORD error = GetLastError();
    close_all(parent, child);
    SetLastError(error);
    return false;
  }
  return true;
}

bool pipe_send(HANDLE pipe, ChannelRecord kind, const void* payload, size_t size) {
  if (size + 1 > kMessageBytes) return false;
  unsigned char message[kMessageBytes];
  message[0] = static_cast<unsigned char>(kind);
  if (size > 0) std::memcpy(message + 1, payload, size);
  DWORD written = 0;
  return WriteFile(pipe, message, static_cast<DWORD>(size + 1), &written, nullptr) != 0 &&
         written == size + 1;
}

long pipe_receive(HANDLE pipe, std::vector<unsigned char>* message) {
  message->resize(kMessageBytes);
  size_t have = 0;
  for (;;) {
    DWORD got = 0;
    if (ReadFile(pipe, message->data() + have, static_cast<DWORD>(message->size() - have), &got,
                 nullptr)) {
      have += got;
      // An empty message is no record: wait for the next.
      if (have == 0) continue;
      message->resize(have);
      return static_cast<long>(have);
    }
    if (GetLastError() != ERROR_MORE_DATA) return 0;
    // A request longer than most (a run's long names): the rest of the message, read whole.
    have += got;
    DWORD left = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, nullptr, &left) || left == 0 ||
        have + left > kLongestRequest) {
      return -1;
    }
    message->resize(have + left);
  }
}
