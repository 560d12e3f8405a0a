#pragma once
// Why a file did not open, as the command line tells it: the window's message for the failure and
// the reason behind it (the file is missing, unreadable, empty, a folder, too short or no PE file),
// with the file's path.

#include <string>
#include <string_view>

#include "pe/load_failure.h"
#include "pe/loaded_image.h"

namespace morvane::cli {

struct OpenRefusal {
  std::string_view message;  // the window's text, as LoadFailureText gives it
  std::string reason;        // in English, without the path: "no such file", "the file is empty"...
};

// Looks at `path` (UTF-8) again, and at the bytes `image` holds after a failed Load, to say why
// `failure` happened.
OpenRefusal ExplainLoadFailure(const std::string& path, pe::LoadFailure failure,
                               const pe::LoadedImage& image);

// "morvane-cli: PATH: MESSAGE: REASON", without the line feed.
std::string RefusalLine(const std::string& path, const OpenRefusal& refusal);

}  // namespace morvane::cli
