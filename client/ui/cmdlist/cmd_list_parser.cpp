#include "client/ui/cmdlist/cmd_list_parser.h"

#include "server/common/expr/scanner.h"

namespace kuv {

namespace {

// Walks the scanned tokens of one list into groups and items.
class TcmdListReader {
 public:
  TcmdListReader(TcmdListParser& parser, const std::string& text) : parser_(parser) {
    scanner_.SetCharSet("._#" + parser.AdditionalIdentChars);
    scanner_.IdentifierBreak.clear();  // "#" is an identifier character here
    scanner_.SetDelimiters(";,=?[]");
    scanner_.SetText(text);
  }

  // A group starts at an identifier, or at a brace block that opens the
  // list; anything else between groups is passed over.
  void Read(std::vector<std::unique_ptr<TcmdGroup>>& groups) {
    while (index_ < Count()) {
      const TToken& token = At(index_);
      if (!IsIdentifier(token) && !(token.Kind == tkBlockComment && index_ == 0)) {
        ++index_;
        continue;
      }
      groups.push_back(std::make_unique<TcmdGroup>(&parser_));
      groups.back()->Name = Text(token);
      if (!ReadItems(*groups.back())) return;
    }
  }

 private:
  int Count() const { return scanner_.Tokens().Count(); }
  const TToken& At(int index) const { return *scanner_.Tokens().Items(index); }
  std::string Text(const TToken& token) const { return scanner_.TokenText(token); }
  std::string Outer(const TToken& token) const {
    return scanner_.Text().substr(scanner_.OuterStart(token), scanner_.OuterEnd(token) - scanner_.OuterStart(token));
  }
  static bool IsIdentifier(const TToken& token) { return token.Kind == tkIdentifier || token.Kind == tkKeyword; }
  bool IsDelimiter(int index, char c) const {
    return index < Count() && At(index).Kind == tkOperator && scanner_.Text()[At(index).Start] == c;
  }
  // The index when a token stands there, else the syntax error.
  int Required(int index) const {
    if (index >= Count()) throw ESyntaxError();
    return index;
  }

  // Reads items from the current token; false when the tokens ran out (the
  // list ends), true at the "," that ends the group.
  bool ReadItems(TcmdGroup& group) {
    while (index_ < Count()) {
      group.Items.push_back(std::make_unique<TcmdItem>(&parser_));
      TcmdItem& item = *group.Items.back();
      if (IsIdentifier(At(index_))) {
        item.Name = Text(At(index_));
        if (!IsDelimiter(Required(index_ + 1), '=')) throw ESyntaxError();
        index_ = Required(index_ + 2);
      } else {
        item.Name = "link";
      }
      const int separator = ReadValue(item);
      if (separator >= Count()) return false;
      if (IsDelimiter(separator, ',')) {
        index_ = separator;
        return true;
      }
      index_ = separator + 1;
    }
    return false;
  }

  // Reads the value at the current token; answers the separator's index.
  int ReadValue(TcmdItem& item) {
    const TToken& value = At(index_);
    switch (value.Kind) {
      case tkOperator: return ReadPrompt(item);
      case tkString:
      case tkBlockComment:
        item.Value = Text(value);
        item.Source = Outer(value);
        break;
      default:
        item.Value = item.Source = Text(value);
        item.IsVariable = IsIdentifier(value);
    }
    return index_ + 1;
  }

  // A delimiter ("?", "[") and the variable's name, then "=" and a default
  // or straight away the separator, which must be a delimiter.
  int ReadPrompt(TcmdItem& item) {
    const int name = Required(index_ + 1);
    if (!IsIdentifier(At(name))) throw ESyntaxError();
    item.Value = item.Source = Text(At(name));
    item.IsVariable = item.Prompt = true;
    int separator = Required(name + 1);
    if (IsDelimiter(separator, '=')) {
      item.Default = Text(At(Required(separator + 1)));
      separator += 2;
    }
    if (separator < Count() && At(separator).Kind != tkOperator) throw ESyntaxError();
    return separator;
  }

  TcmdListParser& parser_;
  TScanner scanner_;
  int index_ = 0;
};

}  // namespace

void TcmdListParser::Parse(const std::string& text) {
  groups_.clear();
  source_ = text;
  TcmdListReader(*this, text).Read(groups_);
}

std::string TcmdListParser::VariableValue(const TcmdItem& item) {
  std::string value;
  bool handled = true;
  if (OnGetVariable) OnGetVariable(*this, item.Value, handled, value);
  if (OnGetVariable && handled) return value;
  if (item.Prompt) return item.Default;
  throw EVarNotFound(item.Value);
}

void TcmdListParser::GetText(std::string& text) {
  text.clear();
  for (size_t g = 0; g < groups_.size(); ++g) {
    if (g > 0) text += ",";
    const auto& items = groups_[g]->Items;
    for (size_t i = 0; i < items.size(); ++i) {
      const TcmdItem& item = *items[i];
      if (i > 0) text += ";";
      text += item.Name + "=" + (item.IsVariable ? "\"" + VariableValue(item) + "\"" : item.GetSource());
    }
  }
}

std::string TcmdGroup::GetValue() const {
  if (Items.empty()) return TcmdItem::Value;  // the field: Value(name) reads an item
  std::string text;
  for (const auto& item : Items) {
    if (!item->Name.empty()) text += item->Name + "=";
    if (item->IsVariable) {
      if (item->Prompt) text += "[";
      text += item->GetValue();
      if (item->Prompt) text += item->Default.empty() ? "]" : "=\"" + item->Default + "\"]";
      text += ";";
    } else if (!item->Name.empty()) {
      text += "{" + item->GetValue() + "};";
    } else {
      text += item->GetValue();
    }
  }
  text.pop_back();
  return text;
}

}  // namespace kuv
