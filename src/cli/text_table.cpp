/*
 * Lays out a table in two passes: AppendTextTable first measures the titles and every row to find
 * the column widths, then writes one line for each with those widths. Measuring and padding both
 * go through TerminalText and DisplayWidth, so the blanks match the text that is shown. The titles
 * fix the number of columns: cells beyond it are neither measured nor printed, and missing cells
 * become blanks.
 */
#include "cli/text_table.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cli/terminal_text.h"

namespace morvane::cli {

namespace {

// East Asian Wide and Fullwidth ranges, enough for the CJK texts this program shows.
bool IsWide(std::uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

void AppendPadded(std::string& out, const std::string& cell, std::size_t width) {
  std::string scratch;
  const std::string_view shown = TerminalText(cell, scratch);
  out += shown;
  // The min keeps the unsigned subtraction from wrapping when a cell is wider than its column.
  out.append(width - std::min(width, DisplayWidth(shown)), ' ');
}

void AppendLine(std::string& out, const std::vector<std::string>& cells,
                const std::vector<std::size_t>& widths) {
  const std::size_t start = out.size();
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (c > 0) out += "  ";
    AppendPadded(out, c < cells.size() ? cells[c] : std::string(), widths[c]);
  }
  // The search covers all of `out`, so for a line of blanks it finds the previous line's newline;
  // `end < start` then cuts back to `start` and leaves an empty line.
  const std::size_t end = out.find_last_not_of(' ');
  out.resize(end == std::string::npos || end < start ? start : end + 1);
  out += '\n';
}

}  // namespace

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    // The lead byte gives the sequence's length and its own bits of the code point.
    std::size_t length = 1;
    std::uint32_t c = lead;
    if (lead >= 0xF0) {
      length = 4;
      c = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = 3;
      c = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
      length = 2;
      c = lead & 0x1Fu;
    }
    // A sequence cut off by the end of the text is read only as far as it goes.
    length = std::min(length, utf8.size() - i);
    // Each further byte adds six bits: E4 B8 AD gives 0x4, 0x138, then 0x4E2D, which is wide.
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3Fu);
    width += IsWide(c) ? 2u : 1u;
    i += length;
  }
  return width;
}

void AppendTextTable(std::string& out, const table::TableModel& table) {
  std::vector<std::size_t> widths(table.columns.size(), 0);
  std::string scratch;
  auto measure = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < widths.size() && c < cells.size(); ++c)
      widths[c] = std::max(widths[c], DisplayWidth(TerminalText(cells[c], scratch)));
  };
  measure(table.columns);
  for (const auto& row : table.rows) measure(row);
  AppendLine(out, table.columns, widths);
  for (const auto& row : table.rows) AppendLine(out, row, widths);
}

}  // namespace morvane::cli
