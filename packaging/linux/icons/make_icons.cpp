// morvane_make_icons DIR: writes the application icon into DIR in the layout of the hicolor theme,
// DIR/SIZExSIZE/apps/morvane.png, for the usual sizes, from the pixels the windows use.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "icon_scale.h"
#include "png_writer.h"
#include "res/resources.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: morvane_make_icons DIR\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const auto& pixels = morvane::res::ApplicationIconPixels();
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = root / name / "apps";
    std::filesystem::create_directories(folder);
    const auto png = morvane::packaging::EncodePng(
        size, size, morvane::packaging::ScaleByArea(pixels, morvane::res::kIconSize, size));
    std::ofstream file(folder / "morvane.png", std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!file) {
      std::cerr << "morvane_make_icons: cannot write " << (folder / "morvane.png").string() << '\n';
      return 1;
    }
  }
  return 0;
}
