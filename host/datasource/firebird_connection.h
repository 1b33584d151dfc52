#pragma once
// One attachment to a Firebird database, used by one thread at a time: the
// transaction of the running call (with save points for nested calls), blob
// contents, and the cancellation of a running operation from another thread.
#include <firebird/Interface.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/datasource/firebird_message.h"

namespace kuv {

// Where a database is and how to reach it. An embedded database is a file
// opened by the engine inside this process; otherwise Location is a server's
// connection text ("host/port:path").
struct TDatabaseAddress {
  std::string Location;
  bool Embedded = true;
  std::string User;      // servers only; embedded access is always as SYSDBA
  std::string Password;  // servers only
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
  // The database's location as the address gave it: what the host's caches of
  // a database's catalog are kept by.
  const std::string& Location() const { return location_; }
  // The running transaction; raises when none runs.
  Firebird::ITransaction* Transaction() const;
  bool InTransaction() const { return transaction_ != nullptr; }

  // Runs a statement without parameters or result in the running transaction.
  void ExecuteImmediate(const std::string& sql);
  // The same for a statement run again and again (a save point of a nested
  // call): prepared the first time, kept until the attachment ends.
  void ExecuteKept(const std::string& sql);
  // Runs a statement without parameters or result in a short transaction of
  // its own, committed at once: Firebird applies DDL at commit, so a table
  // the running transaction is to use is created apart.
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
  TFirebirdConnection(Firebird::IAttachment* attachment, std::string location)
      : attachment_(attachment), location_(std::move(location)) {}
  void EndTransactionActions();
  Firebird::IAttachment* attachment_;
  std::string location_;
  Firebird::ITransaction* transaction_ = nullptr;
  int depth_ = 0;  // open transaction scopes
  std::vector<std::string> droppedAtEnd_;
  std::vector<std::function<void()>> endActions_;
  std::map<std::string, Firebird::IStatement*> kept_;  // ExecuteKept's statements by their text
};

// The unit of work of one call: the outermost scope on a connection starts a
// transaction (read committed, waiting at most 30 seconds for a lock); a scope
// inside it marks a save point, so a nested call shares the caller's
// transaction and sees its changes. Whatever is not committed when the scope
// ends is rolled back (to the save point for a nested scope).
class TTransactionScope {
 public:
  explicit TTransactionScope(TFirebirdConnection& connection);
  ~TTransactionScope();
  TTransactionScope(const TTransactionScope&) = delete;
  TTransactionScope& operator=(const TTransactionScope&) = delete;

  void Commit();

 private:
  std::string SavePointName() const;
  TFirebirdConnection& connection_;
  int level_;  // 1 for the transaction itself
  bool open_ = true;
};

}  // namespace kuv
