/*
 * Carries the work on one Firebird attachment: opening, statements, blobs, nested transaction
 * scopes and the final clean-up. The outermost scope chooses between a new writing transaction and
 * the long-lived reader, and nested scopes become save points numbered by depth. ExecuteImmediate,
 * WriteBlob and nested writing scopes go through NeedWrite, which replaces the reader when it is
 * the running transaction. Call and Noting watch failures and mark the attachment lost, which
 * makes the destructor abort the link before rolling back and detaching. When the outermost scope
 * ends, deferred drops run first, then deferred actions, then the prepared statements are told.
 */
#include "host/datasource/firebird_connection.h"

#include <ibase.h>

#include <algorithm>

#include "host/datasource/disk_room.h"
#include "host/datasource/firebird_client.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

constexpr const char* kEmbeddedUser = "SYSDBA";
constexpr const char* kCharSet = "WIN1252";
constexpr int kPageSize = 8192;
constexpr int kLockTimeoutSeconds = 30;
constexpr unsigned kMaxSegment = 32768;

// Releases an XPB builder with the scope.
struct TXpb {
  explicit TXpb(unsigned kind) {
    builder = FbCall([&](auto* st) { return TFirebirdClient::Instance().Util()->getXpbBuilder(st, kind, nullptr, 0); });
  }
  ~TXpb() { builder->dispose(); }
  TXpb(const TXpb&) = delete;
  TXpb& operator=(const TXpb&) = delete;
  Firebird::IXpbBuilder* builder;
};

// The attachment's parameters. An embedded database is opened by the engine
// plugin only, never through a server that happens to run on this machine.
enum class TOpenMode { Attach, Create, ForceWrites };

void FillDpb(Firebird::IXpbBuilder* dpb, Firebird::ThrowStatusWrapper* st, const TDatabaseAddress& address,
             TOpenMode mode) {
  dpb->insertString(st, isc_dpb_lc_ctype, kCharSet);
  if (address.Embedded) {
    dpb->insertString(st, isc_dpb_user_name, kEmbeddedUser);
    dpb->insertString(st, isc_dpb_config, "Providers=Engine12");
  } else {
    // An empty user or password is left out of the parameters rather than sent as an empty string.
    if (!address.User.empty()) dpb->insertString(st, isc_dpb_user_name, address.User.c_str());
    if (!address.Password.empty()) dpb->insertString(st, isc_dpb_password, address.Password.c_str());
  }
  if (mode == TOpenMode::Create) {
    dpb->insertString(st, isc_dpb_set_db_charset, kCharSet);
    dpb->insertInt(st, isc_dpb_sql_dialect, kDialect);
    dpb->insertInt(st, isc_dpb_page_size, kPageSize);
  }
  // A plain attach leaves the database's stored setting alone; Create turns forced writes off and
  // ForceWrites turns them on.
  if (mode != TOpenMode::Attach) dpb->insertInt(st, isc_dpb_force_write, mode == TOpenMode::ForceWrites ? 1 : 0);
}

Firebird::IAttachment* Open(const TDatabaseAddress& address, TOpenMode mode) {
  TXpb dpb(Firebird::IXpbBuilder::DPB);
  return FbCall([&](auto* st) {
    FillDpb(dpb.builder, st, address, mode);
    auto* provider = TFirebirdClient::Instance().Provider();
    // The buffer belongs to the builder, so dpb must live until the provider's call has returned.
    unsigned length = dpb.builder->getBufferLength(st);
    const unsigned char* buffer = dpb.builder->getBuffer(st);
    return mode == TOpenMode::Create ? provider->createDatabase(st, address.Location.c_str(), length, buffer)
                                     : provider->attachDatabase(st, address.Location.c_str(), length, buffer);
  });
}

Firebird::ITransaction* StartTransaction(Firebird::IAttachment* attachment, TTransactionKind kind = TTransactionKind::Write) {
  TXpb tpb(Firebird::IXpbBuilder::TPB);
  return FbCall([&](auto* st) {
    tpb.builder->insertTag(st, kind == TTransactionKind::Write ? isc_tpb_write : isc_tpb_read);
    // Read committed with record versions lets a read take the last committed version of a row
    // instead of waiting for its writer. A write conflict waits up to kLockTimeoutSeconds and then
    // fails.
    tpb.builder->insertTag(st, isc_tpb_read_committed);
    tpb.builder->insertTag(st, isc_tpb_rec_version);
    tpb.builder->insertTag(st, isc_tpb_wait);
    tpb.builder->insertInt(st, isc_tpb_lock_timeout, kLockTimeoutSeconds);
    return attachment->startTransaction(st, tpb.builder->getBufferLength(st), tpb.builder->getBuffer(st));
  });
}

