#pragma once
// Command lists: comma-separated groups of semicolon-separated items
// name=value, whose values are literals ("text", {text}, numbers), variable
// references (an identifier) or prompt variables (?name or [name] with an
// optional =default). Document commands and the parameter part of document
// addresses are written so; GetText writes a list back with every variable
// replaced by the value its owner gives through OnGetVariable.
// No UI here: the security plug-in derives its own parser from this one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/exception.h"

namespace kuv {

class ESyntaxError : public Exception {
 public:
  ESyntaxError() : Exception("Syntax error in command line") {}
  explicit ESyntaxError(std::string message) : Exception(std::move(message)) {}
};

class EVarNotFound : public Exception {
 public:
  explicit EVarNotFound(const std::string& name) : Exception("Variable " + name + " not found") {}
};

class TcmdListParser;

class TcmdItem {
 public:
  explicit TcmdItem(TcmdListParser* owner) : Owner(owner) {}
  virtual ~TcmdItem() = default;
  virtual std::string GetValue() const { return Value; }
  virtual std::string GetSource() const { return Source; }

  TcmdListParser* Owner;
  std::string Name;
  std::string Value;         // a variable's name, or the literal without quotes or braces
  bool IsVariable = false;
  std::string Source;        // the value as written
  std::string Default;       // of a prompt variable
  bool Prompt = false;       // written as ?name or [name]
};

class TcmdGroup : public TcmdItem {
 public:
  using TcmdItem::TcmdItem;
  // The group written back as one text (see the source).
  std::string GetValue() const override;

  // Names compare ignoring case (Windows-1252 letters included).
  bool IsNamed(const std::string& name) const;
  int Count() const { return static_cast<int>(Items.size()); }
  // The first item of that name; -1 when none.
  int IndexOf(const std::string& name) const;
  // The named item's value; an empty name on a one-item group gives that
  // item's. Raises ESyntaxError 'Parameter "name" not found' when absent.
  std::string Value(const std::string& name) const;
  std::string ValueDef(const std::string& name, const std::string& def) const;

  std::vector<std::unique_ptr<TcmdItem>> Items;

 private:
  const TcmdItem* Find(const std::string& name) const;
};

// (parser, variable name, handled: starts true, value)
using TGetVariableEvent = std::function<void(TcmdListParser&, const std::string&, bool&, std::string&)>;

class TcmdListParser {
 public:
  TcmdListParser() = default;
  virtual ~TcmdListParser() = default;
  TcmdListParser(const TcmdListParser&) = delete;
  TcmdListParser& operator=(const TcmdListParser&) = delete;

  // Replaces the groups. Raises ESyntaxError, keeping the groups read so far.
  virtual void Parse(const std::string& text);
  // The list with variables as name="value", literals as name=source, ";"
  // between items and "," between groups. Raises EVarNotFound for a
  // variable that is neither answered nor a prompt.
  virtual void GetText(std::string& text);

  const std::vector<std::unique_ptr<TcmdGroup>>& Groups() const { return groups_; }
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  TcmdGroup& Groups(int index) const { return *groups_.at(static_cast<size_t>(index)); }
  const std::string& Source() const { return source_; }

  // Identifier characters besides letters, ".", "_" and "#".
  std::string AdditionalIdentChars;
  TGetVariableEvent OnGetVariable;

 private:
  std::string VariableValue(const TcmdItem& item);

  std::vector<std::unique_ptr<TcmdGroup>> groups_;
  std::string source_;
};

}  // namespace kuv
