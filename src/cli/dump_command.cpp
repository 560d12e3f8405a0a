/*
 * Dumps the header tables and directory views of one file or of many. The command collects its
 * options, and RunDump takes one of two ways: a single file is dumped directly to the output,
 * while several paths or a folder are expanded to a list, dumped in parallel and written in the
 * list's order. Text for `out` and `err` is kept apart in each FileDump, so that the writing step
 * alone decides when each reaches its stream. One file that does not open makes the exit status a
 * failure but does not stop the others.
 */
#include "cli/dump_command.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <CLI/CLI.hpp>

#include "cli/command_list.h"
#include "cli/exit_codes.h"
#include "cli/file_dump.h"
#include "cli/in_order.h"
#include "cli/progress_bar.h"
#include "cli/terminal_text.h"
#include "cli/utf8_path.h"
#include "cli/view_names.h"
#include "directories/model_support.h"
#include "directories/output_budget.h"

namespace morvane::cli {

namespace {

// No names means every view. A name given twice changes nothing, and an unknown one is skipped
// here, since the check on --view has already refused it on the command line.
ViewSet SelectedViews(const std::vector<std::string>& names) {
  ViewSet views;
  if (names.empty()) return views.set();
  for (const std::string& name : names)
    if (const auto view = ViewByName(name)) Add(views, *view);
  return views;
}

// A path that cannot be examined counts as a file, because is_directory then answers false through
// `ec` without throwing; the attempt to open it reports the trouble. A lone folder takes the way
// for many files even if it holds just one.
bool IsOneFile(const std::vector<std::string>& paths) {
  std::error_code ec;
  return paths.size() == 1 && !std::filesystem::is_directory(PathFromUtf8(paths.front()), ec);
}

std::vector<std::string> ViewNames() {
  std::vector<std::string> names;
  names.reserve(kAllViews.size());
  for (const View view : kAllViews) names.emplace_back(ViewName(view));
  return names;
}

constexpr const char* kManyFilesNote =
    "Several paths, or a folder (walked recursively, its files sorted by path): every file in the "
    "order given, on every core. With --json each file is one line (JSON Lines), a file that does "
    "not open is its {\"schema\", \"path\", \"error\", \"reason\"} line; as text each file stands under a "
    "line "
    "\"==> PATH <==\". The exit status is 1 when any file did not open. On a terminal, standard "
    "error shows the files done, files per second and the time left.";

// A size as the help states it: whole mebibytes as "N MiB", otherwise bytes.
std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  // 1048576 gives "1 MiB" and 1500000 gives "1500000 bytes". Zero is tested separately because it
  // also divides evenly and would read "0 MiB".
  if (bytes != 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Made from the numbers that the dump spends, so that the help cannot state others.
std::string BudgetNote() {
  using directories::OutputBudget;
  const std::string longest = std::to_string(directories::kLongestFileText);
  return "Texts from the file (DLL and function names) are shown up to " + longest +
         " bytes. The work and output of a dump stay in proportion to the file, whatever it says: the "
         "rows of the import lower lists (thunk entries, every row's list) may number one for every " +
         std::to_string(OutputBudget::kFileBytesPerRow) + " bytes of the file, at least " +
         std::to_string(OutputBudget::kRowFloor) +
         ", and texts from the file may take as many bytes as the file, at least " +
         SizeText(OutputBudget::kTextFloor) +
         ": what the file could hold if no list and no name shared bytes with another. What is cut is "
         "marked: in JSON a TABLE gets \"truncated\": {\"rows\": true} when rows were left out and "
         "\"cells\": [[ROW, COLUMN], ...] for texts cut short, the exports object \"truncated\": "
         "{\"boxes\": [\"NameText\"]}; in text a line \"(truncated: ...)\" under the table; and one note on "
         "standard error. --no-limit lifts the budget (texts still end at " +
         longest + " bytes).";
}

constexpr const char* kNotesNote =
    "Where a viewer's walk stops before its end marker because of the file (a name in no section, a "
    "table cut by the end of the file), a note says why, with the offset or RVA: in text a line "
    "\"(note: ...)\" under the list it belongs to; in JSON a top-level \"notes\": [{\"view\", "
    "\"text\"}, ...], absent when there is none.";

class DumpCommand final : public Command {
 public:
  const char* Name() const override { return "dump"; }
  const char* Help() const override {
    return "Print every header table and what every directory viewer shows, for one file or many.";
  }

  void Add(CLI::App& command) override {
    command.add_option("PATH", options_.paths, "PE files, or folders whose files are all dumped")->required();
    command.add_flag("--json", options_.json,
                     "JSON instead of text tables: one object per file, one line each");
    // A list option would otherwise go on taking the words after it. Without extra arguments each
    // --view takes one word, which may hold several names with commas, and a PATH that follows
    // remains a PATH.
    command
        .add_option("--view", options_.views,
                    "Only these parts; repeat the option or separate names by commas")
        ->check(CLI::IsMember(ViewNames()))
        ->delimiter(',')
        ->allow_extra_args(false);
    command.add_flag("--no-limit", options_.noLimit,
                     "Dump every list and text whole, however much work the file asks for");
    command.add_option("--jobs", options_.jobs, "Files dumped at once (default: one per core)")
        ->check(CLI::PositiveNumber);
    command.footer(std::string(kManyFilesNote) + "\n\n" + BudgetNote() + "\n\n" + kNotesNote + "\n\n" +
                   kTerminalTextNote);
  }

  int Run(std::ostream& out, std::ostream& err) override {
    // The bar is drawn only if `err` is the process's own standard error, compared by address, and
    // that is a terminal. A caller that passes another stream gets no bar.
    options_.progress = &err == &std::cerr && StandardErrorIsTerminal();
    return RunDump(options_, out, err);
  }

 private:
  DumpOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeDumpCommand() {
  return std::make_unique<DumpCommand>();
}

int RunDump(const DumpOptions& options, std::ostream& out, std::ostream& err) {
  const FileDumpOptions each{options.json, SelectedViews(options.views), !options.noLimit};
  if (IsOneFile(options.paths)) {
    // Only here is the output stream itself handed to DumpFile. In the loop below several dumps
    // are made at once, so each has to come back as text and wait for its turn.
    const FileDump dump = DumpFile(options.paths.front(), each, &out);
    out << dump.out;
    // Flushing first keeps the notes on `err` behind the dump when both streams go to the same
    // terminal.
    out.flush();
    err << dump.err;
    return dump.opened ? kExitSuccess : kExitFailure;
  }

  const std::vector<std::string> files = ExpandPaths(options.paths);
  ProgressBar bar(err, files.size(), options.progress);
  std::size_t done = 0;
  bool anyFailed = false;
  // The first function may run for several files at once and only reads shared data. The second
  // must be called once for each file, one call at a time and in list order: `done` serves as the
  // index of the file being written, and neither it nor the streams are locked.
  ForEachInOrder(
      files.size(), options.jobs, [&](std::size_t i) { return DumpFile(files[i], each); },
      [&](FileDump& dump) {
        const std::string& path = files[done];
        if (!options.json) out << (done > 0 ? "\n" : "") << "==> " << TerminalPath(path) << " <==\n";
        out << dump.out;
        if (!dump.err.empty()) {
          // The bar is drawn on `err` too, so it has to be removed before a message is written
          // there; Update draws it again afterwards.
          bar.Clear();
          err << dump.err;
        }
        // In text the refusal also goes under the file's heading, which would otherwise stand over
        // nothing to explain it.
        if (!dump.opened && !options.json) out << "(" << dump.refusal << ")\n";
        anyFailed = anyFailed || !dump.opened;
        // The count rises before the bar sees it, so the first file is reported as 1 done, and
        // only after `path` was read with the old value.
        bar.Update(++done);
      });
  bar.Clear();
  out.flush();
  return anyFailed ? kExitFailure : kExitSuccess;
}

}  // namespace morvane::cli
