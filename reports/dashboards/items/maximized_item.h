#pragma once
// TMDOMaximizedItem: the holder that shows one item of a portal page over
// the whole page. Maximising moves the item's control into the holder,
// aligned to its client area; restoring gives the control back its parent,
// alignment and bounds. A double click on the holder restores.
#include <functional>

#include "client/ui/dm_panel.h"
#include "reports/model/md_interfaces.h"

namespace kuv::Reports {

class TMDOMaximizedItem : public TdmPanel {
 public:
  TMDOMaximizedItem();
  ~TMDOMaximizedItem() override;

  // A toggle: with nothing maximised, maximises item (nil: nothing
  // happens); with an item maximised, restores that one whatever item is.
  // Then OnMaximizeChanged with the item shown afterwards (nil after a restore).
  void Show(IMDPageItem* item);
  IMDPageItem* Item() const { return item_.get(); }

  std::function<void(IMDPageItem* item)> OnMaximizeChanged;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDOMaximizedItem");
    TdmPanel::AddClassNames(names);
  }
  // The item's caption band and left edge stay clear: the client area moves
  // right and down by the item's left and top margins.
  void AdjustClientRect(TRect& rect) override;
  void DblClick() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void Maximize(IMDPageItem& item);
  void Restore();

  IntfPtr<IMDPageItem> item_;
  TControl* control_ = nullptr;
  TAlign align_ = TAlign::alNone;
  TWinControl* parent_ = nullptr;
  TRect bounds_;
};

}  // namespace kuv::Reports
