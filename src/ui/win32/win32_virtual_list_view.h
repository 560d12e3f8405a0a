#pragma once
// The virtual list over a SysListView32 created with LVS_OWNERDATA: the control knows only the
// number of rows and asks for the texts of the rows it draws (LVN_GETDISPINFOW); each cell's
// highlighted characters are painted in custom draw (NM_CUSTOMDRAW), in a fixed-pitch font. The
// moving keys go to the dialog instead of moving the control's own focus.

#include <functional>
#include <string>

#include "ui/widgets.h"
#include "ui/win32/win32_api.h"

namespace morvane::ui::win32 {

class Win32VirtualListView : public VirtualListView {
 public:
  // send delivers a message of the list to its dialog.
  Win32VirtualListView(HWND list, std::function<void(Message)> send);
  ~Win32VirtualListView() override;
  Win32VirtualListView(const Win32VirtualListView&) = delete;
  Win32VirtualListView& operator=(const Win32VirtualListView&) = delete;

  // VirtualListView
  void SetSource(Source source) override;
  int RowCount() const override { return source_.rowCount; }
  void Redraw() override;
  void SetCurrentRow(int row) override;
  int CurrentRow() const override { return currentRow_; }
  int RowsPerPage() const override;

  // Answers the control's request for a cell's text.
  void AnswerDisplayInfo(NMLVDISPINFOW& info) const;
  // The answer to NM_CUSTOMDRAW: the highlighted cells are drawn here.
  LRESULT CustomDraw(NMLVCUSTOMDRAW& draw) const;
  // NM_CLICK on a row: it becomes the current one and the dialog hears of it.
  void Clicked(int row);
  HWND hwnd() const { return hwnd_; }
  const Source& source() const { return source_; }

 private:
  static LRESULT CALLBACK KeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                  DWORD_PTR self);
  void DrawCell(HDC dc, int row, int column, TextSpan span) const;

  HWND hwnd_;
  std::function<void(Message)> send_;
  HFONT font_ = nullptr;
  Source source_;
  int currentRow_ = -1;
};

}  // namespace morvane::ui::win32
