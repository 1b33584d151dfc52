#pragma once
// A statement on a connection's running transaction, run with values bound in
// order to its "?" parameters; its rows come as variant values. Prepared once
// per attachment and text (prepared_statements.h).
#include <firebird/Interface.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/datasource/firebird_connection.h"
#include "host/datasource/prepared_statements.h"
#include "platform/values/variant.h"

namespace kuv {

class TFirebirdStatement {
 public:
  // Prepares in the connection's running transaction unless the attachment
  // kept it. Statements that would end or start a transaction are refused:
  // the call's transaction belongs to the host.
  TFirebirdStatement(TFirebirdConnection& connection, const std::string& sql);
  TFirebirdStatement(const TFirebirdStatement&) = delete;
  TFirebirdStatement& operator=(const TFirebirdStatement&) = delete;

  // The result columns; empty for a statement that yields no rows.
  const std::vector<TDbColumn>& Columns() const { return prepared_->Columns; }

  // Runs with the values bound in order. A select hands each fetched row to
  // onRow until the rows end or onRow answers false; a statement with output
  // (insert ... returning, executed procedures) hands its one row. A
  // statement other than a select first makes a read-only transaction one
  // that writes; one that changes definitions makes the attachments forget
  // their statements; one that fails is forgotten.
  using TRowHandler = std::function<bool(std::vector<Variant>& row)>;
  void Run(const std::vector<Variant>& values, const TRowHandler& onRow);

 private:
  void Execute(const std::vector<Variant>& values, const TRowHandler& onRow);
  void ReadRow(const unsigned char* buffer, std::vector<Variant>& row);
  TFirebirdConnection& connection_;
  std::string sql_;
  std::shared_ptr<TPreparedStatement> prepared_;
};

}  // namespace kuv
