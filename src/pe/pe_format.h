#pragma once
// Our own definitions of the PE/COFF on-disk structures (PE32 and PE32+), from the published layout.
// They are never overlaid on file bytes: decoders read field by field at offsetof(...) through
// ByteView. The structs only name the fields, their widths and their offsets.

#include <cstddef>
#include <cstdint>

namespace morvane::pe {

constexpr std::uint16_t kDosSignature = 0x5A4D;     // "MZ"
constexpr std::uint32_t kNtSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kOptionalHeader32Magic = 0x10B;
constexpr std::uint16_t kOptionalHeader64Magic = 0x20B;
constexpr std::uint32_t kNumberOfDirectoryEntries = 16;

// Indices of the data directory entries that Morvane reads.
enum class DataDirectoryIndex : std::uint32_t {
  Export = 0,
  Import = 1,
  Resource = 2,
  Exception = 3,
  Security = 4,  // its VirtualAddress is a file offset: the certificate table is never mapped
  BaseRelocation = 5,
  Debug = 6,
  Architecture = 7,
  GlobalPtr = 8,
  Tls = 9,
  LoadConfig = 10,
  BoundImport = 11,
  Iat = 12,
  DelayImport = 13,
  Clr = 14,  // the COR20 header of a .NET image
};

constexpr std::uint32_t kOrdinalFlag32 = 0x80000000;
constexpr std::uint64_t kOrdinalFlag64 = 0x8000000000000000;

// Section characteristics that say what a section holds (each counted in its own optional-header size).
constexpr std::uint32_t kScnCntCode = 0x00000020;
constexpr std::uint32_t kScnCntInitializedData = 0x00000040;
constexpr std::uint32_t kScnCntUninitializedData = 0x00000080;
constexpr std::uint32_t kResourceHighBit = 0x80000000;

struct ImageDosHeader {
  std::uint16_t e_magic, e_cblp, e_cp, e_crlc, e_cparhdr, e_minalloc, e_maxalloc, e_ss, e_sp, e_csum, e_ip,
      e_cs, e_lfarlc, e_ovno;
  std::uint16_t e_res[4];
  std::uint16_t e_oemid, e_oeminfo;
  std::uint16_t e_res2[10];
  std::uint32_t e_lfanew;
};
static_assert(sizeof(ImageDosHeader) == 64);

struct ImageFileHeader {
  std::uint16_t Machine, NumberOfSections;
  std::uint32_t TimeDateStamp, PointerToSymbolTable, NumberOfSymbols;
  std::uint16_t SizeOfOptionalHeader, Characteristics;
};
static_assert(sizeof(ImageFileHeader) == 20);
// FileHeader.Machine of an x64 image.
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;

struct ImageDataDirectory {
  std::uint32_t VirtualAddress, Size;
};
static_assert(sizeof(ImageDataDirectory) == 8);

struct ImageOptionalHeader32 {
  std::uint16_t Magic;
  std::uint8_t MajorLinkerVersion, MinorLinkerVersion;
  std::uint32_t SizeOfCode, SizeOfInitializedData, SizeOfUninitializedData, AddressOfEntryPoint, BaseOfCode,
      BaseOfData, ImageBase, SectionAlignment, FileAlignment;
  std::uint16_t MajorOperatingSystemVersion, MinorOperatingSystemVersion, MajorImageVersion,
      MinorImageVersion, MajorSubsystemVersion, MinorSubsystemVersion;
  std::uint32_t Win32VersionValue, SizeOfImage, SizeOfHeaders, CheckSum;
  std::uint16_t Subsystem, DllCharacteristics;
  std::uint32_t SizeOfStackReserve, SizeOfStackCommit, SizeOfHeapReserve, SizeOfHeapCommit, LoaderFlags,
      NumberOfRvaAndSizes;
  ImageDataDirectory DataDirectory[kNumberOfDirectoryEntries];
};
static_assert(sizeof(ImageOptionalHeader32) == 224);
static_assert(offsetof(ImageOptionalHeader32, DataDirectory) == 96);

struct ImageNtHeaders32 {
  std::uint32_t Signature;
  ImageFileHeader FileHeader;
  ImageOptionalHeader32 OptionalHeader;
};
static_assert(sizeof(ImageNtHeaders32) == 248);
static_assert(offsetof(ImageNtHeaders32, FileHeader) == 4);
static_assert(offsetof(ImageNtHeaders32, OptionalHeader) == 24);

// PE32+: ImageBase and the stack and heap sizes are 8 bytes, and there is no BaseOfData.
struct ImageOptionalHeader64 {
  std::uint16_t Magic;
  std::uint8_t MajorLinkerVersion, MinorLinkerVersion;
  std::uint32_t SizeOfCode, SizeOfInitializedData, SizeOfUninitializedData, AddressOfEntryPoint, BaseOfCode;
  std::uint64_t ImageBase;
  std::uint32_t SectionAlignment, FileAlignment;
  std::uint16_t MajorOperatingSystemVersion, MinorOperatingSystemVersion, MajorImageVersion,
      MinorImageVersion, MajorSubsystemVersion, MinorSubsystemVersion;
  std::uint32_t Win32VersionValue, SizeOfImage, SizeOfHeaders, CheckSum;
  std::uint16_t Subsystem, DllCharacteristics;
  std::uint64_t SizeOfStackReserve, SizeOfStackCommit, SizeOfHeapReserve, SizeOfHeapCommit;
  std::uint32_t LoaderFlags, NumberOfRvaAndSizes;
  ImageDataDirectory DataDirectory[kNumberOfDirectoryEntries];
};
static_assert(sizeof(ImageOptionalHeader64) == 240);
static_assert(offsetof(ImageOptionalHeader64, DataDirectory) == 112);
// The fields both layouts hold at the same offsets.
static_assert(offsetof(ImageOptionalHeader64, SizeOfImage) == offsetof(ImageOptionalHeader32, SizeOfImage));
static_assert(offsetof(ImageOptionalHeader64, SizeOfHeaders) ==
              offsetof(ImageOptionalHeader32, SizeOfHeaders));

struct ImageSectionHeader {
  std::uint8_t Name[8];
  std::uint32_t VirtualSize;  // the Misc union
  std::uint32_t VirtualAddress, SizeOfRawData, PointerToRawData, PointerToRelocations, PointerToLinenumbers;
  std::uint16_t NumberOfRelocations, NumberOfLinenumbers;
  std::uint32_t Characteristics;
};
static_assert(sizeof(ImageSectionHeader) == 40);

// IMAGE_COR20_HEADER: the runtime header of a .NET image, at data directory 14.
struct ImageCor20Header {
  std::uint32_t cb;
  std::uint16_t MajorRuntimeVersion, MinorRuntimeVersion;
  ImageDataDirectory MetaData;
  std::uint32_t Flags;
  std::uint32_t EntryPointToken;  // an RVA when Flags has COMIMAGE_FLAGS_NATIVE_ENTRYPOINT
  ImageDataDirectory Resources, StrongNameSignature, CodeManagerTable, VTableFixups, ExportAddressTableJumps,
      ManagedNativeHeader;
};
static_assert(sizeof(ImageCor20Header) == 72);

struct ImageExportDirectory {
  std::uint32_t Characteristics, TimeDateStamp;
  std::uint16_t MajorVersion, MinorVersion;
  std::uint32_t Name, Base, NumberOfFunctions, NumberOfNames, AddressOfFunctions, AddressOfNames,
      AddressOfNameOrdinals;
};
static_assert(sizeof(ImageExportDirectory) == 40);

struct ImageImportDescriptor {
  std::uint32_t OriginalFirstThunk, TimeDateStamp, ForwarderChain, Name, FirstThunk;
};
static_assert(sizeof(ImageImportDescriptor) == 20);

struct ImageBaseRelocation {
  std::uint32_t VirtualAddress, SizeOfBlock;
};
static_assert(sizeof(ImageBaseRelocation) == 8);

struct ImageTlsDirectory32 {
  std::uint32_t StartAddressOfRawData, EndAddressOfRawData, AddressOfIndex, AddressOfCallBacks,
      SizeOfZeroFill, Characteristics;
};
static_assert(sizeof(ImageTlsDirectory32) == 24);

struct ImageTlsDirectory64 {
  std::uint64_t StartAddressOfRawData, EndAddressOfRawData, AddressOfIndex, AddressOfCallBacks;
  std::uint32_t SizeOfZeroFill, Characteristics;
};
static_assert(sizeof(ImageTlsDirectory64) == 40);

// An x64 exception-directory entry (RUNTIME_FUNCTION): a function's range and its unwind data.
struct ImageRuntimeFunctionEntry {
  std::uint32_t BeginAddress, EndAddress, UnwindInfoAddress;
};
static_assert(sizeof(ImageRuntimeFunctionEntry) == 12);

struct ImageDebugDirectory {
  std::uint32_t Characteristics, TimeDateStamp;
  std::uint16_t MajorVersion, MinorVersion;
  std::uint32_t Type, SizeOfData, AddressOfRawData, PointerToRawData;
};
static_assert(sizeof(ImageDebugDirectory) == 28);

struct ImageResourceDirectory {
  std::uint32_t Characteristics, TimeDateStamp;
  std::uint16_t MajorVersion, MinorVersion, NumberOfNamedEntries, NumberOfIdEntries;
};
static_assert(sizeof(ImageResourceDirectory) == 16);

struct ImageResourceDirectoryEntry {
  std::uint32_t Name, OffsetToData;
};
static_assert(sizeof(ImageResourceDirectoryEntry) == 8);

struct ImageResourceDataEntry {
  std::uint32_t OffsetToData, Size, CodePage, Reserved;
};
static_assert(sizeof(ImageResourceDataEntry) == 16);

// Offset of a field within its structure, as a 64-bit number for ByteView arithmetic.
#define MORVANE_FIELD_OFFSET(Struct, member) static_cast<std::uint64_t>(offsetof(Struct, member))

}  // namespace morvane::pe