// Ends a transaction or attachment on a path that must not raise: on failure
// the interface is released without ending it.
template <class T, class End>
void EndQuietly(T* intf, End end) {
  // A commit, rollback or detach that succeeds releases the interface itself, so release() belongs
  // to the failure path only; calling it in both cases would release twice.
  try {
    FbCall([&](auto* st) { (intf->*end)(st); });
  } catch (const Exception&) {
    intf->release();
  }
}

std::string SavePointName(int level) { return "KUV_SAVEPOINT_" + std::to_string(level); }

// Statements that change the database's definitions, by their first word.
bool ChangesDefinitions(const std::string& sql) {
  const size_t start = sql.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return false;
  // For "create table T" the word is CREATE. When no delimiter follows, the search gives npos and
  // the length still reaches past the end, so substr takes the whole rest.
  const std::string word = AnsiUpperCase(sql.substr(start, sql.find_first_of(" \t\r\n(", start) - start));
  for (const char* ddl : {"CREATE", "ALTER", "DROP", "RECREATE", "DECLARE", "COMMENT", "GRANT", "REVOKE"})
    if (word == ddl) return true;
  return false;
}

// Failures that tell the attachment is gone, by their first code.
bool TellsAttachmentGone(intptr_t code) {
  for (intptr_t gone : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
                        isc_att_shutdown, isc_shutdown})
    if (code == gone) return true;
  return false;
}

}  // namespace

// Only ever sets the flag: a later failure with another code does not make a lost attachment
// usable again.
void TFirebirdConnection::Failed(const EFirebirdError& error) {
  if (TellsAttachmentGone(error.Code())) lost_ = true;
}

template <class F>
auto TFirebirdConnection::Noting(F&& operation) {
  try {
    return operation();
  } catch (const EFirebirdError& e) {
    Failed(e);
    throw;
  }
}

template <class F>
auto TFirebirdConnection::Call(F&& apiCalls) {
  // FbCall must be the inner one: it turns the API's exception into the EFirebirdError that Noting
  // catches.
  return Noting([&] { return FbCall(apiCalls); });
}

std::unique_ptr<TFirebirdConnection> TFirebirdConnection::Attach(const TDatabaseAddress& address) {
  return std::unique_ptr<TFirebirdConnection>(new TFirebirdConnection(Open(address, TOpenMode::Attach), address));
}

std::unique_ptr<TFirebirdConnection> TFirebirdConnection::Create(const TDatabaseAddress& address) {
  // Checked before the file exists, so it is the disk of its folder that is examined.
  CheckRoomToWrite(address.Location, address.ReserveBytes);
  return std::unique_ptr<TFirebirdConnection>(new TFirebirdConnection(Open(address, TOpenMode::Create), address));
}

void TFirebirdConnection::EnableForcedWrites(const TDatabaseAddress& address) {
  // The temporary connection ends with this statement: attaching with the flag stores the setting,
  // and the destructor detaches at once.
  TFirebirdConnection(Open(address, TOpenMode::ForceWrites), address);
}

TFirebirdConnection::~TFirebirdConnection() {
  // The server of a lost attachment may never answer its rollback or
  // detach: the client's side of the link closes first, so they fail at once.
  if (lost_) Cancel(fb_cancel_abort);
  for (const auto& [sql, statement] : kept_) statement->release();
  prepared_.ForgetAll();
  // transaction_ may be the reader itself; skipping it here keeps the same interface from being
  // ended twice.
  if (transaction_ != nullptr && transaction_ != reader_)
    EndQuietly(transaction_, &Firebird::ITransaction::rollback<Firebird::ThrowStatusWrapper>);
  if (reader_ != nullptr) EndQuietly(reader_, &Firebird::ITransaction::rollback<Firebird::ThrowStatusWrapper>);
  EndQuietly(attachment_, &Firebird::IAttachment::detach<Firebird::ThrowStatusWrapper>);
}

Firebird::ITransaction* TFirebirdConnection::Transaction() const {
  if (transaction_ == nullptr) throw Exception(std::string("Nenhuma transação ativa na conexão"_w));
  return transaction_;
}

std::shared_ptr<TPreparedStatement> TFirebirdConnection::Prepared(const std::string& sql) {
  // Without a running transaction, Transaction() raises a plain Exception, which Noting does not
  // catch, so the attachment is not marked lost by it.
  return Noting([&] { return prepared_.Get(attachment_, Transaction(), sql); });
}

