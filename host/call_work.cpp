/*
 * Gathers one transaction scope per connection that a call uses, then commits or ends them from
 * the last joined back to the first.
 */
#include "host/call_work.h"

#include <algorithm>

namespace kuv {

TCallWork::~TCallWork() { Rollback(); }

// A scope left open rolls back when it ends.
void TCallWork::Rollback() {
  while (!scopes_.empty()) scopes_.pop_back();
}

void TCallWork::Join(TFirebirdConnection& connection, TTransactionKind kind) {
  if (!begun_) return;
  auto joined = [&](const auto& scope) { return scope.first == &connection; };
  if (std::any_of(scopes_.begin(), scopes_.end(), joined)) {
    if (kind == TTransactionKind::Write) connection.NeedWrite();
    return;
  }
  scopes_.emplace_back(&connection, std::make_unique<TTransactionScope>(connection, kind));
}

void TCallWork::Commit() {
  while (!scopes_.empty()) {
    // Popped only after its commit: if this throws, the scope is still listed for the destructor
    // to end.
    scopes_.back().second->Commit();
    scopes_.pop_back();
  }
}

}  // namespace kuv
