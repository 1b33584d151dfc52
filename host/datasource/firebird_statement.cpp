/*
 * Runs one prepared statement in its connection's current transaction. The constructor obtains the
 * prepared form and refuses transaction control; Run readies the connection for writes or
 * definition changes, then Execute builds the input message, calls the engine and has ReadRow
 * decode what comes back. All rows of a run share one buffer and one vector. A database error
 * makes the connection forget the statement before the error travels on.
 */
#include "host/datasource/firebird_statement.h"

#include <ibase.h>

#include "host/datasource/firebird_client.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

bool ControlsTransactions(unsigned type) {
  return type == isc_info_sql_stmt_start_trans || type == isc_info_sql_stmt_commit ||
         type == isc_info_sql_stmt_rollback;
}

bool OpensCursor(unsigned type) { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }

}  // namespace

TFirebirdStatement::TFirebirdStatement(TFirebirdConnection& connection, const std::string& sql)
    : connection_(connection), sql_(sql), prepared_(connection.Prepared(sql)) {
  if (ControlsTransactions(prepared_->Type)) {
    connection_.ForgetStatement(sql_);
    throw Exception(std::string("Comandos de controle de transação não são permitidos"_w));
  }
}

void TFirebirdStatement::ReadRow(const unsigned char* buffer, std::vector<Variant>& row) {
  row.resize(prepared_->Columns.size());
  for (unsigned i = 0; i < row.size(); ++i) row[i] = ReadFbColumn(prepared_->OutputColumns[i], buffer, connection_);
}

void TFirebirdStatement::Run(const std::vector<Variant>& values, const TRowHandler& onRow) {
  // Must come before Execute asks for the transaction, since this call may replace it. Only a
  // plain select is exempt, so a select for update counts as a write.
  if (prepared_->Type != isc_info_sql_stmt_select) connection_.NeedWrite();
  if (prepared_->Type == isc_info_sql_stmt_ddl) connection_.DefinitionsChange();
  try {
    Execute(values, onRow);
  } catch (const EFirebirdError& e) {
    connection_.ForgetStatement(sql_);
    connection_.Failed(e);
    throw;
  }
}

void TFirebirdStatement::Execute(const std::vector<Variant>& values, const TRowHandler& onRow) {
  TFbInputMessage input(prepared_->Input, prepared_->InputLayout, values, connection_);
  Firebird::IMessageMetadata* output = prepared_->Output;
  std::vector<unsigned char> buffer(prepared_->OutputLength);
  std::vector<Variant> row;
  Firebird::ITransaction* transaction = connection_.Transaction();
  const bool hasRow = !prepared_->Columns.empty();
  // One status for the run's calls: a status of its own per call costs a
  // one-row select as much as reading its row.
  FbCall([&](auto* st) {
    if (!OpensCursor(prepared_->Type)) {
      prepared_->Statement->execute(st, transaction, input.Metadata(), input.Buffer(), hasRow ? output : nullptr,
                                    hasRow ? buffer.data() : nullptr);
      // Without output columns onRow is never called, so callers may pass an empty handler.
      if (!hasRow) return;
      ReadRow(buffer.data(), row);
      onRow(row);
      return;
    }
    Firebird::IResultSet* cursor =
        prepared_->Statement->openCursor(st, transaction, input.Metadata(), input.Buffer(), output, 0);
    try {
      while (cursor->fetchNext(st, buffer.data()) == Firebird::IStatus::RESULT_OK) {
        ReadRow(buffer.data(), row);
        // The next row overwrites this vector, so a handler must copy or move out what it keeps.
        if (!onRow(row)) break;
      }
      cursor->close(st);
    } catch (...) {
      // A successful close already frees the cursor, so it is released only when fetching, the
      // handler or close itself raises.
      cursor->release();
      throw;
    }
  });
}

}  // namespace kuv
