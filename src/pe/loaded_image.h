#pragma once
// The open file: its block, the positions of its headers and directories, and its layout.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "pe/byte_view.h"
#include "pe/load_failure.h"
#include "pe/pe_format.h"
#include "pe/pe_layout.h"
#include "pe/shared_block.h"

namespace morvane::pe {

// What a directory viewer reads: the directory's file offset inside the block (none when the image
// has no such directory or it cannot be placed), the layout to translate its RVAs, and the block
// itself with its size. The layout holds the block, so an input stays readable however long it is
// kept.
struct DirectoryInput {
  std::optional<std::uint32_t> directory;
  PeLayout layout;
  ByteView base;
  std::uint32_t directorySize = 0;  // the entry's Size, for the viewers that walk within it
};

// How Load takes the file's bytes: a copy of its own that no later change to the file can touch (a
// window that stays open), or a read-only mapping that reads only what is looked at (a reader done
// within moments; see MapFileBlock).
enum class FileAccess { Copy, Map };

// Which images Load opens: the windows read PE32 only and refuse PE32+ (Image64Bit); the command
// line reads both.
enum class ImageWidths { Pe32, Pe32AndPe32Plus };

class LoadedImage {
 public:
  // A copy shares the block, which is never written. A move takes the paths too and leaves the
  // source empty, as after Release; it allocates nothing and cannot throw.
  LoadedImage() = default;
  LoadedImage(const LoadedImage&) = default;
  LoadedImage& operator=(const LoadedImage&) = default;
  LoadedImage(LoadedImage&& other) noexcept;
  LoadedImage& operator=(LoadedImage&& other) noexcept;

  // Opens a file as the main window does: drops the old block, takes the path and the output path
  // beside it, takes the file's bytes as `access` says (the window reads the file whole), checks
  // them and refuses a 64-bit image unless `widths` takes it. None when it is open.
  LoadFailure Load(const std::filesystem::path& path, FileAccess access = FileAccess::Copy,
                   ImageWidths widths = ImageWidths::Pe32);
  // Reads the whole file at path into a new block, or maps it. None, or why it could not be read.
  LoadFailure ReadFileToBuffer(const std::filesystem::path& path, FileAccess access = FileAccess::Copy);
  // Takes bytes already in memory as the block (the appender's output, tests, fuzzing).
  void AdoptBuffer(std::vector<std::uint8_t> bytes);
  // Checks the signatures and that every header lies in the block, and sets every position (the
  // data directories of a PE32+ image follow its longer optional header).
  // None, or NotValidPe for a bad file or when no block is held.
  LoadFailure ParseImage();
  // The optional header's Magic is the 64-bit one.
  bool Is64Bit() const;
  // Drops the block and every position; the paths stay.
  void Release();

  const std::filesystem::path& filePath() const { return filePath_; }
  const std::filesystem::path& outputPath() const { return outputPath_; }
  ByteView view() const { return block_.view(); }
  const SharedBlock& block() const { return block_; }
  std::uint32_t fileSize() const { return static_cast<std::uint32_t>(block_.size()); }
  bool parsed() const { return parsed_; }

  // File offsets of the headers; valid only while parsed() is true.
  std::uint32_t dosHeader() const { return dosHeader_; }
  std::uint32_t ntHeaders() const { return ntHeaders_; }
  std::uint32_t fileHeader() const { return fileHeader_; }
  std::uint32_t optionalHeader() const { return optionalHeader_; }
  std::uint32_t dataDirectory() const { return dataDirectory_; }
  std::uint32_t sectionTable() const { return sectionTable_; }
  // File offsets of the directories; 0 means the directory is not there or cannot be placed.
  std::uint32_t exportDirectory() const { return exportDirectory_; }
  std::uint32_t importDirectory() const { return importDirectory_; }
  std::uint32_t relocDirectory() const { return relocDirectory_; }
  std::uint32_t tlsDirectory() const { return tlsDirectory_; }
  std::uint32_t resourceDirectory() const { return resourceDirectory_; }
  const PeLayout& layout() const { return layout_; }

  // The VirtualAddress (or, with size, the Size) of a data directory entry; 0 when not parsed.
  std::uint32_t dataDirectoryField(DataDirectoryIndex index, bool size) const;

  // Data-directory entry `index`'s directory placed through the section table (none when its
  // VirtualAddress is 0 or cannot be placed), with the entry's Size.
  DirectoryInput directoryInput(DataDirectoryIndex index) const;
  // Where the bytes that the headers and the sections claim end: SizeOfHeaders, or the furthest
  // PointerToRawData + SizeOfRawData of a section, exactly as the section table says. 0 when not
  // parsed; it may lie past the end of the file.
  std::uint64_t rawDataEnd() const;

 private:
  void clearPositions();

  std::filesystem::path filePath_;
  std::filesystem::path outputPath_;
  SharedBlock block_;
  std::uint32_t dosHeader_ = 0;
  std::uint32_t ntHeaders_ = 0;
  std::uint32_t fileHeader_ = 0;
  std::uint32_t optionalHeader_ = 0;
  std::uint32_t dataDirectory_ = 0;
  std::uint32_t sectionTable_ = 0;
  std::uint32_t exportDirectory_ = 0;
  std::uint32_t importDirectory_ = 0;
  std::uint32_t relocDirectory_ = 0;
  std::uint32_t tlsDirectory_ = 0;
  std::uint32_t resourceDirectory_ = 0;
  PeLayout layout_;
  bool parsed_ = false;
};

}  // namespace morvane::pe
