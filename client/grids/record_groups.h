#pragma once
// TRecordGroups: the row grid of a record with group fields shows one row
// per distinct combination of them. The rows are a grouped copy of the
// record view's rows (a method view over a recordset of the same fields),
// loaded again after the record view loads and after every fill. Deleting
// a group row deletes the nested rows of that group with it.
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/method_view.h"

namespace kuv {

class TkuvRecordView;

class TRecordGroups {
 public:
  TRecordGroups(TkuvRecordView& view, std::vector<std::string> groupFields);
  ~TRecordGroups();
  TRecordGroups(const TRecordGroups&) = delete;
  TRecordGroups& operator=(const TRecordGroups&) = delete;

  TkuvMethodView& Rows() { return rows_; }
  const std::vector<std::string>& Fields() const { return fields_; }
  // Copies the record view's rows and groups them; the first group row is current.
  void Reload();
  // Deletes every nested row whose group fields equal the current group row's.
  void DeleteNestedRows();

 private:
  TkuvRecordView& view_;
  std::vector<std::string> fields_;
  TkuvMethodView rows_;
};

}  // namespace kuv
