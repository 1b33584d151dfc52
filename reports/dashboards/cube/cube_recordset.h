#pragma once
// TkuvCubeRecordset: a recordset of a cube with a list of field names (the
// facts a level also reports, or an axis's dimensions); every change of the
// list goes through FieldsChanged, which may refuse it.
#include <string>
#include <vector>

#include "server/common/recordset/recordset.h"

namespace kuv {

class TkuvCube;

class TkuvCubeRecordset : public TkuvRecordset {
 public:
  explicit TkuvCubeRecordset(TkuvCube& cube);

  TkuvCube& Cube() const { return *cube_; }
  const std::vector<std::string>& FieldNames() const { return field_names_; }
  // The list becomes names; when FieldsChanged refuses them it stays as it was.
  void SetFieldNames(std::vector<std::string> names);

 protected:
  virtual void FieldsChanged() {}

 private:
  TkuvCube* cube_;
  std::vector<std::string> field_names_;
};

}  // namespace kuv
