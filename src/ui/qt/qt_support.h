#pragma once
// What every part of the Qt front end shares: text conversion at the boundary, the fonts of the
// dialog templates, dialog units, the application icon, and the target of the controls' events.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QIcon>

#include <string>

#include "res/resources.h"
#include "ui/dialog.h"

namespace morvane::ui::qt {

inline QString ToQString(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

// The family that stands for a template's font on this machine: the font itself when it is
// installed, else its usual substitute, else a font with the Chinese glyphs.
QString ResolveFontFamily(const std::string& templateFamily);
// The font of a dialog template, at the template's points and weight.
QFont TemplateFont(const res::DialogTemplate& dialogTemplate);
// The font of message boxes and of windows that have no template.
QFont InterfaceFont();

// Dialog units of a font, the way the window framework measures them: the horizontal base is
// the average width of the Latin letters, the vertical base the font's height.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}
  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }
  int baseX() const { return baseX_; }
  int baseY() const { return baseY_; }

 private:
  int baseX_;
  int baseY_;
};

// The icon resource as a Qt icon (only the application icon, 128, exists).
QIcon ResourceIcon(int iconId);

// Where a control delivers its events: the window that holds it.
class EventTarget {
 public:
  virtual ~EventTarget() = default;
  // Dispatches the message to the dialog; returns it with the handler's result.
  virtual Message Send(Message message) = 0;
};

}  // namespace morvane::ui::qt
