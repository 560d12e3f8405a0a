/*
 * Loads one file into an image that may be reused, stopping at the first failing step without
 * releasing what was read, which ExplainLoadFailure looks at later.
 */
#include "cli/open_image.h"

#include "pe/output_path.h"

namespace morvane::cli {

pe::LoadFailure OpenImage(const std::filesystem::path& path, pe::LoadedImage& image) {
  image.Release();
  image.filePath = path;
  image.outputPath = pe::MakeOutputPath(path);
  pe::LoadFailure failure = pe::LoadFailure::None;
  image.ReadFileToBuffer(path, failure);
  if (failure != pe::LoadFailure::None) return failure;
  // ParseImage can return false with the failure still None; NotValidPe then keeps the refusal
  // from passing as success.
  if (!image.ParseImage(failure))
    return failure == pe::LoadFailure::None ? pe::LoadFailure::NotValidPe : failure;
  if (image.Is64Bit()) return pe::LoadFailure::Image64Bit;
  return pe::LoadFailure::None;
}

}  // namespace morvane::cli
