#pragma once
// The unit of work of a library method call: every data source that the
// call's commands use joins one transaction (a save point when the call runs
// inside another's transaction), committed when the method returns and
// rolled back when it fails. So a failed call leaves no trace of the scripts
// it ran before the failure, nor of the table changes the host made for it.
#include <memory>
#include <utility>
#include <vector>

#include "host/datasource/firebird_connection.h"

namespace kuv {

class TCallWork {
 public:
  TCallWork() = default;
  ~TCallWork();  // rolls back what was not committed, last joined first
  TCallWork(const TCallWork&) = delete;
  TCallWork& operator=(const TCallWork&) = delete;

  // From now on, connections that Join sees take part in the work.
  void Begin() { begun_ = true; }
  // From now on they do not (those already joined stay until Commit): each
  // script commits by itself.
  void Stop() { begun_ = false; }
  // Opens the work's transaction (or save point) of the kind on the
  // connection the first time it is used; nothing before Begin. Joining to
  // write makes a read-only transaction one that writes.
  void Join(TFirebirdConnection& connection, TTransactionKind kind = TTransactionKind::Write);
  // Commits on every connection, last joined first.
  void Commit();
  // Rolls back on every connection, last joined first.
  void Rollback();

 private:
  bool begun_ = false;
  std::vector<std::pair<TFirebirdConnection*, std::unique_ptr<TTransactionScope>>> scopes_;
};

}  // namespace kuv
