#pragma once
// TFieldsAdapter: a method frame's fields as extension modules see them
// (IMFEFields), over the frame's data set and its field-information list
// (neither owned). Count is the data set's field count, also while the list
// is being rebuilt; each item is a new TFieldAdapter over a copy of an entry.
#include <cstdint>

#include "client/methodframe/extensions/mfe_interfaces.h"
#include "client/methodframe/field_info.h"

namespace kuv {

class TDataSet;

// The frame's field-information list, read where it stands when asked.
class TFieldInfoList {
 public:
  virtual ~TFieldInfoList() = default;
  virtual int32_t FieldInfoCount() const = 0;
  virtual const TFieldInfo& FieldInfoAt(int32_t index) const = 0;
};

class TFieldsAdapter : public TInterfacedObject, public IMFEFields {
 public:
  TFieldsAdapter(TDataSet& dataSet, const TFieldInfoList& list) : data_set_(dataSet), list_(list) {}
  KUV_INTERFACED(TFieldsAdapter, IMFEFields)

  int32_t Count() override;
  // The entry at index with the data-set field of its name (none when the
  // data set lacks it); an index outside the list raises.
  void GetItem(int32_t index, IMFEField** field) override;
  // The entry of that name, ignoring case; raises "Field <name> not found".
  void GetItemByName(const std::u16string& name, IMFEField** field) override;

 private:
  void Hand(const TFieldInfo& info, IMFEField** field);

  TDataSet& data_set_;
  const TFieldInfoList& list_;
};

}  // namespace kuv
