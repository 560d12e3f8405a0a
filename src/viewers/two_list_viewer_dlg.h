#pragma once
// A viewer of two lists: one row per structure in the upper list and, in the lower list, the
// entries of the upper row selected by a click or by the keyboard. The import, relocation,
// delay-load import and certificate viewers are this window, each with its lists, the builders of
// their models, what a selection fills beside the lower list, and the order it opens in.

#include <string>
#include <vector>

#include "table/table_model.h"
#include "viewers/viewer_dialog.h"

namespace morvane::viewers {

class TwoListViewerDlg : public ViewerDialog {
 protected:
  // The order of the widget calls when the window opens.
  enum class Opening {
    // Both lists show their titles in full while still empty; then the upper list's rows come in.
    TitlesFirst,
    // The upper list is filled; then the lower list shows its titles.
    UpperFirst,
  };
  // The upper list, and whether its columns are fitted to its rows once they are in.
  struct UpperList {
    table::TableModel table;
    bool sized = true;
  };

  TwoListViewerDlg(int templateId, ui::Platform& platform, int upperList, int lowerList, Opening opening)
      : ViewerDialog(templateId, platform), upperList_(upperList), lowerList_(lowerList), opening_(opening) {}

  // The upper list, built once each time the window opens.
  virtual UpperList BuildUpper() = 0;
  // The lower list's column titles.
  virtual std::vector<std::string> LowerColumns() const = 0;
  // The lower list of an upper-list row: the row that holds the selection mark after a click (-1
  // while none does), or the row the keyboard selected.
  virtual table::TableModel BuildLower(int row) = 0;
  // What a row's selection fills beside the lower list; nothing unless a viewer says so.
  virtual void ShowSelected(int /*row*/) {}
  // The row whose lower list the window shows when it opens; -1 for none.
  virtual int FirstRow() const { return -1; }

  bool OnInitDialog() final;
  MessageMap ViewerMessages() const final;

 private:
  void OnClickUpper(ui::Message& message);
  void OnItemchangedUpper(ui::Message& message);
  // Empties the lower list and fills it with the row's entries.
  void ShowLower(int row);
  // The lower list's titles, the columns sized to them.
  void ShowLowerTitles();

  int upperList_;
  int lowerList_;
  Opening opening_;
};

}  // namespace morvane::viewers
