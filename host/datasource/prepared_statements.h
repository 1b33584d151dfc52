#pragma once
// The statements an attachment prepared, kept by their text for its later
// calls, so a call runs its statements without preparing them again. A
// prepared statement holds the tables it reads in use, and a change of a
// table's definition makes it stale: so every attachment of this process to
// the same database forgets its statements when one of them changes the
// database's definitions (at once when idle, else when its transaction ends),
// and a statement that fails is forgotten.
#include <firebird/Interface.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/datasource/firebird_message.h"
#include "host/datasource/firebird_types.h"

namespace kuv {

struct TDbColumn {
  std::string Name;  // the column's alias as the database reports it (upper case unless quoted)
  TDbFieldType Type;
};

// One prepared statement with its messages' layouts; released with the last
// statement object that runs it.
struct TPreparedStatement {
  TPreparedStatement(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, const std::string& sql);
  ~TPreparedStatement();
  TPreparedStatement(const TPreparedStatement&) = delete;
  TPreparedStatement& operator=(const TPreparedStatement&) = delete;

  Firebird::IStatement* Statement = nullptr;
  Firebird::IMessageMetadata* Input = nullptr;
  Firebird::IMessageMetadata* Output = nullptr;
  unsigned Type = 0;
  std::vector<TDbColumn> Columns;
  // Read once, for every run: where the columns of a fetched row lie, the
  // row's length, and the layout the values were last sent in.
  std::vector<TFbColumn> OutputColumns;
  unsigned OutputLength = 0;
  TFbInputLayout InputLayout;

 private:
  void Release();
};

class TPreparedStatements {
 public:
  // location: the database's, as the attachment's address gave it.
  explicit TPreparedStatements(const std::string& location);
  ~TPreparedStatements();
  TPreparedStatements(const TPreparedStatements&) = delete;
  TPreparedStatements& operator=(const TPreparedStatements&) = delete;

  // The statement prepared for the text, prepared now in the transaction
  // when none is kept.
  std::shared_ptr<TPreparedStatement> Get(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                                          const std::string& sql);
  void Forget(const std::string& sql);
  // Forgets every statement of this attachment, as its own work table goes.
  void ForgetAll();
  // Before a change of the database's definitions: every attachment of this
  // process to it forgets its statements (this one and idle ones at once).
  void DefinitionsChange();

  // While the attachment runs a transaction others leave its statements
  // alone; at both ends it forgets them when definitions changed meanwhile.
  void TransactionStarts();
  void TransactionEnds();

 private:
  struct TDatabase;
  void ForgetWhenStale();
  std::shared_ptr<TDatabase> database_;
  uint64_t seen_ = 0;  // the database's definitions generation the statements were prepared in
  std::mutex busy_;    // held by the owning thread while its transaction runs
  std::map<std::string, std::shared_ptr<TPreparedStatement>> statements_;
};

}  // namespace kuv
