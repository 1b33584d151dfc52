#pragma once
// TDBGridEx: the system's data grid. Over the grid base it maps its own
// options onto the base's, draws memo texts, has the selection and
// alternating-row effects of the toolkit's grid, a popup menu whose two
// column-layout items CanSaveColumnsOrder shows, an optional grouping panel,
// and shows lookup cells (fields whose result definition names a lookup
// transaction) through the process-wide lookup resolver: the key until the
// resolver's worker has the display value, repainting when it arrives.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "client/grids/custom_hl_grid.h"
#include "client/ui/pal_grid.h"

namespace kuv {

class TAsyncLookupResolver;
class TDBGridGrouppingPanel;
class TDBGridSelectionPanel;
class TMenuItem;
class TPopupMenu;

enum class TDBGridExOption : uint8_t {
  dgeTitles,
  dgeRowSizing,
  dgeColSizing,
  dgeEditing,
  dgeRowSelect,
  dgeProportionalColResize,
  dgeColClick,
  dgeAlwaysShowEditor,
  dgeMultiSelect,
  dgeFooter,
  dgeShowFocus,
  dgeHideSelection,
};
using TDBGridExOptions = uint32_t;
constexpr TDBGridExOptions Opt(TDBGridExOption option) { return 1u << static_cast<uint8_t>(option); }

enum class TgedmMemo : uint8_t { gedmNo, gedmYes };
enum class TgedgGraphic : uint8_t { gedgNo, gedgAdjust };

// The footer colour of a new data grid.
TColor DBGridExFooterColor();

class TDBGridEx : public TCustomHLGrid {
 public:
  // The timer that looks again at pending lookups.
  static constexpr uintptr_t kLookupTimer = 1;
  static constexpr uint32_t kLookupPollMs = 100;

  explicit TDBGridEx(TAsyncLookupResolver* resolver = nullptr);
  ~TDBGridEx() override;

  TDBGridExOptions Options() const { return exOptions_; }
  void SetOptions(TDBGridExOptions options);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  bool CanSaveColumnsOrder() const { return canSaveColumnsOrder_; }
  void SetCanSaveColumnsOrder(bool value);
  TgedmMemo DrawMemo = TgedmMemo::gedmYes;
  TgedgGraphic DrawGraphic = TgedgGraphic::gedgAdjust;
  palgrid::TSelectionEffect& SelectionEffect() { return selectionEffect_; }
  void SetSelectionEffect(const palgrid::TSelectionEffect& effect);
  palgrid::TRowsEffect& RowsEffect() { return rowsEffect_; }
  void SetRowsEffect(const palgrid::TRowsEffect& effect);
  TPopupMenu& PopupMenu() { return *popupMenu_; }
  TMenuItem& SaveColumnsItem() { return *saveItem_; }
  TMenuItem& RevertColumnsItem() { return *revertItem_; }
  TDBGridGrouppingPanel* GrouppingPanel() const { return grouppingPanel_; }
  void SetGrouppingPanel(TDBGridGrouppingPanel* panel);
  // Refreshed whenever a row's selection changes.
  TDBGridSelectionPanel* SelectionPanel = nullptr;
  void VirtualHook() override;
  // The lookup transaction of a field's result definition; empty for none.
  static std::string LookupTransaction(TField& field);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TDBGridEx");
    TCustomHLGrid::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void Paint() override;
  std::string CellText(TColumn& column, TField* field) override;
  std::unique_ptr<TCustomHLGrid> CreateSubGrid() override { return std::make_unique<TDBGridEx>(&resolver_); }
  // The selection effect colours highlighted cells (raised when beveled); the
  // rows effect gives odd and even records their colours where the column has none of its own.
  void DataCellLook(TColumn& column, int32_t dataRow, bool highlighted, TCellLook& look) override;

 private:
  TAsyncLookupResolver& resolver_;
  // As the base grid's own options after construction: titles, column sizing, editing and the indicator.
  TDBGridExOptions exOptions_ = Opt(TDBGridExOption::dgeTitles) | Opt(TDBGridExOption::dgeColSizing) |
                                Opt(TDBGridExOption::dgeEditing) | Opt(TDBGridExOption::dgeMultiSelect);
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  bool canSaveColumnsOrder_ = false;
  palgrid::TSelectionEffect selectionEffect_;
  palgrid::TRowsEffect rowsEffect_;
  std::unique_ptr<TPopupMenu> popupMenu_;
  TMenuItem* saveItem_ = nullptr;
  TMenuItem* revertItem_ = nullptr;
  TDBGridGrouppingPanel* grouppingPanel_ = nullptr;
  // Transactions asked for during the last paint.
  std::set<std::string> requested_;
};

}  // namespace kuv
