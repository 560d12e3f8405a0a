// morvane_make_windows_icon DIR: writes DIR/morvane.ico (16, 32 and 48 pixels, from the pixels the
// windows use) and DIR/morvane_icon.rc, the resource line that files it under the application
// icon's id, for the resource script of each program. Runs on the build machine, also when the
// programs are cross-built.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "ico_writer.h"
#include "icon_scale.h"
#include "res/resource_ids.h"
#include "res/resources.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: morvane_make_windows_icon DIR\n";
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(folder);
  const auto& pixels = morvane::res::ApplicationIconPixels();
  std::vector<morvane::packaging::IcoImage> images;
  for (const int size : {16, 32, 48})
    images.push_back({size, morvane::packaging::ScaleByArea(pixels, morvane::res::kIconSize, size)});
  const auto ico = morvane::packaging::EncodeIco(images);
  const std::filesystem::path icoPath = folder / "morvane.ico";
  std::ofstream icoFile(icoPath, std::ios::binary);
  icoFile.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));

  // The lowest icon id of a program is the one Explorer shows.
  std::ofstream rcFile(folder / "morvane_icon.rc");
  rcFile << morvane::res::IDR_MAINFRAME << " ICON \"" << icoPath.generic_string() << "\"\n";
  if (!icoFile || !rcFile) {
    std::cerr << "morvane_make_windows_icon: cannot write into " << folder.string() << '\n';
    return 1;
  }
  return 0;
}
