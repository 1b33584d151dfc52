/*
 * Caches prepared statements per attachment and keeps the caches of one database consistent when
 * its definitions change. Attachments with the same location share a generation counter and a list
 * of caches. A definition change raises the counter and empties the idle caches; a cache in a
 * transaction compares its own generation with the counter when that transaction ends. Transaction
 * starts and ends must come in pairs, as they lock and unlock the cache.
 */
#include "host/datasource/prepared_statements.h"

#include <ibase.h>

#include <set>

#include "host/datasource/firebird_client.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

namespace {

// COUNT(...) answers BIGINT in dialect 3, INTEGER in the older dialect the
// system's scripts were written for: they take counts as 32-bit integers.
bool IsCount(Firebird::IMessageMetadata* meta, Firebird::ThrowStatusWrapper* st, unsigned i) {
  // The empty relation separates the aggregate from a table's own column named COUNT, which
  // reports its table and stays a floating number.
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

TPreparedStatement::TPreparedStatement(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                                       const std::string& sql) {
  try {
    FbCall([&](auto* st) {
      Statement = attachment->prepare(st, transaction, 0, sql.c_str(), kDialect,
                                      Firebird::IStatement::PREPARE_PREFETCH_METADATA);
      Type = Statement->getType(st);
      Input = Statement->getInputMetadata(st);
      Output = Statement->getOutputMetadata(st);
      Columns = ColumnsOf(Output, st);
      OutputLength = Output->getMessageLength(st);
    });
    OutputColumns = FbColumnsOf(Output);
  } catch (...) {
    // A constructor that throws does not run its destructor, so the interfaces obtained so far are
    // released here. Those not reached are still null, and Release skips them.
    Release();
    throw;
  }
}

TPreparedStatement::~TPreparedStatement() { Release(); }

void TPreparedStatement::Release() {
  if (Output != nullptr) Output->release();
  if (Input != nullptr) Input->release();
  if (Statement != nullptr) Statement->release();
  Output = Input = nullptr;
  Statement = nullptr;
}

// What the attachments of this process to one database share: the generation
// of its definitions and their statement caches.
struct TPreparedStatements::TDatabase {
  std::atomic<uint64_t> Generation{0};
  std::mutex Lock;
  // Guarded by Lock. Generation is atomic instead, so ForgetWhenStale can read it without taking
  // Lock.
  std::set<TPreparedStatements*> Caches;
};

namespace {

std::mutex& DatabasesLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

TPreparedStatements::TPreparedStatements(const std::string& location) {
  // The map holds a reference to every entry and erases none, so a database's generation outlives
  // its last attachment. The key is the exact location text.
  static std::map<std::string, std::shared_ptr<TDatabase>> databases;
  {
    std::lock_guard lock(DatabasesLock());
    std::shared_ptr<TDatabase>& database = databases[location];
    if (!database) database = std::make_shared<TDatabase>();
    database_ = database;
  }
  std::lock_guard lock(database_->Lock);
  database_->Caches.insert(this);
  // Read under the same Lock that DefinitionsChange takes, so joining the list and noting the
  // generation cannot be split by a change.
  seen_ = database_->Generation;
}

TPreparedStatements::~TPreparedStatements() {
  std::lock_guard lock(database_->Lock);
  database_->Caches.erase(this);
}

std::shared_ptr<TPreparedStatement> TPreparedStatements::Get(Firebird::IAttachment* attachment,
                                                              Firebird::ITransaction* transaction,
                                                              const std::string& sql) {
  // The lookup inserts an empty slot for a new text. When preparing fails, the catch block removes
  // it again, so failed texts do not pile up in the map.
  std::shared_ptr<TPreparedStatement>& kept = statements_[sql];
  if (!kept) {
    try {
      kept = std::make_shared<TPreparedStatement>(attachment, transaction, sql);
    } catch (...) {
      statements_.erase(sql);
      throw;
    }
  }
  return kept;
}

// Drops just the cache's reference; a caller still holding the shared pointer from Get keeps the
// statement alive.
void TPreparedStatements::Forget(const std::string& sql) { statements_.erase(sql); }

void TPreparedStatements::ForgetAll() { statements_.clear(); }

void TPreparedStatements::DefinitionsChange() {
  std::lock_guard lock(database_->Lock);
  // Raised before the other caches are visited: one that is skipped as busy then finds the new
  // number when its transaction ends. This cache is emptied at once, so it counts as current.
  seen_ = ++database_->Generation;
  ForgetAll();
  for (TPreparedStatements* other : database_->Caches) {
    // try_lock rather than lock, because waiting for another attachment's transaction would stall
    // this one while it holds Lock. This cache is passed over first, since its busy_ may already
    // be held by this very thread.
    if (other == this || !other->busy_.try_lock()) continue;
    other->ForgetAll();
    other->busy_.unlock();
  }
}

void TPreparedStatements::ForgetWhenStale() {
  // Read once: if the generation rises again after the comparison, seen_ keeps the older number
  // and the next check still notices.
  const uint64_t now = database_->Generation;
  if (seen_ == now) return;
  ForgetAll();
  seen_ = now;
}

void TPreparedStatements::TransactionStarts() {
  // Locked before the check, so a change arriving after it finds the cache busy and leaves the
  // statements to TransactionEnds. The mutex is not recursive: a second start without an end would
  // block or worse.
  busy_.lock();
  ForgetWhenStale();
}

void TPreparedStatements::TransactionEnds() {
  // Must come before the unlock, after which another attachment may clear statements_ from its own
  // thread.
  ForgetWhenStale();
  busy_.unlock();
}

}  // namespace kuv