void TFirebirdConnection::NeedWrite() {
  // Nothing to do when the transaction already writes. With none running this returns too, and the
  // caller's own Transaction() raises.
  if (transaction_ == nullptr || transaction_ != reader_) return;
  if (depth_ > 1) ExecuteKept("RELEASE SAVEPOINT " + SavePointName(2));  // and every later one
  // Must be assigned before the loop, since ExecuteKept runs in the current transaction. At depth
  // 3 the loop makes save points 2 and 3 again; level 1 is the transaction itself and has none.
  // The reader stays open for later reads.
  transaction_ = StartWriting();
  for (int level = 2; level <= depth_; ++level) ExecuteKept("SAVEPOINT " + SavePointName(level));
}

Firebird::ITransaction* TFirebirdConnection::StartWriting() {
  CheckRoomToWrite(location_, reserve_);
  return Noting([&] { return StartTransaction(attachment_); });
}

void TFirebirdConnection::ExecuteImmediate(const std::string& sql) {
  NeedWrite();
  if (ChangesDefinitions(sql)) DefinitionsChange();
  Call([&](auto* st) {
    attachment_->execute(st, Transaction(), 0, sql.c_str(), kDialect, nullptr, nullptr, nullptr, nullptr);
  });
}

void TFirebirdConnection::ExecuteKept(const std::string& sql) {
  Call([&](auto* st) {
    // A prepared statement belongs to the attachment, so one prepared in an earlier transaction
    // runs in this one. Save point texts differ only by level, so the map grows with the deepest
    // nesting and not with the number of calls.
    Firebird::IStatement*& statement = kept_[sql];
    if (statement == nullptr) statement = attachment_->prepare(st, Transaction(), 0, sql.c_str(), kDialect, 0);
    statement->execute(st, Transaction(), nullptr, nullptr, nullptr, nullptr);
  });
}

void TFirebirdConnection::ExecuteApart(const std::string& sql) {
  prepared_.ForgetAll();
  // Kept in a local variable, so transaction_ is untouched and this also works when no transaction
  // runs, as in EndTransactionActions.
  Firebird::ITransaction* apart = StartWriting();
  try {
    Call([&](auto* st) {
      attachment_->execute(st, apart, 0, sql.c_str(), kDialect, nullptr, nullptr, nullptr, nullptr);
      apart->commit(st);
    });
  } catch (const Exception&) {
    // A failed execute or commit leaves the transaction open, so it is rolled back here before the
    // failure goes on to the caller.
    EndQuietly(apart, &Firebird::ITransaction::rollback<Firebird::ThrowStatusWrapper>);
    throw;
  }
}

void TFirebirdConnection::DropWhenTransactionEnds(std::string table) {
  Transaction();  // raises when none runs
  droppedAtEnd_.push_back(std::move(table));
}

void TFirebirdConnection::WhenTransactionEnds(std::function<void()> action) {
  endActions_.push_back(std::move(action));
}

// A table that cannot be dropped stays behind; the call's outcome stands.
void TFirebirdConnection::EndTransactionActions() {
  // The list is taken over before anything runs, so whatever is registered meanwhile goes to a
  // fresh list and does not disturb the loop. The same holds for the actions below.
  std::vector<std::string> tables = std::move(droppedAtEnd_);
  droppedAtEnd_.clear();
  for (const std::string& table : tables) {
    try {
      ExecuteApart("drop table " + table);
    } catch (const Exception&) {
    }
  }
  std::vector<std::function<void()>> actions = std::move(endActions_);
  endActions_.clear();
  for (const auto& action : actions) action();
}

void TFirebirdConnection::CancelOperation() { Cancel(fb_cancel_raise); }

void TFirebirdConnection::Cancel(int option) {
  try {
    // Uses FbCall and not Call: this may run on another thread, and lost_ is left to the thread
    // that uses the connection.
    FbCall([&](auto* st) { attachment_->cancelOperation(st, option); });
  } catch (const Exception&) {
    // nothing was running, or the link is gone already
  }
}

