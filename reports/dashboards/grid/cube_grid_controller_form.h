#pragma once
// TfrmCubeGridController: the member filter that drops down under a field
// button's arrow: a search edit, the check list of the field's members and
// the links "OK" (apply the checks to the grid) and "Cancelar". It frees
// itself when it closes; only "OK" changes the grid.
#include <functional>

#include "client/ui/drop_down_form.h"
#include "client/ui/flat_edit.h"
#include "client/ui/link_list.h"
#include "platform/controls/custom_control.h"
#include "reports/dashboards/grid/cube_grid_drop_down.h"
#include "reports/dashboards/grid/cube_grid_filter.h"

namespace kuv {

class TkuvCubeGrid;
class TCubeGridAxisColumn;

class TfrmCubeGridController : public TDropDownForm, public ICubeGridDropDown {
 public:
  static constexpr int32_t kFormWidth = 281;
  static constexpr int32_t kFormHeight = 315;
  static constexpr int32_t kInset = 5;
  // The height an edit of the form's font takes.
  static constexpr int32_t kEditHeight = 21;

  explicit TfrmCubeGridController(TkuvCubeGrid& grid);
  ~TfrmCubeGridController() override;

  // The form frees itself when it closes: no count.
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TfrmCubeGridController, ICubeGridDropDown>(this, iid, obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // Lists the column's members and drops down at (x, y) on the screen,
  // from the form that holds the grid.
  void DropDown(int x, int y, const TCubeGridAxisColumn& column) override;
  void ApplyFilter();
  void CancelFilter() { Close(); }

  TCubeGridFilter& Filter() const { return *filter_; }
  TFlatEdit& SearchEdit() const { return *search_edit_; }
  TLinkList& Links() const { return *links_; }
  TWinControl& Panel() const { return *panel_; }
  // Runs as the form is freed (the pane forgets its filter column).
  std::function<void()> OnFormDestroy;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TfrmCubeGridController");
    TDropDownForm::AddClassNames(names);
  }

 private:
  // The list takes the panel between the edit with its spacer and the links.
  void PlaceFilter();

  TkuvCubeGrid* grid_;
  TCustomControl* panel_;
  TFlatEdit* search_edit_;
  TCustomControl* spacer_;
  TLinkList* links_;
  TCubeGridFilter* filter_;
};

}  // namespace kuv
