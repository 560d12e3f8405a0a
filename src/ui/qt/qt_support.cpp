#include "ui/qt/qt_support.h"

#include <QtCore/QStringList>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include "res/resource_ids.h"

namespace morvane::ui::qt {

namespace {

// Fonts with the Simplified Chinese glyphs, in order of preference, for when a template's own
// font and its substitutes are not installed.
const QStringList kChineseFallbacks = {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei",  "Noto Sans CJK SC",
                                       "Noto Sans SC",        "Source Han Sans SC", "Droid Sans Fallback"};

QStringList Candidates(const std::string& family) {
  const QString name = ToQString(family);
  // 楷体 (KaiTi) and its free look-alikes.
  if (name == QStringLiteral("楷体") || name.compare("KaiTi", Qt::CaseInsensitive) == 0 ||
      name == QStringLiteral("楷体_GB2312"))
    return {"楷体", "KaiTi", "AR PL UKai CN", "AR PL KaitiM GB"};
  // A Chinese system stands SimSun in for the dialog font "MS Shell Dlg".
  if (name.startsWith("MS Shell Dlg", Qt::CaseInsensitive))
    return {"MS Shell Dlg", "SimSun", "宋体", "AR PL UMing CN"};
  return {name};
}

bool Installed(const QString& family) {
  return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

}  // namespace

QString ResolveFontFamily(const std::string& templateFamily) {
  for (const QString& candidate : Candidates(templateFamily) + kChineseFallbacks)
    if (Installed(candidate)) return candidate;
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont TemplateFont(const res::DialogTemplate& dialogTemplate) {
  QFont font(ResolveFontFamily(dialogTemplate.fontName));
  font.setPointSize(dialogTemplate.fontPoints > 0 ? dialogTemplate.fontPoints : 9);
  if (dialogTemplate.fontWeight > 0) font.setWeight(static_cast<QFont::Weight>(dialogTemplate.fontWeight));
  return font;
}

QFont InterfaceFont() {
  QFont font(ResolveFontFamily("MS Shell Dlg"));
  font.setPointSize(9);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width of the 52 Latin letters, rounded: (width / 26 + 1) / 2.
  const int width =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = (width / 26 + 1) / 2;
  baseY_ = metrics.height();
}

// units * base / 4 (and / 8), rounded to the nearest pixel as MulDiv rounds.
int DialogUnits::X(int units) const {
  return (units * baseX_ * 2 + (units >= 0 ? 4 : -4)) / 8;
}
int DialogUnits::Y(int units) const {
  return (units * baseY_ * 2 + (units >= 0 ? 8 : -8)) / 16;
}

QIcon ResourceIcon(int iconId) {
  if (iconId != res::IDR_MAINFRAME) return {};
  static const QIcon icon = [] {
    const auto& pixels = res::ApplicationIconPixels();
    QImage image(res::kIconSize, res::kIconSize, QImage::Format_ARGB32);
    for (int y = 0; y < res::kIconSize; ++y)
      for (int x = 0; x < res::kIconSize; ++x)
        image.setPixel(x, y,
                       pixels[static_cast<std::size_t>(y) * res::kIconSize + static_cast<std::size_t>(x)]);
    return QIcon(QPixmap::fromImage(image));
  }();
  return icon;
}

}  // namespace morvane::ui::qt