std::string TFirebirdConnection::ReadBlob(const ISC_QUAD& id) {
  return Call([&](auto* st) {
    ISC_QUAD blobId = id;
    Firebird::IBlob* blob = attachment_->openBlob(st, Transaction(), &blobId, 0, nullptr);
    std::string bytes;
    try {
      char chunk[kMaxSegment];
      unsigned got = 0;
      int result;
      // RESULT_SEGMENT means the segment was longer than the chunk and its rest comes with the
      // next call. A segment of 40000 bytes arrives as 32768 and then 7232, so both results append
      // what was got.
      while ((result = blob->getSegment(st, sizeof chunk, chunk, &got)) == Firebird::IStatus::RESULT_OK ||
             result == Firebird::IStatus::RESULT_SEGMENT)
        bytes.append(chunk, got);
      // A successful close releases the blob, which is why release() is called only when something
      // raised.
      blob->close(st);
    } catch (...) {
      blob->release();
      throw;
    }
    return bytes;
  });
}

ISC_QUAD TFirebirdConnection::WriteBlob(std::string_view bytes) {
  NeedWrite();
  return Call([&](auto* st) {
    ISC_QUAD id{};
    Firebird::IBlob* blob = attachment_->createBlob(st, Transaction(), &id, 0, nullptr);
    try {
      // 70000 bytes go out as segments of 32768, 32768 and 4464. Empty input writes no segment but
      // still creates a blob with a valid id.
      for (size_t at = 0; at < bytes.size(); at += kMaxSegment) {
        size_t n = std::min<size_t>(kMaxSegment, bytes.size() - at);
        blob->putSegment(st, static_cast<unsigned>(n), bytes.data() + at);
      }
      blob->close(st);
    } catch (...) {
      blob->release();
      throw;
    }
    return id;
  });
}

// The outermost scope's end: the transaction's actions run, and the
// attachment's statements go when definitions changed meanwhile.
void TFirebirdConnection::EndTransaction() {
  // Cleared first, because the interface has already been ended, or is the idle reader, and the
  // drops that follow run in transactions of their own.
  transaction_ = nullptr;
  EndTransactionActions();
  prepared_.TransactionEnds();
}

TTransactionScope::TTransactionScope(TFirebirdConnection& connection, TTransactionKind kind)
    : connection_(connection), level_(connection.depth_ + 1) {
  if (level_ == 1) {
    if (kind == TTransactionKind::Write) {
      connection_.transaction_ = connection_.StartWriting();
    } else {
      // Started by the first read-only scope and reused by later ones.
      if (connection_.reader_ == nullptr)
        connection_.reader_ = connection_.Noting(
            [&] { return StartTransaction(connection_.attachment_, TTransactionKind::ReadOnly); });
      connection_.transaction_ = connection_.reader_;
    }
    connection_.prepared_.TransactionStarts();
  } else {
    // depth_ does not count this scope yet, so NeedWrite makes again only the outer save points,
    // and this scope's own is set afterwards in the writing transaction.
    if (kind == TTransactionKind::Write) connection_.NeedWrite();
    connection_.ExecuteKept("SAVEPOINT " + SavePointName(level_));
  }
  // Raised only when everything above succeeded: a constructor that throws gets no destructor call
  // to lower it again.
  connection_.depth_ = level_;
}

void TTransactionScope::Commit() {
  // The test is on the transaction now running, not on the kind asked for at the start, because
  // NeedWrite may have replaced the reader meanwhile.
  if (level_ == 1) {
    // The reader stays open: nothing was written in it.
    if (connection_.transaction_ != connection_.reader_)
      connection_.Call([&](auto* st) { connection_.transaction_->commit(st); });
    connection_.EndTransaction();
  } else {
    // Makes nothing permanent by itself: the changes of a nested scope last only if the outermost
    // scope commits.
    connection_.ExecuteKept("RELEASE SAVEPOINT " + SavePointName(level_) + " ONLY");
  }
  // Set after the work, so when a commit raises, the destructor still finds the scope open and
  // rolls back.
  open_ = false;
  connection_.depth_ = level_ - 1;
}

TTransactionScope::~TTransactionScope() {
  if (!open_) return;
  connection_.depth_ = level_ - 1;
  if (level_ == 1) {
    if (connection_.transaction_ != connection_.reader_)
      EndQuietly(connection_.transaction_, &Firebird::ITransaction::rollback<Firebird::ThrowStatusWrapper>);
    connection_.EndTransaction();
    return;
  }
  try {
    // Rolling back to a save point keeps the save point itself, so it is released separately.
    connection_.ExecuteKept("ROLLBACK TO SAVEPOINT " + SavePointName(level_));
    connection_.ExecuteKept("RELEASE SAVEPOINT " + SavePointName(level_) + " ONLY");
  } catch (const Exception&) {
    // the caller's scope rolls the whole transaction back when it fails too
  }
}

}  // namespace kuv
