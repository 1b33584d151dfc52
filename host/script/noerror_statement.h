#pragma once
// "#noerror() statement": the statement runs inside a save point; when it
// fails, its work is undone and the failure dropped (the script goes on).
// A cancelled run still stops.
#include <memory>

#include "host/script/script_statement.h"

namespace kuv {

class TNoErrorStatement : public TScriptStatement {
 public:
  TNoErrorStatement(std::string source, std::unique_ptr<TScriptStatement> body)
      : TScriptStatement(std::move(source)), body_(std::move(body)) {}
  void CollectNames(TScriptNames& names) const override { body_->CollectNames(names); }

 protected:
  TScriptRows Execute(TScriptRun& run) const override;

 private:
  std::unique_ptr<TScriptStatement> body_;
};

}  // namespace kuv
