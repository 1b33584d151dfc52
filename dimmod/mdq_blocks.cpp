#include "dimmod/mdq_blocks.h"

#include <algorithm>

#include "dimmod/md_errors.h"
#include "dimmod/md_expr_operands.h"
#include "dimmod/md_expr_parser.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv::MDExpr {

namespace {

bool AtCommand(const TCustomExprParser& p, const char* word) { return p.Is(ecCommand) && p.CurrentLower() == word; }

[[noreturn]] void RaiseListEnd(const TCustomExprParser& p) {
  RaiseWith("Esperado separador de parâmetros ou fim da lista, mas encontrado "_w, p.QuotedToken());
}

TMDQMemberBlock& MemberAt(const TExprBlock& block, int index) {
  auto* member = dynamic_cast<TMDQMemberBlock*>(block.GetItem(index).Node.get());
  if (!member) throw EInvalidCast();
  return *member;
}

}  // namespace

std::unique_ptr<TExprBlock> TMDQMemberBlock::CreateOfSameClass(TExprBlock* parent) const {
  return Create<TMDQMemberBlock>(*Parser(), parent);
}

void TMDQMemberBlock::Parse() {
  TCustomExprParser& p = *Parser();
  TerminatorMask |= ClassBit(ecIdentifier) | ClassBit(ecCommand);
  const int32_t start = p.TokenStart();
  ParseBody();
  member_text_ = std::string(TrimBlanks(p.Slice(start, p.PrevTokenEnd())));
  if (p.CurrentLower() != "as") return;
  p.Next();
  const TToken* token = p.CurrentToken();
  if (!p.Is(ecIdentifier) && !(token && token->Kind == tkString)) throw Exception("Alias identifier expected");
  alias_ = p.TakeText();
}

TMDQMemberBlock& TMDQBaseSelectBlock::Member(int index) const { return MemberAt(*this, index); }

bool TMDQBaseSelectBlock::Distinct() const { return std::ranges::find(Tokens, "distinct") != Tokens.end(); }

void TMDQBaseSelectBlock::ParseBody() {
  TCustomExprParser& p = *Parser();
  if (p.CurrentLower() == "distinct") {
    Tokens.push_back("distinct");
    p.Next();
  }
  for (;;) {
    if (p.CurrentLower() == "collection")
      Add(Create<TMDQSubSelectBlock>(p, this));
    else
      Add(Create<TMDQMemberBlock>(p, this));
    if (!p.Is(ecComma)) break;
    p.Next();
  }
  if (!p.Matches(ClassBit(ecBlockEnd) | ClassBit(ecEnd) | ClassBit(ecCommand))) RaiseListEnd(p);
}

void TMDQSelectBlock::ParseBody() {
  TCustomExprParser& p = *Parser();
  if (!AtCommand(p, "select")) throw Exception("Select block expected");
  p.Next();
  TMDQBaseSelectBlock::ParseBody();
}

void TMDQSubSelectBlock::ParseBody() {
  TCustomExprParser& p = *Parser();
  if (p.CurrentLower() != "collection") throw Exception("Select block expected");
  p.Next();
  p.Expect(ClassBit(ecBlockStart));
  p.Next();
  TMDQBaseSelectBlock::ParseBody();
  p.Expect(ClassBit(ecBlockEnd));
  p.Next();
}

TMDQMemberBlock& TMDQSerializeBlock::Member(int index) const { return MemberAt(*this, index); }

void TMDQSerializeBlock::Parse() {
  TCustomExprParser& p = *Parser();
  if (!AtCommand(p, "serialize")) throw Exception("Serialize block expected");
  p.Next();
  for (;;) {
    Add(Create<TMDQMemberBlock>(p, this));
    if (!p.Is(ecComma)) break;
    p.Next();
  }
  if (!p.Matches(ClassBit(ecEnd) | ClassBit(ecCommand))) RaiseListEnd(p);
}

void TMDQWhereBlock::Parse() {
  TCustomExprParser& p = *Parser();
  if (!AtCommand(p, "where")) return;
  p.Next();
  TCondExpr::Parse();
}

std::string TMDQDeleteBlock::ObjectName() const { return GetItem(0).Node->GetName(); }

TMDQWhereBlock& TMDQDeleteBlock::WhereBlock() const { return static_cast<TMDQWhereBlock&>(*GetItem(1).Node); }

void TMDQDeleteBlock::Parse() {
  TCustomExprParser& p = *Parser();
  if (!AtCommand(p, "delete")) throw Exception("Delete block expected");
  p.Next();
  Add(Create<TExprVar>(p, this));
  Add(Create<TMDQWhereBlock>(p, this));
}

template <class T>
T* TMDQRootBlock::AddBlock() {
  auto block = Create<T>(*Parser(), this);
  T* raw = block.get();
  Add(std::move(block));
  return raw;
}

void TMDQRootBlock::Parse() {
  const std::string word = Parser()->CurrentLower();
  if (word == "select") {
    select_ = AddBlock<TMDQSelectBlock>();
    where_ = AddBlock<TMDQWhereBlock>();
  } else if (word == "serialize") {
    serialize_ = AddBlock<TMDQSerializeBlock>();
  } else if (word == "delete") {
    delete_ = AddBlock<TMDQDeleteBlock>();
    where_ = AddBlock<TMDQWhereBlock>();
  }
}

}  // namespace kuv::MDExpr
