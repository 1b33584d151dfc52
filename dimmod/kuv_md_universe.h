#pragma once
// The universe bound to a database: it lists and describes the database's
// tables by running scripts on the data source named after its universe
// file, through the script pass-through its creator gives, and finds out
// whether the database takes a scalar sub-select.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dimmod/md_universe.h"
#include "platform/values/variant.h"

namespace kuv::MDModel {

// The rows a script answered, with the names of their columns.
struct TScriptResult {
  std::vector<std::string> Columns;
  std::vector<std::vector<Variant>> Rows;

  // The column's position (ignoring ASCII case), or -1.
  int ColumnIndex(std::string_view name) const;
};

// Runs a script on a data source (the system's pass-through method).
using TScriptPassThrough = std::function<TScriptResult(const std::string& dataSource, const std::string& script)>;

class TkuvMDUniverse : public TMDUniverse {
 public:
  TkuvMDUniverse(TScriptPassThrough passThrough, std::shared_ptr<IMDOMetaStorage> storage);

  // The "NAME" of every row of "describe objects".
  void ListDatabaseObjects(TStringList& list) override;
  // A column per row of "describe table <name>".
  void DescribeTable(const std::string& tableName, TFieldsList& fields) override;
  // After reading a new file, probes a scalar sub-select; when the database
  // rejects it, bit 0 of Views is set.
  void LoadFromFile(const std::string& fileName) override;
  // The file name without folder and extension, cut before its first "!".
  std::string DataSourceName() const override;

  std::string ServerAddress;

 private:
  TScriptPassThrough pass_through_;
};

}  // namespace kuv::MDModel
