#pragma once
// The universe bound to the server: it reads its metadata through the
// system library's metadata methods, lists and describes the database's
// tables by sending "describe" scripts to the script pass-through on the
// data source named after its universe file, finds out whether that
// database takes a scalar sub-select, and carries the base functions of the
// query language.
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

// Runs a script on a data source of a server (empty: the server the library
// runs in).
using TScriptPassThrough =
    std::function<TScriptResult(const std::string& server, const std::string& dataSource, const std::string& script)>;

// The system method "kuvsystem.direct.passthrough" through the remote-call layer.
TScriptResult SystemPassThrough(const std::string& server, const std::string& dataSource, const std::string& script);

// Adds the base functions, in catalogue order, under their names and their
// server expressions.
void RegisterBaseFunctions(TMDFunctionList& functions);

class TkuvMDUniverse : public TMDUniverse {
 public:
  // Over the system methods: the server's metadata storage and pass-through.
  TkuvMDUniverse();
  TkuvMDUniverse(TScriptPassThrough passThrough, std::shared_ptr<IMDOMetaStorage> storage);

  // The "NAME" of every row of "describe objects", in row order.
  void ListDatabaseObjects(TStringList& list) override;
  // A column per row of "describe table <name>"; CAPTION, DESCRIPTION,
  // VISIBLE and DECIMALS are read only when the answer has them.
  void DescribeTable(const std::string& tableName, TFieldsList& fields) override;
  // Only a new name (exact comparison) loads, then probes a scalar
  // sub-select on the server the library runs in; any error of the probe
  // sets bit 0 of Views, which stays set.
  void LoadFromFile(const std::string& fileName) override;
  // The file name without folder and extension, cut before its first "!".
  std::string DataSourceName() const override;

  std::string Server;  // of the describe calls; empty: the server the library runs in

 private:
  TScriptPassThrough pass_through_;
};

}  // namespace kuv::MDModel
