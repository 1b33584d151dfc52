#pragma once
// "#call[:NAME] method(arguments)": runs a business transaction or a library
// method through the environment's call handler. Arguments are named
// ("P=:P") or positional, each a reference or a literal; the method's rows
// become the result set NAME.
#include <string>
#include <vector>

#include "host/script/script_statement.h"

namespace kuv {

struct TCallArgumentSource {
  std::string Name;  // empty for a positional argument
  bool IsReference = false;
  std::string Reference, Field;  // ":REFERENCE" or ":REFERENCE.FIELD"
  Variant Literal;
};

class TCallStatement : public TScriptStatement {
 public:
  TCallStatement(std::string source, std::string label, std::string method, std::vector<TCallArgumentSource> args)
      : TScriptStatement(std::move(source)), label_(std::move(label)), method_(std::move(method)), args_(std::move(args)) {}
  std::string Label() const override { return label_; }

 protected:
  TScriptRows Execute(TScriptRun& run) const override;

 private:
  std::string label_;
  std::string method_;
  std::vector<TCallArgumentSource> args_;
};

}  // namespace kuv
