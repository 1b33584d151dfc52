#pragma once
// One attachment to a Firebird database, used by one thread at a time: the
// transaction of the running call (with save points for nested calls), blob
// contents, and the cancellation of a running operation from another thread.
#include <firebird/Interface.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/datasource/firebird_client.h"
#include "host/datasource/firebird_message.h"
#include "host/datasource/prepared_statements.h"

namespace kuv {

// Where a database is and how to reach it. An embedded database is a file
// opened by the engine inside this process; otherwise Location is a server's
// connection text ("host/port:path").
struct TDatabaseAddress {
  std::string Location;
  bool Embedded = true;
  std::string User;      // servers only; embedded access is always as SYSDBA
  std::string Password;  // servers only
  // Embedded only: writes are refused while the disk holding the file has
  // fewer bytes free (disk_room.h); 0 checks nothing.
  int64_t ReserveBytes = 0;
};

class TFirebirdConnection : public IFbBlobIo {
 public:
  static std::unique_ptr<TFirebirdConnection> Attach(const TDatabaseAddress& address);
  // A new database in WIN1252 and dialect 3, written through the system's
  // cache (no forced writes) while it is built; raises when the file exists.
  static std::unique_ptr<TFirebirdConnection> Create(const TDatabaseAddress& address);
  // Makes every later write of the database reach the disk before its
  // transaction commits (forced writes), once a new database is complete.
  static void EnableForcedWrites(const TDatabaseAddress& address);
  ~TFirebirdConnection();  // detaches, rolling back a transaction left open
  TFirebirdConnection(const TFirebirdConnection&) = delete;
  TFirebirdConnection& operator=(const TFirebirdConnection&) = delete;

  Firebird::IAttachment* Attachment() const { return attachment_; }
  // The attachment is gone: the server ended it (shut down, restarted, an
  // administrator's kill) or the link to the server broke. Every later
  // operation on it fails, so its pool attaches anew for the next call.
  bool Lost() const { return lost_; }
  // Notes a failure of an operation on the attachment (made lost by one
  // that tells the attachment is gone).
  void Failed(const EFirebirdError& error);
  // The database's location as the address gave it: what the host's caches of
  // a database's catalog are kept by.
  const std::string& Location() const { return location_; }
  // The running transaction; raises when none runs.
  Firebird::ITransaction* Transaction() const;
  bool InTransaction() const { return transaction_ != nullptr; }

  // The statement kept for the text, prepared in the running transaction
  // when none is kept; ForgetStatement drops it.
  std::shared_ptr<TPreparedStatement> Prepared(const std::string& sql);
  void ForgetStatement(const std::string& sql) { prepared_.Forget(sql); }
  // Before a statement that changes the database's definitions: the
  // attachments of this process to the database forget their statements.
  void DefinitionsChange() { prepared_.DefinitionsChange(); }
  // Before a write: a read-only transaction becomes one that writes (nothing
  // was written in it, so it ends and a new one starts, with the running
  // save points made again in it).
  void NeedWrite();

  // Runs a statement without parameters or result in the running transaction
  // (one that writes).
  void ExecuteImmediate(const std::string& sql);
  // The same for a statement run again and again (a save point of a nested
  // call): prepared the first time, kept until the attachment ends.
  void ExecuteKept(const std::string& sql);
  // Runs a statement without parameters or result in a short transaction of
  // its own, committed at once: Firebird applies DDL at commit, so a table
  // the running transaction is to use is created apart. The attachment's
  // statements are forgotten first: the tables it makes and drops so are the
  // run's own.
  void ExecuteApart(const std::string& sql);
  // The table is dropped (apart) once the outermost transaction ends,
  // committed or rolled back, after the call's statements are gone.
  void DropWhenTransactionEnds(std::string table);
  // Runs the action once the outermost transaction ends, committed or
  // rolled back (after the tables above are dropped); it must not throw.
  void WhenTransactionEnds(std::function<void()> action);

  // Interrupts the operation running on this attachment; the operation fails
  // with an EFirebirdError whose Cancelled() is true. Safe from any thread;
  // does nothing when nothing runs.
  void CancelOperation();

  std::string ReadBlob(const ISC_QUAD& id) override;
  ISC_QUAD WriteBlob(std::string_view bytes) override;

 private:
  friend class TTransactionScope;
  TFirebirdConnection(Firebird::IAttachment* attachment, const TDatabaseAddress& address)
      : attachment_(attachment),
        location_(address.Location),
        reserve_(address.Embedded ? address.ReserveBytes : 0),
        prepared_(location_) {}
  // A transaction that writes, once the disk has room for it.
  Firebird::ITransaction* StartWriting();
  // fb_cancel_raise interrupts the running operation; fb_cancel_abort closes
  // the client's side of the link.
  void Cancel(int option);
  // Runs an operation on the attachment, noting its failure (Failed).
  template <class F>
  auto Noting(F&& operation);
  // The same for API calls on one status, as FbCall runs them.
  template <class F>
  auto Call(F&& apiCalls);
  void EndTransaction();
  void EndTransactionActions();
  Firebird::IAttachment* attachment_;
  std::string location_;
  int64_t reserve_;
  bool lost_ = false;
  TPreparedStatements prepared_;
  Firebird::ITransaction* transaction_ = nullptr;
  // The read-only transaction that calls which only read run in: kept open
  // for the attachment's life, as read committed it sees every commit and
  // holds nothing back, and a read starts no transaction of its own.
  Firebird::ITransaction* reader_ = nullptr;
  int depth_ = 0;  // open transaction scopes
  std::vector<std::string> droppedAtEnd_;
  std::vector<std::function<void()>> endActions_;
  std::map<std::string, Firebird::IStatement*> kept_;  // ExecuteKept's statements by their text
};

enum class TTransactionKind { ReadOnly, Write };

// The unit of work of one call: the outermost scope on a connection starts a
// transaction (read committed, waiting at most 30 seconds for a lock), or for
// work that only reads runs in the attachment's read-only one; a scope
// inside it marks a save point, so a nested call shares the caller's
// transaction and sees its changes. Whatever is not committed when the scope
// ends is rolled back (to the save point for a nested scope).
class TTransactionScope {
 public:
  // A scope that writes inside a read-only transaction makes it one that writes.
  explicit TTransactionScope(TFirebirdConnection& connection, TTransactionKind kind = TTransactionKind::Write);
  ~TTransactionScope();
  TTransactionScope(const TTransactionScope&) = delete;
  TTransactionScope& operator=(const TTransactionScope&) = delete;

  void Commit();

 private:
  TFirebirdConnection& connection_;
  int level_;  // 1 for the transaction itself
  bool open_ = true;
};

}  // namespace kuv
