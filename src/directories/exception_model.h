#pragma once
// What the command line shows of an x64 image's exception directory: its RUNTIME_FUNCTION entries,
// each a function's start, end and unwind data. No window shows it: the windows open PE32 images
// only, whose exception directory has no format of its own.

#include "pe/loaded_image.h"
#include "table/table_model.h"

namespace morvane::directories {

// Columns "序号", "FOA", "BeginAddress", "EndAddress", "UnwindInfoAddress" and one row per 12-byte
// entry of the directory's Size (input.directorySize) that lies whole in the file. No rows when the
// directory cannot be placed; entries cut by the end of the file get a note. The work is linear in
// the file: an entry takes 12 of its bytes.
table::TableModel BuildExceptionTable(const pe::DirectoryInput& input);

}  // namespace morvane::directories
