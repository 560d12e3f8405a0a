#include "run_cli.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <sstream>

#include "cli/cli_app.h"
#include "support/pe_builder.h"

extern char** environ;

namespace morvane::cli::testing {

namespace {

std::string ReadText(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = test::ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

CliRun RunProgram(const std::vector<std::string>& args) {
  const test::TempDir streams;
  const std::string outPath = (streams.path() / "out").string();
  const std::string errPath = (streams.path() / "err").string();

  std::vector<std::string> argv{MORVANE_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  CliRun run;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  return run;
}

CliRun RunInProcess(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"morvane-cli"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  CliRun run;
  run.exitCode = RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace morvane::cli::testing
