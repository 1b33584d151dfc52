#pragma once
// TPagerPage: a panel that a pager collects as one of its pages. Placed on a
// pager it makes the pager generate one selector per page, captioned with
// the page's caption; the page's selected flag follows its selector.
#include "client/ui/dm_panel.h"

namespace kuv {

class TPager;

class TPagerPage : public TdmPanel {
 public:
  TPagerPage() = default;
  // Leaves its pager's page list.
  ~TPagerPage() override;

  bool Selected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }
  // The pager this page is a page of, or nullptr.
  TPager* Pager() const { return pager_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TPagerPage");
    TdmPanel::AddClassNames(names);
  }
  void ParentChanged() override;
  // Its selector takes the new caption.
  void CaptionChanged() override;

 private:
  friend class TPager;
  bool selected_ = false;
  TPager* pager_ = nullptr;
};

}  // namespace kuv
