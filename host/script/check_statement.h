#pragma once
// "#check(query, condition, message)": runs the query (a script text, with
// the run's references) and stops the script with the message when the
// condition (an expression of the constraint language over the fields of a
// row, such as "N>0") holds for any of the query's rows. The message reaches
// the caller as it is written.
#include <string>

#include "host/script/script_parser.h"
#include "host/script/script_statement.h"

namespace kuv {

class TCheckStatement : public TScriptStatement {
 public:
  TCheckStatement(std::string source, TScript query, std::string condition, std::string message)
      : TScriptStatement(std::move(source)),
        query_(std::move(query)),
        condition_(std::move(condition)),
        message_(std::move(message)) {}

 protected:
  TScriptRows Execute(TScriptRun& run) const override;  // no rows

 private:
  TScript query_;
  std::string condition_;
  std::string message_;
};

}  // namespace kuv
