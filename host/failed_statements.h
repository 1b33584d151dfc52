#pragma once
// The statements that failed in a request's scripts (its own and those of the
// requests made inside it), so that the answer to a caller outside the
// pass-through group can leave them out: a statement, written in a
// transaction or generated from a model query, is the system's inner working,
// while the database's message before it says what went wrong. In the text
// the caller reads, each statement gives way to the name of the method whose
// script it was; the server's log keeps the whole text.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kuv {

class TFailedStatements {
 public:
  // A statement of a script of method failed (a report's queries may fail on
  // threads of their own).
  void Add(const std::string& statement, const std::string& method);
  // text with each failed statement that begins it or follows a blank (whole,
  // its line breaks turned into spaces, or cut short by the end of the text)
  // named as "(comando de <method>)".
  std::string Hidden(std::string text) const;

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<std::string, std::string>> statements_;
};

}  // namespace kuv
