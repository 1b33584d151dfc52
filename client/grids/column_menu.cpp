/*
 * Builds a drop-down of sort and group buttons, a search box and a list with check marks, and
 * passes the user's choice to the grid. Open gives the filter item's distinct values to listView_,
 * which list_ shows through listSource_, and checks the rows the present filter names. A command
 * that changes the grid reads what it needs from the list, calls CloseMenu and only then calls the
 * grid, and that order must stay.
 */
#include "client/grids/column_menu.h"

#include <algorithm>

#include "client/grids/sort_glyphs.h"
#include "client/ui/flat_edit.h"
#include "client/ui/link_list.h"
#include "platform/controls/screen_cursor.h"
#include "platform/graphics/screen.h"
#include "platform/text/cp1252.h"

namespace kuv {

void TFilterButton::Paint() {
  TCanvas& canvas = Canvas();
  const TColor brush = canvas.Brush.Color;
  canvas.Brush = {Color(), TBrushStyle::bsSolid};
  canvas.FillRect({0, 0, Width(), Height()});
  canvas.Font = Font();
  // A clear brush lets the caption stand on the face filled above instead of painting its own
  // background.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextOut(20, 1, Caption());
  if (Glyph() && !Glyph()->Empty()) Glyph()->Draw(*canvas.Handle(), {0, 0, Glyph()->Width(), Glyph()->Height()});
  canvas.Brush = {brush, TBrushStyle::bsSolid};
}

TColumnMenu::TColumnMenu(TDBGridEx& grid, TField& field)
    : grid_(grid), field_(field), fieldName_(field.FieldName()) {
  SetColor(clBtnFace);
  SetFont(grid.Font());
  // Closing frees the form, so no pointer to it may be kept past that; the destructor tells the
  // grid.
  OnClose = [](TCustomForm*, TCloseAction& action) { action = TCloseAction::caFree; };
  AddButton(ascButton_, std::string("Ordenação Crescente"_w), "ordc", 0);
  AddButton(descButton_, std::string("Ordenação Decrescente"_w), "ordd", 1);
  AddButton(groupButton_, "Agrupar por esta coluna", "ordd", 2);
  searchEdit_ = std::make_unique<TFlatEdit>();
  searchEdit_->SetEmptyText("Pesquisar");
  searchEdit_->OnChange = [this](TControl*) { Search(); };
  // The tops run on from the three buttons: 3 * 20 = 60 for the edit, then 60 + 21 = 81 for the
  // spacer.
  searchEdit_->SetBounds(0, 3 * kButtonHeight, 100, 21);
  searchEdit_->SetAlign(TAlign::alTop);
  searchEdit_->SetParent(this);
  spacer_.SetBounds(0, 3 * kButtonHeight + 21, 100, 5);
  spacer_.SetAlign(TAlign::alTop);
  spacer_.SetParent(this);
  // The recordset belongs to the grid's filter item, so the view must not free it.
  listView_.OwnsRecordset = false;
  // The distinct values carry the grid's transaction name: opening must not send its call.
  listView_.ExecuteEnabled = false;
  listSource_.SetDataSet(&listView_);
  list_.SetBorderStyle(TBorderStyle::bsNone);
  list_.SetOptions((list_.Options() & ~Opt(TDBGridExOption::dgeTitles)) | Opt(TDBGridExOption::dgeMultiSelect));
  list_.SetAlign(TAlign::alClient);
  list_.SetParent(this);
  list_.SetDataSource(&listSource_);
  links_ = std::make_unique<TLinkList>();
  TLink* ok = links_->Links().Add();
  ok->SetCaption("OK");
  ok->OnClick = [this](TLink*) { OkClick(); };
  TLink* cancel = links_->Links().Add();
  cancel->SetCaption("Cancelar");
  cancel->OnClick = [this](TLink*) { CancelClick(); };
  links_->SetAlign(TAlign::alBottom);
  links_->SetParent(this);
}

TColumnMenu::~TColumnMenu() {
  Destroying();
  // Detaches the list while its source and view still exist; after CloseMenu this is already done
  // and changes nothing.
  list_.SetDataSource(nullptr);
  grid_.ColumnMenuDestroyed(this);
}

void TColumnMenu::AddButton(TFilterButton& button, const std::string& caption, const char* glyph, int32_t top) {
  button.SetCaption(caption);
  button.SetFlat(true);
  button.SetGlyph(SortGlyph(glyph));
  button.SetBounds(0, top * kButtonHeight, 100, kButtonHeight);
  button.SetAlign(TAlign::alTop);
  button.OnClick = [this](TControl* sender) { ButtonClick(sender); };
  button.SetParent(this);
}

void TColumnMenu::AdjustClientRect(TRect& rect) {
  rect = {rect.Left + kBorderWidth, rect.Top + kBorderWidth, rect.Right - kBorderWidth, rect.Bottom - kBorderWidth};
}

void TColumnMenu::Open() {
  ScreenCursor() = crHourGlass;
  RunThen(
      [&] {
        TFilterItem& item = grid_.GetFilterItem(fieldName_);
        list_.HandleNeeded();  // the list counts the rows it shows only with a window
        // The view is closed before it is given another recordset. The columns are rebuilt from
        // the opened view before the last one is fitted, and the rows are checked at the end.
        listView_.Close();
        listView_.SetClientRecordset(item.DistinctValues.get());
        listView_.Open();
        list_.Columns().RebuildColumns();
        FitLastColumn();
        SelectRows(item.Values);
      },
      [] { ScreenCursor() = crDefault; });
}

void TColumnMenu::SelectRows(const std::string& values) {
  // Sorted for the binary search below. Each row's value goes through FormatFilterValue, as in
  // OkClick, so the texts compare equal. Rows checked earlier stay checked, since nothing here
  // clears a mark.
  std::vector<std::string> wanted = SplitFilterValues(values);
  std::sort(wanted.begin(), wanted.end());
  TField* field = listView_.Active() ? listView_.FindField(fieldName_) : nullptr;
  if (!field) return;
  listView_.DisableControls();
  RunThen(
      [&] {
        for (listView_.First(); !listView_.Eof(); listView_.Next())
          if (std::binary_search(wanted.begin(), wanted.end(), FormatFilterValue(*field)))
            list_.SelectedRows().SetCurrentRowSelected(true);
        listView_.First();
      },
      [&] { listView_.EnableControls(); });
}

// The checked rows go in the order of the check marks.
void TColumnMenu::OkClick() {
  TBookmarkList& checked = list_.SelectedRows();
  std::string text;
  TField* field = listView_.Active() ? listView_.FindField(fieldName_) : nullptr;
  // With every row checked the text stays empty, just as with none, and the filter is cleared
  // below.
  if (field && checked.Count() != listView_.RecordCount()) {
    for (int32_t i = 0; i < checked.Count(); ++i) {
      listView_.GotoBookmark(checked.Items(i));
      text += FormatFilterValue(*field) + ",";
    }
  }
  // The bookmarks need the open view, so the text is complete before this closes it.
  CloseMenu();
  if (text.empty()) return grid_.ClearColumnFilter(fieldName_);
  // Drops the comma after the last value: "a,b," becomes "a,b".
  text.pop_back();
  grid_.SetColumnFilter(fieldName_, text);
}

void TColumnMenu::CancelClick() { CloseMenu(); }

void TColumnMenu::ButtonClick(TControl* sender) {
  CloseMenu();
  if (sender == &groupButton_) grid_.AddGroupField(fieldName_);
  else grid_.SetColumnSort(fieldName_, sender == &descButton_);
}

// The list lets go of the distinct values first: the filters about to
// change free them. Closing frees the menu once its messages are done.
void TColumnMenu::CloseMenu() {
  list_.SetDataSource(nullptr);
  listView_.Close();
  listView_.SetClientRecordset(nullptr);
  Close();
}

void TColumnMenu::Search() {
  const std::string& text = searchEdit_->Text();
  // Moves to a value that begins with the typed text, whatever its case; an empty box leaves the
  // list where it is.
  if (!text.empty() && listView_.Active())
    listView_.Locate(fieldName_, Variant(text), loCaseInsensitive | loPartialKey);
}

void TColumnMenu::BoundsChanged() {
  TDropDownForm::BoundsChanged();
  FitLastColumn();
}

void TColumnMenu::FitLastColumn() {
  const auto& columns = list_.VisibleColumns();
  if (columns.empty()) return;
  int32_t total = 0;
  for (TColumn* column : columns) total += column->Width();
  int32_t room = list_.ClientRect().Width() - 20;
  if (list_.RowCount() > list_.VisibleRowCount()) room -= Screen().ScrollBarWidth;
  // Only widens: with columns of 50 and 80 and room for 200, the last becomes 200 - 50 = 150.
  // Columns that already fill the room keep their widths.
  if (total < room) columns.back()->SetWidth(room - (total - columns.back()->Width()));
}

}  // namespace kuv
