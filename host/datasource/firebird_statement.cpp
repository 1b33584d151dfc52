#include "host/datasource/firebird_statement.h"

#include <ibase.h>

#include "host/datasource/firebird_client.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

namespace {

bool ControlsTransactions(unsigned type) {
  return type == isc_info_sql_stmt_start_trans || type == isc_info_sql_stmt_commit ||
         type == isc_info_sql_stmt_rollback;
}

bool OpensCursor(unsigned type) { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }

// COUNT(...) answers BIGINT in dialect 3, INTEGER in the older dialect the
// system's scripts were written for: they take counts as 32-bit integers.
bool IsCount(Firebird::IMessageMetadata* meta, Firebird::ThrowStatusWrapper* st, unsigned i) {
  return meta->getType(st, i) == SQL_INT64 && meta->getScale(st, i) == 0 && std::string(meta->getField(st, i)) == "COUNT" &&
         std::string(meta->getRelation(st, i)).empty();
}

std::vector<TDbColumn> ColumnsOf(Firebird::IMessageMetadata* meta, Firebird::ThrowStatusWrapper* st) {
  std::vector<TDbColumn> columns;
  for (unsigned i = 0, n = meta->getCount(st); i < n; ++i) {
    std::string name = meta->getAlias(st, i);
    if (name.empty()) name = meta->getField(st, i);
    TDbFieldType type = IsCount(meta, st, i) ? TDbFieldType{kuvftInteger, 0, 0}
                                             : DbFieldTypeOfSql(meta->getType(st, i), meta->getSubType(st, i),
                                                                meta->getScale(st, i), meta->getLength(st, i));
    columns.push_back({std::move(name), type});
  }
  return columns;
}

}  // namespace

TFirebirdStatement::TFirebirdStatement(TFirebirdConnection& connection, const std::string& sql)
    : connection_(connection) {
  try {
    FbCall([&](auto* st) {
      statement_ = connection_.Attachment()->prepare(st, connection_.Transaction(), 0, sql.c_str(), kDialect,
                                                     Firebird::IStatement::PREPARE_PREFETCH_METADATA);
      type_ = statement_->getType(st);
      input_ = statement_->getInputMetadata(st);
      output_ = statement_->getOutputMetadata(st);
      columns_ = ColumnsOf(output_, st);
    });
    if (ControlsTransactions(type_)) throw Exception(std::string("Comandos de controle de transação não são permitidos"_w));
  } catch (...) {
    Free();
    throw;
  }
}

TFirebirdStatement::~TFirebirdStatement() { Free(); }

void TFirebirdStatement::Free() {
  if (output_ != nullptr) output_->release();
  if (input_ != nullptr) input_->release();
  if (statement_ != nullptr) statement_->release();
  output_ = input_ = nullptr;
  statement_ = nullptr;
}

void TFirebirdStatement::ReadRow(const unsigned char* buffer, std::vector<Variant>& row) {
  row.resize(columns_.size());
  for (unsigned i = 0; i < columns_.size(); ++i) row[i] = ReadFbColumn(output_, i, buffer, connection_);
}

void TFirebirdStatement::Run(const std::vector<Variant>& values, const TRowHandler& onRow) {
  TFbInputMessage input(input_, values, connection_);
  std::vector<unsigned char> buffer(FbCall([&](auto* st) { return output_->getMessageLength(st); }));
  std::vector<Variant> row;
  Firebird::ITransaction* transaction = connection_.Transaction();
  if (!OpensCursor(type_)) {
    FbCall([&](auto* st) {
      statement_->execute(st, transaction, input.Metadata(), input.Buffer(), columns_.empty() ? nullptr : output_,
                          columns_.empty() ? nullptr : buffer.data());
    });
    if (columns_.empty()) return;
    ReadRow(buffer.data(), row);
    onRow(row);
    return;
  }
  Firebird::IResultSet* cursor = FbCall([&](auto* st) {
    return statement_->openCursor(st, transaction, input.Metadata(), input.Buffer(), output_, 0);
  });
  try {
    while (FbCall([&](auto* st) { return cursor->fetchNext(st, buffer.data()); }) == Firebird::IStatus::RESULT_OK) {
      ReadRow(buffer.data(), row);
      if (!onRow(row)) break;
    }
    FbCall([&](auto* st) { cursor->close(st); });
  } catch (...) {
    cursor->release();
    throw;
  }
}

}  // namespace kuv
