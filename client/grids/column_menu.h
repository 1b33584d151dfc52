#pragma once
// The column menu of the data grid: a drop-down under a title's drop button
// with commands to sort by the column or group by it, a search box, and the
// column's distinct values with check marks; "OK" filters the grid to the
// checked values. It frees itself when it closes, and the grid forgets it.
#include <memory>
#include <string>

#include "client/grids/db_grid_ex.h"
#include "client/methodviews/method_view.h"
#include "client/ui/drop_down_form.h"
#include "platform/controls/speed_button.h"
#include "platform/data/data_source.h"

namespace kuv {

class TFlatEdit;
class TLinkList;

// A flat button: the face in its colour, the glyph at (0, 0) and the caption
// at (20, 1), with no pressed or hot look.
class TFilterButton : public TSpeedButton {
 protected:
  void Paint() override;
};

class TColumnMenu : public TDropDownForm {
 public:
  static constexpr int32_t kBorderWidth = 3;
  static constexpr int32_t kButtonHeight = 20;
  static constexpr int32_t kMinWidth = 200;

  TColumnMenu(TDBGridEx& grid, TField& field);
  ~TColumnMenu() override;

  // Lists the field's distinct values, the filtered ones checked.
  void Open();
  // Checks the list's rows whose filter text is among values.
  void SelectRows(const std::string& values);
  // Filters the grid to the checked values (all or none: no filter) and closes.
  void OkClick();
  void CancelClick();
  // Sorts or groups by the field and closes.
  void ButtonClick(TControl* sender);

  // The column's field, valid while the grid's view stays open; its name always.
  TField& Field() const { return field_; }
  const std::string& FieldName() const { return fieldName_; }
  TDBGridEx& List() { return list_; }
  TkuvMethodView& ListView() { return listView_; }
  TFlatEdit& SearchEdit() { return *searchEdit_; }
  TFilterButton& AscButton() { return ascButton_; }
  TFilterButton& DescButton() { return descButton_; }
  TFilterButton& GroupButton() { return groupButton_; }
  TLinkList& Links() { return *links_; }

 protected:
  void AdjustClientRect(TRect& rect) override;
  void BoundsChanged() override;

 private:
  void AddButton(TFilterButton& button, const std::string& caption, const char* glyph, int32_t top);
  void Search();
  void CloseMenu();
  // The last column takes the width the list leaves.
  void FitLastColumn();
  TDBGridEx& grid_;
  TField& field_;
  std::string fieldName_;
  TFilterButton ascButton_, descButton_, groupButton_;
  std::unique_ptr<TFlatEdit> searchEdit_;
  TWinControl spacer_;
  TkuvMethodView listView_;
  TDataSource listSource_;
  TDBGridEx list_;
  std::unique_ptr<TLinkList> links_;
};

}  // namespace kuv
