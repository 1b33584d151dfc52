#pragma once
// What the system tables answered about a table's column that an insert
// leaves out and returns (does the host fill it from a sequence of its own?),
// remembered per database, table and column for the life of the host
// process: every such insert would otherwise ask the catalog again. A
// statement that changes a table's definition forgets the table's answers.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kuv {

class TKeyColumnCache {
 public:
  // The process's cache.
  static TKeyColumnCache& Instance();

  // The remembered answer, else ask()'s, remembered. ask runs outside the
  // lock (two threads may both ask; both get the catalog's answer).
  bool NeedsSequence(const std::string& database, const std::string& table, const std::string& column,
                     const std::function<bool()>& ask);
  // Forgets the answers about every column of the table.
  void Forget(const std::string& database, const std::string& table);

 private:
  std::mutex lock_;
  uint64_t forgets_ = 0;  // an answer asked across a Forget may be stale: it is not kept
  // By database and table (upper case), then column (upper case).
  std::map<std::pair<std::string, std::string>, std::map<std::string, bool>> answers_;
};

}  // namespace kuv
