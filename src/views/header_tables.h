#pragma once
// The six tables of the header tree, built from the loaded image.

#include "pe/loaded_image.h"
#include "ui/table_model.h"

namespace morvane::views {

ui::TableModel BuildDosHeaderTable(const pe::LoadedImage& image);
ui::TableModel BuildNtHeadersTable(const pe::LoadedImage& image);
ui::TableModel BuildFileHeaderTable(const pe::LoadedImage& image);
ui::TableModel BuildOptionalHeaderTable(const pe::LoadedImage& image);
ui::TableModel BuildDataDirectoryTable(const pe::LoadedImage& image);
ui::TableModel BuildSectionTable(const pe::LoadedImage& image);

// The names of the data-directory rows 0 to 14; the main window opens viewers by them.
const char* DataDirectoryName(int index);

}  // namespace morvane::views
