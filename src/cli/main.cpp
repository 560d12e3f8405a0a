// morvane-cli: the tables, viewers and tools of Morvane on the command line.

#include <iostream>

#include "cli/cli_app.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>
#include <vector>

#include "pe/text_codec.h"

namespace {

// A console shows the UTF-8 output as text; redirected output is the same bytes either way.
class ConsoleOutputUtf8 {
 public:
  ConsoleOutputUtf8() : saved_(GetConsoleOutputCP()) {
    if (saved_ != 0) SetConsoleOutputCP(CP_UTF8);
  }
  ~ConsoleOutputUtf8() {
    if (saved_ != 0) SetConsoleOutputCP(saved_);
  }
  ConsoleOutputUtf8(const ConsoleOutputUtf8&) = delete;
  ConsoleOutputUtf8& operator=(const ConsoleOutputUtf8&) = delete;

 private:
  UINT saved_;
};

}  // namespace

// The wide entry point (-municode) receives every argument whole, whatever the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  // Binary streams: '\n' stays '\n', so the output is byte for byte the Linux program's.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const ConsoleOutputUtf8 console;
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(morvane::pe::Utf16ToUtf8(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& arg : args) pointers.push_back(arg.c_str());
  pointers.push_back(nullptr);

  std::ios_base::sync_with_stdio(false);
  const int code = morvane::cli::RunCli(argc, pointers.data(), std::cout, std::cerr);
  std::cout.flush();
  return code;
}
#else
int main(int argc, char** argv) {
  // A dump writes many small pieces; the streams need not keep in step with C stdio.
  std::ios_base::sync_with_stdio(false);
  return morvane::cli::RunCli(argc, argv, std::cout, std::cerr);
}
#endif
