// On-disk layout of the standard minidump format, the subset this writer produces. All records are
// little-endian and packed exactly as the format lays them out.
#pragma once

#include <cstdint>

#include "version_block.h"

namespace minidump {

// Stored little-endian, the bytes in the file read 4D 44 4D 50.
inline constexpr uint32_t kSignature = 0x504D444D;  // "MDMP"
inline constexpr uint32_t kVersion = 0xA793;

// Values for Directory::StreamType. The two Linux streams carry the text of /proc files unchanged,
// not records from this header.
enum StreamType : uint32_t {
  kThreadListStream = 3,
  kModuleListStream = 4,
  kMemoryListStream = 5,
  kExceptionStream = 6,
  kSystemInfoStream = 7,
  kLinuxProcStatusStream = 0x47670004,
  kLinuxMapsStream = 0x47670009,
};

inline constexpr uint16_t kProcessorArchitectureAmd64 = 9;
inline constexpr uint32_t kPlatformLinux = 0x8201;
// AMD64 context with control, integer and floating-point registers.
inline constexpr uint32_t kContextAmd64Full = 0x0010000B;
// Build id record of an ELF module: "BpEL" followed by the id's bytes.
inline constexpr uint32_t kCodeViewElfSignature = 0x4270454C;

#pragma pack(push, 1)

// Rva is a position counted from the start of the dump file, not a memory address. The writer
// leaves both fields 0 for data it does not have, such as a missing build id.
struct LocationDescriptor {
  uint32_t DataSize;
  uint32_t Rva;
};

struct MemoryDescriptor {
  uint64_t StartOfMemoryRange;
  LocationDescriptor Memory;
};

// Written twice: first with no streams to hold its place, then again once the count is known.
struct Header {
  uint32_t Signature;
  uint32_t Version;
  uint32_t NumberOfStreams;
  uint32_t StreamDirectoryRva;
  uint32_t CheckSum;
  uint32_t TimeDateStamp;
  uint64_t Flags;
};

// The writer reserves 7 entries of 12 bytes after the 32-byte header, so stream data starts at 32
// + 84 = 116. Entries left over stay zero.
struct Directory {
  uint32_t StreamType;
  LocationDescriptor Location;
};

struct Thread {
  uint32_t ThreadId;
  uint32_t SuspendCount;
  uint32_t PriorityClass;
  uint32_t Priority;
  uint64_t Teb;
  MemoryDescriptor Stack;
  LocationDescriptor ThreadContext;
};

struct Uint128 {
  uint64_t low;
  uint64_t high;
};

// Rip ends at byte 256, where FltSave begins. The writer copies the kernel's floating-point state
// there whole and leaves VectorRegister zero.
struct ContextAmd64 {
  uint64_t P1Home, P2Home, P3Home, P4Home, P5Home, P6Home;
  uint32_t ContextFlags;
  uint32_t MxCsr;
  uint16_t SegCs, SegDs, SegEs, SegFs, SegGs, SegSs;
  uint32_t EFlags;
  uint64_t Dr0, Dr1, Dr2, Dr3, Dr6, Dr7;
  uint64_t Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi;
  uint64_t R8, R9, R10, R11, R12, R13, R14, R15;
  uint64_t Rip;
  uint8_t FltSave[512];  // the FXSAVE image
  Uint128 VectorRegister[26];
  uint64_t VectorControl;
  uint64_t DebugControl;
  uint64_t LastBranchToRip;
  uint64_t LastBranchFromRip;
  uint64_t LastExceptionToRip;
  uint64_t LastExceptionFromRip;
};

struct Exception {
  uint32_t ExceptionCode;
  uint32_t ExceptionFlags;
  uint64_t ExceptionRecord;
  uint64_t ExceptionAddress;
  uint32_t NumberParameters;
  // Spelled-out padding that puts ExceptionInformation at byte 32, a multiple of 8.
  uint32_t UnusedAlignment;
  uint64_t ExceptionInformation[15];
};

struct ExceptionStream {
  uint32_t ThreadId;
  uint32_t Alignment;
  Exception ExceptionRecord;
  // Points at the same context bytes as the faulting thread's entry in the thread list.
  LocationDescriptor ThreadContext;
};

struct SystemInfo {
  uint16_t ProcessorArchitecture;
  uint16_t ProcessorLevel;
  uint16_t ProcessorRevision;
  uint8_t NumberOfProcessors;
  uint8_t ProductType;
  uint32_t MajorVersion;
  uint32_t MinorVersion;
  uint32_t BuildNumber;
  uint32_t PlatformId;
  uint32_t CSDVersionRva;
  uint16_t SuiteMask;
  uint16_t Reserved2;
  // Filled in the order ebx, edx, ecx, in which CPUID leaf 0 spells the vendor's name.
  uint32_t VendorId[3];
  uint32_t VersionInformation;
  uint32_t FeatureInformation;
  uint32_t AmdExtendedCpuFeatures;
};

// Packing matters here: Reserved0 falls at byte 92, and default alignment would move it to 96 and
// grow the record from 108 bytes to 112, shifting each later entry in the list.
struct Module {
  uint64_t BaseOfImage;
  uint32_t SizeOfImage;
  uint32_t CheckSum;
  uint32_t TimeDateStamp;
  uint32_t ModuleNameRva;
  VS_FIXEDFILEINFO VersionInfo;
  LocationDescriptor CvRecord;
  LocationDescriptor MiscRecord;
  uint64_t Reserved0;
  uint64_t Reserved1;
};

#pragma pack(pop)

// These sizes are fixed by the format; a failure means a field or the packing changed and readers
// would misplace what follows.
static_assert(sizeof(Header) == 32);
static_assert(sizeof(Directory) == 12);
static_assert(sizeof(Thread) == 48);
static_assert(sizeof(ContextAmd64) == 1232);
static_assert(sizeof(Exception) == 152);
static_assert(sizeof(ExceptionStream) == 168);
static_assert(sizeof(SystemInfo) == 56);
static_assert(sizeof(Module) == 108);

}  // namespace minidump
