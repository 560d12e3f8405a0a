/*
 * Runs the command line for a test in one of two ways and returns its exit code and output as a
 * CliRun. RunProgram starts the built program through SpawnAndWait, which has a Windows and a
 * POSIX body, with both output streams sent to files in a temporary directory that are read once
 * the child has ended. Files let the parent wait first and read later, where a full pipe would
 * block the child. RunInProcess calls RunCli directly with string streams, so a crash there takes
 * the test process down too.
 */
#include "run_cli.h"

#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the child gets
// this process's environment.
extern char** environ;
#endif

#include "cli/cli_app.h"
#include "pe/text_codec.h"
#include "support/pe_builder.h"

namespace morvane::cli::testing {

namespace {

std::string ReadText(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = test::ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

#ifdef _WIN32
// One argument quoted so that the program's CommandLineToArgvW gives it back unchanged.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  // An empty argument has to be quoted, or it would vanish from the command line. Backslashes
  // alone need no quotes.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote itself escaped.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // Backslashes at the end stand before the closing quote, so they are doubled to keep it from
  // being escaped: one becomes two.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

HANDLE CreateInheritable(const std::filesystem::path& path) {
  // The child can use the handle as a standard stream only if it is inheritable. The caller closes
  // it.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// False when the program could not be started; the exit code stays -1 when it did not exit normally.
bool SpawnAndWait(const std::vector<std::string>& argv, const std::filesystem::path& outPath,
                  const std::filesystem::path& errPath, int& exitCode) {
  std::wstring line;
  for (const std::string& arg : argv) AppendQuoted(line, pe::Utf8ToUtf16(arg));
  HANDLE out = CreateInheritable(outPath);
  HANDLE err = CreateInheritable(errPath);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring program = pe::Utf8ToUtf16(argv.front());
  // CreateProcessW may write to the command line, hence the mutable line.data(). The TRUE lets the
  // child inherit the two file handles.
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  // A process ended by an unhandled exception has a code here as well: 0xC0000005 becomes
  // -1073741819.
  if (GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
#else
// False when the program could not be started; the exit code stays -1 when it did not exit normally.
bool SpawnAndWait(const std::vector<std::string>& argv, const std::filesystem::path& outPath,
                  const std::filesystem::path& errPath, int& exitCode) {
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  pointers.reserve(args.size() + 1);
  // The pointers lead into the strings of args, a copy made because posix_spawn takes non-const
  // char pointers, so args must not change until the spawn is done.
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  // A child ended by a signal fails WIFEXITED, which leaves the caller's exit code untouched.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  return true;
}
#endif

}  // namespace

CliRun RunProgram(const std::vector<std::string>& args) {
  const test::TempDir streams;
  const std::filesystem::path outPath = streams.path() / "out";
  const std::filesystem::path errPath = streams.path() / "err";

  std::vector<std::string> argv{MORVANE_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  CliRun run;
  // A failed start gives the defaults of CliRun, exit code -1 and two empty strings.
  if (!SpawnAndWait(argv, outPath, errPath, run.exitCode)) return run;
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  return run;
}

CliRun RunInProcess(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"morvane-cli"};
  // The pointers stay valid during the call because args outlives it. The count passed on includes
  // the program name, so two arguments give 3.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  CliRun run;
  run.exitCode = RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace morvane::cli::testing
