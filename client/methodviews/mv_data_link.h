#pragma once
// TMVDataLink: the link of a method view to its master data source. It
// tells the view when the master opens or closes and when the master's
// row changes.
#include "platform/data/data_link.h"

namespace kuv {

class TkuvCustomMethodView;

class TMVDataLink : public TDataLink {
 public:
  explicit TMVDataLink(TkuvCustomMethodView& view) : view_(view) {}
  TkuvCustomMethodView& View() const { return view_; }

 protected:
  void ActiveChanged() override;
  void RecordChanged(TField* field) override;
  void DataSetChanged() override { RecordChanged(nullptr); }

 private:
  TkuvCustomMethodView& view_;
};

}  // namespace kuv
