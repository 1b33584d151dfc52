#pragma once
// TCtHeader: the filters of a cross-table's further axes, one row each: a
// caption and a drop-down list of the axis's values (TCtItem). Item i sits
// at top i × (list height + 4) inside a border of 3: the list from the
// caption's width + 4 to the right edge, the caption centred beside it. The
// header is as high as its rows; choosing a value tells OnChange.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/framecontrols/custom_label.h"
#include "client/lookups/flat_combo_box.h"
#include "client/methodviews/custom_method_view.h"
#include "platform/controls/custom_control.h"

namespace kuv {

class TCtItem {
 public:
  // The view lists the axis's values; the key and description fields name its columns.
  TCtItem(TWinControl& parent, const std::string& caption, std::unique_ptr<TkuvCustomMethodView> view,
          std::string keyField, std::string descriptionField);
  TCtItem(const TCtItem&) = delete;
  TCtItem& operator=(const TCtItem&) = delete;

  TLabel& Label() { return label_; }
  TFlatComboBox& Combo() { return combo_; }
  TkuvCustomMethodView& View() { return *view_; }
  // Lists every row's description and selects the first.
  void LoadValues();
  // The key of the chosen row; Empty when the view is closed or nothing is chosen.
  Variant Value();

 private:
  TLabel label_;
  TFlatComboBox combo_;
  std::unique_ptr<TkuvCustomMethodView> view_;
  std::string keyField_, descriptionField_;
};

class TCtHeader : public TCustomControl {
 public:
  static constexpr int32_t kBorder = 3;
  static constexpr int32_t kGap = 4;

  TCtHeader();
  ~TCtHeader() override;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TCtItem& Item(int32_t index) { return *items_.at(static_cast<size_t>(index)); }
  TCtItem& Add(const std::string& caption, std::unique_ptr<TkuvCustomMethodView> view, std::string keyField,
               std::string descriptionField);
  // The items go, with their controls and views.
  void Clear();
  // Places the items and takes the height they need.
  void Arrange();

  std::function<void()> OnChange;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TCtHeader");
    TCustomControl::AddClassNames(names);
  }
  void BoundsChanged() override;

 private:
  std::vector<std::unique_ptr<TCtItem>> items_;
  bool arranging_ = false;
};

}  // namespace kuv
