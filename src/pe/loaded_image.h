#pragma once
// The open file: its block, the positions of its headers and directories, and its layout.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "pe/byte_view.h"
#include "pe/load_failure.h"
#include "pe/pe_layout.h"

namespace morvane::pe {

// What a directory viewer reads: the directory's file offset inside the block (0 when the
// directory is not there, the same as "equal to the start of the block"), the layout to
// translate its RVAs, and the block itself with its size.
struct DirectoryInput {
  std::uint32_t directory = 0;
  const PeLayout* layout = nullptr;
  ByteView base;
  std::uint32_t directorySize = 0;  // used by the relocation viewer only
};

struct LoadedImage {
  LoadedImage() = default;
  // The layout reads the block it was made for: a copy would read another image's block.
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;
  LoadedImage(LoadedImage&&) = default;  // the block moves with its storage, so the layout stays valid
  LoadedImage& operator=(LoadedImage&&) = default;

  std::filesystem::path filePath;
  std::filesystem::path outputPath;
  std::vector<std::uint8_t> buffer;
  bool holdsBuffer = false;  // the block is held (it may be empty only while not held)
  std::uint32_t fileSize = 0;

  // File offsets of the headers; valid only while `parsed` is true.
  std::uint32_t dosHeader = 0;
  std::uint32_t ntHeaders = 0;
  std::uint32_t fileHeader = 0;
  std::uint32_t optionalHeader = 0;
  std::uint32_t dataDirectory = 0;
  std::uint32_t sectionTable = 0;
  // File offsets of the directories; 0 means the directory is not there or cannot be placed.
  std::uint32_t exportDirectory = 0;
  std::uint32_t importDirectory = 0;
  std::uint32_t relocDirectory = 0;
  std::uint32_t tlsDirectory = 0;
  std::uint32_t resourceDirectory = 0;
  PeLayout layout;
  bool parsed = false;

  // Reads the whole file at path into a new block. Returns its size, or 0 with `failure` set.
  std::uint32_t ReadFileToBuffer(const std::filesystem::path& path, LoadFailure& failure);
  // Takes bytes already in memory as the block (the appender's output, tests, fuzzing).
  void AdoptBuffer(std::vector<std::uint8_t> bytes);
  // Checks the signatures and that every header lies in the block, and sets every position.
  // False with `failure` NotValidPe for a bad file, or with None when no block is held.
  bool ParseImage(LoadFailure& failure);
  // The optional header's Magic is the 64-bit one.
  bool Is64Bit() const;
  // Drops the block and every position.
  void Release();

  ByteView view() const { return ByteView(buffer.data(), holdsBuffer ? buffer.size() : 0); }
  std::uint32_t dataDirectoryField(std::uint32_t index, bool size) const;

  DirectoryInput exportInput() const { return {exportDirectory, &layout, view(), 0}; }
  DirectoryInput importInput() const { return {importDirectory, &layout, view(), 0}; }
  DirectoryInput relocInput() const { return {relocDirectory, &layout, view(), dataDirectoryField(5, true)}; }
  DirectoryInput tlsInput() const { return {tlsDirectory, &layout, view(), 0}; }
  DirectoryInput resourceInput() const { return {resourceDirectory, &layout, view(), 0}; }

 private:
  void clearPositions();
};

}  // namespace morvane::pe
