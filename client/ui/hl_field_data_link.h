#pragma once
// ThlFieldDataLink: the field data link of the database image control. It
// knows its control and a read-only switch: it reports editing only when the
// dataset edits, the field can be modified and the link is not read only,
// and puts the dataset in edit mode only then.
#include "platform/data/data_link.h"

namespace kuv {

class ThlDBImage;

class ThlFieldDataLink : public TFieldDataLink {
 public:
  explicit ThlFieldDataLink(ThlDBImage* control) : control_(control) {}

  ThlDBImage* Control() const { return control_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  bool Editing() const { return TDataLink::Editing() && CanModify() && !readOnly_; }
  // Answers whether the dataset now edits the record.
  bool Edit() { return !readOnly_ && TFieldDataLink::Edit(); }

 private:
  ThlDBImage* control_;
  bool readOnly_ = false;
};

}  // namespace kuv
