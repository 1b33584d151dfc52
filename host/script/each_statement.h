#pragma once
// "#each() SET [as ALIAS]; statement": runs the statement once for every row
// of a result set, a rowset parameter, or a nested rowset field of one
// ("MAIL.FROM": the field FROM of MAIL's current row). During a pass the row
// is the current row of ALIAS (of the set itself without "as"). Its result is
// the statement's rows of every pass, one after the other.
#include <memory>
#include <string>
#include <vector>

#include "host/script/script_statement.h"

namespace kuv {

class TEachStatement : public TScriptStatement {
 public:
  TEachStatement(std::string source, std::vector<std::string> path, std::string alias,
                 std::unique_ptr<TScriptStatement> body)
      : TScriptStatement(std::move(source)), path_(std::move(path)), alias_(std::move(alias)), body_(std::move(body)) {}
  void CollectNames(TScriptNames& names) const override {
    names.Walked.push_back(path_[0]);
    body_->CollectNames(names);
  }

 protected:
  TScriptRows Execute(TScriptRun& run) const override;

 private:
  TScriptRows Rows(TScriptRun& run) const;
  std::vector<std::string> path_;
  std::string alias_;
  std::unique_ptr<TScriptStatement> body_;
};

}  // namespace kuv
