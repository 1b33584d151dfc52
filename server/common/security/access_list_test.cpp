// Access lists: the stored form against hand-written bytes, the options of
// constrained lists, their checksum, pointer entries, filters and items.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "server/common/security/access_list_cache.h"
#include "server/common/security/access_list_format.h"
#include "server/common/security/constrained_access_list.h"
#include "server/common/security/plain_access_list.h"

namespace kuv {
namespace {

std::string Hex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') { ++i; continue; }
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return bytes;
}

TAccessRec Vendas() {
  TAccessRec rec;
  rec.Number = 1;
  rec.Caption = "Vendas";
  rec.Key = "V";
  rec.Action = "#x";
  rec.KeyKind = 1;
  return rec;
}

IntfPtr<IAccessList> Plain(std::vector<TAccessRec> records) { return IntfPtr<IAccessList>(new TAccessList(std::move(records))); }

std::vector<std::string> Keys(IAccessList& list) {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < list.Count(); ++i) keys.push_back(AccessRecAt(list, i).Key);
  return keys;
}

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<no error>";
}

// The 51 bytes of a cache "L" holding the Vendas item.
const std::string kStoredVendas =
    Hex("09 ed29392b 0100 4c 01000000 0100 00 00 0600 56656e646173 0100 56 0200 2378"
        " 0000 0000 0000 0000 0000 0000 0000 0000 01 00 0000");

TEST(AccessList, ChecksumAndStoredFormOfTheExample) {
  IntfPtr<IAccessList> constrained(new TConstrainedAccessList(Plain({Vendas()}).get(), "qorba=1"));
  EXPECT_EQ(constrained->Checksum(), 725166573);
  TAccessListCache copy(*constrained);
  TMemoryStream unnamed;
  copy.SaveToStream(unnamed);
  unnamed.SetPosition(0);
  IntfPtr<TAccessListCache> named(new TAccessListCache(unnamed, "L"));
  TMemoryStream out;
  named->SaveToStream(out);
  EXPECT_EQ(out.ToString(), kStoredVendas);
  EXPECT_EQ(StoredChecksum(out), 725166573);
  TMemoryStream four(std::string(4, '\x7f'));
  EXPECT_EQ(StoredChecksum(four), 0);
}

TEST(AccessList, ReadsTheHandWrittenVersions) {
  TMemoryStream v9(kStoredVendas);
  IntfPtr<TAccessListCache> list(new TAccessListCache(v9, "Outro"));
  EXPECT_EQ(AccessListName(*list), "Outro");
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(AccessRecAt(*list, 0), Vendas());

  // Version 1: Number 7, Kind 2, Marked 1, Caption "C", Key "K", Action "A".
  TMemoryStream v1(Hex("01 05000000 0000 01000000 0700 02 01 0100 43 0100 4b 0100 41"));
  IntfPtr<TAccessListCache> old(new TAccessListCache(v1, "x"));
  EXPECT_EQ(old->Checksum(), 5);
  TAccessRec expected;
  expected.Number = 7;
  expected.Kind = 2;
  expected.Marked = 1;
  expected.Caption = "C";
  expected.Key = "K";
  expected.Action = "A";
  EXPECT_EQ(AccessRecAt(*old, 0), expected);
}

TEST(AccessList, EveryVersionWritesAndReadsBackTheFieldsItHas) {
  TAccessRec full{3, 2, 1, "cap", "key", "act", "cat", 1, "par", "pre", "note", "t1", "t2", "cond", "t3", "opt",
                  2, 9, ""};
  for (uint8_t version = 1; version <= 9; ++version) {
    TMemoryStream stream;
    WriteStoredAccessList(stream, TStoredAccessList{11, "n", {full}}, version);
    stream.SetPosition(0);
    const TStoredAccessList read = ReadStoredAccessList(stream);
    ASSERT_EQ(read.Entries.size(), 1u);
    const TAccessRec& got = read.Entries[0];
    EXPECT_EQ(got.Caption, "cap");
    EXPECT_EQ(got.Category, version >= 2 ? "cat" : "") << int(version);
    EXPECT_EQ(got.KeyPrefix, version >= 3 ? "pre" : "") << int(version);
    EXPECT_EQ(got.Text1, version >= 4 ? "t1" : "") << int(version);
    EXPECT_EQ(got.Text2, version >= 5 ? "t2" : "") << int(version);
    EXPECT_EQ(got.Text3, version >= 6 ? "t3" : "") << int(version);
    EXPECT_EQ(got.Option, version >= 7 ? "opt" : "") << int(version);
    EXPECT_EQ(got.Level, version >= 8 ? 9 : 0) << int(version);
    EXPECT_EQ(got.Granted, 0);
    EXPECT_EQ(got.Note, "");
    // Written again as version 9 and read back: the same entries.
    TMemoryStream again;
    WriteStoredAccessList(again, read);
    again.SetPosition(0);
    EXPECT_EQ(ReadStoredAccessList(again).Entries, read.Entries);
  }
}

TEST(AccessList, BadStoredFormsAreRefused) {
  const std::string two = Hex("09 00000000 0000 02000000") + kStoredVendas.substr(12, 39) + kStoredVendas.substr(12, 39);
  struct {
    std::string bytes;
    std::string error;
  } cases[] = {
      {Hex("0a 00000000 0000 00000000"), "Invalid access list version 10"},
      {Hex("00 00000000 0000 00000000"), "Invalid access list version 0"},
      {kStoredVendas.substr(0, 50), "Stream read error"},
      {Hex("09 00000000 0000 ffffff7f"), "Stream read error"},
      {Hex("09 00000000 0000 ffffffff"), "Stream read error"},
      {Hex("09 00000000 0500 4c"), "Stream read error"},
      {two, std::string("Ítem de segurança Vendas, chave V, duplicado"_w)},
  };
  for (const auto& c : cases) {
    TMemoryStream stream(c.bytes);
    EXPECT_EQ(Message([&] { TAccessListCache list(stream, "x"); }), c.error) << c.error;
  }
  IntfPtr<IAccessList> twice = Plain({Vendas(), Vendas()});
  EXPECT_EQ(Message([&] { TAccessListCache list(*twice); }), "Duplicated item: V");
  TMemoryStream empty;
  IntfPtr<TAccessListCache> none(new TAccessListCache(empty, "vazia"));
  EXPECT_EQ(none->Count(), 0);
}

// Damaged copies of stored lists of every version: each is read, or refused
// with an error, and never read out of its bytes (the sanitizers watch).
TEST(AccessList, DamagedStoredFormsAreReadOrRefused) {
  TAccessRec second = Vendas();
  second.Number = 2;
  second.Key = "C";
  second.Caption = "Compras";
  second.Condition = "cond";
  second.Pointer = "V";
  std::mt19937 random(130);
  for (uint8_t version = 1; version <= kAccessListVersion; ++version) {
    TMemoryStream written;
    WriteStoredAccessList(written, TStoredAccessList{7, "lista", {Vendas(), second}}, version);
    const std::string bytes = written.ToString();
    for (int n = 0; n < 300; ++n) {
      TMemoryStream damaged(test::MutateBytes(bytes, random));
      try {
        IntfPtr<TAccessListCache> list(new TAccessListCache(damaged, "x"));
        for (int32_t i = 0; i < list->Count(); ++i) AccessRecAt(*list, i);
      } catch (const Exception&) {
      }
    }
  }
}

TEST(AccessList, OptionsAndConditionsChooseTheItems) {
  TAccessRec plain = Vendas();
  TAccessRec own = Vendas();
  own.Key = "O";
  own.Option = "extra";
  TAccessRec conditioned = Vendas();
  conditioned.Key = "C";
  conditioned.Condition = "fiscal";
  IntfPtr<IAccessList> source = Plain({plain, own, conditioned});
  struct {
    const char* options;
    std::vector<std::string> keys;
  } cases[] = {
      {"", {"V", "O", "C"}},
      {"qorba=0", {"O"}},
      {"QORBA=1", {"V", "O", "C"}},
      {"qorba=abc", {"O"}},
      {"extra=0", {"V", "C"}},
      {"fiscal=0", {"V", "O"}},
      {"fiscal=2", {"V", "O", "C"}},
      {"qorba=0,extra=0", {}},
  };
  for (const auto& c : cases) {
    IntfPtr<IAccessList> list(new TConstrainedAccessList(source.get(), c.options));
    EXPECT_EQ(Keys(*list), c.keys) << c.options;
  }
  TAccessRec marked = own;
  marked.Marked = 1;
  IntfPtr<IAccessList> markedOnly(new TConstrainedAccessList(Plain({plain, marked}).get(), "", nullptr, nullptr, true));
  EXPECT_EQ(Keys(*markedOnly), std::vector<std::string>{"O"});
  auto dropV = [](void*, IAccessItem& item, bool& take) { take = item.Number() != 1 || AccessRecOf(item).Key != "V"; };
  IntfPtr<IAccessList> filtered(new TConstrainedAccessList(source.get(), "", dropV));
  EXPECT_EQ(Keys(*filtered), (std::vector<std::string>{"O", "C"}));
}

TEST(AccessList, PointerEntriesShowTheirTargetUnderTheirOwnCaption) {
  TAccessRec target = Vendas();
  target.Category = "cat";
  TAccessRec ref;
  ref.Number = 2;
  ref.Caption = "Atalho";
  ref.Key = "R";
  ref.Action = "pointer&V";
  ref.Option = "o";
  TAccessRec dangling = ref;
  dangling.Key = "D";
  dangling.Action = "pointer&nada";
  IntfPtr<IAccessList> source = Plain({target, ref, dangling});
  IntfPtr<TAccessListCache> cache(new TAccessListCache(*source));
  TAccessRec shown = AccessRecAt(*cache, 1);
  TAccessRec expected = target;
  expected.Caption = "Atalho";
  expected.Option = "o";
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(AccessRecAt(*cache, 2).Action, "pointer&nada");
  IntfPtr<IAccessItem> byKey;
  cache->ItemByKey("R", byKey.Receive());
  ASSERT_TRUE(byKey);
  EXPECT_EQ(byKey->Number(), 1u);
  cache->ItemByKey("r", byKey.Receive());
  EXPECT_FALSE(byKey) << "the cache's key index is exact";
}

TEST(AccessList, AnItemHandsOutOneTextObject) {
  IntfPtr<IAccessList> list = Plain({Vendas()});
  IntfPtr<IAccessItem> item;
  list->Item(0, item.Receive());
  IntfPtr<IString> caption, key;
  item->Caption(caption.Receive());
  item->Key(key.Receive());
  EXPECT_EQ(caption.get(), key.get());
  EXPECT_EQ(IStringToStr(caption.get()), "V");
  EXPECT_EQ(Message([&] { list->Item(1, item.Receive()); }), "List index out of bounds (1)");
  EXPECT_EQ(Message([&] { list->Item(-1, item.Receive()); }), "List index out of bounds (-1)");
}

TEST(AccessList, Filters) {
  TAccessRec a = Vendas();
  a.Category = "c1";
  a.KeyPrefix = "Pre";
  a.Text1 = "T";
  a.Kind = 2;
  TAccessRec b = Vendas();
  b.Key = "B";
  b.Category = "c2";
  b.KeyPrefix = "pre";
  b.Text2 = "u";
  IntfPtr<IAccessList> plain = Plain({a, b});
  IntfPtr<IAccessList> cache(new TAccessListCache(*plain));
  IntfPtr<IAccessList> constrained(new TConstrainedAccessList(plain.get(), ""));
  auto keys = [](IAccessList* list) { return list ? Keys(*list) : std::vector<std::string>{"<nil>"}; };
  using V = std::vector<std::string>;
  struct {
    IAccessList* list;
    std::function<void(IAccessList*, IAccessList**)> filter;
    V expected;
  } cases[] = {
      {plain.get(), [](IAccessList* l, IAccessList** o) { l->FilterByCategory("c2\r\nc9\n", o); }, V{"B"}},
      {plain.get(), [](IAccessList* l, IAccessList** o) { l->FilterByKind(2, o); }, V{"V"}},
      {plain.get(), [](IAccessList* l, IAccessList** o) { l->FilterByKeyPrefix("pre", o); }, V{"B"}},
      {plain.get(), [](IAccessList* l, IAccessList** o) { l->FilterByText1("t", o); }, V{}},
      {cache.get(), [](IAccessList* l, IAccessList** o) { l->FilterByKeyPrefix("pre", o); }, V{"B"}},
      {cache.get(), [](IAccessList* l, IAccessList** o) { l->FilterByText1("t", o); }, V{"V"}},
      {cache.get(), [](IAccessList* l, IAccessList** o) { l->FilterByText2("U", o); }, V{"B"}},
      {constrained.get(), [](IAccessList* l, IAccessList** o) { l->FilterByKeyPrefix("PRE", o); }, V{"V", "B"}},
  };
  for (auto& c : cases) {
    IntfPtr<IAccessList> result;
    c.filter(c.list, result.Receive());
    EXPECT_EQ(keys(result.get()), c.expected);
  }
  IntfPtr<IAccessList> search;
  plain->FilterByKind(0, search.Receive());
  EXPECT_EQ(search->Checksum(), 0);
  IntfPtr<IAccessList> none;
  search->FilterByKind(0, none.Receive());
  EXPECT_FALSE(none);
  EXPECT_FALSE(Supports<INamedAccessList>(search.get()));
  IntfPtr<IAccessItem> item;
  search->ItemByKey("b", item.Receive());
  ASSERT_TRUE(item);
  EXPECT_EQ(AccessRecOf(*item).Key, "B");
  plain->ItemByKey("B", item.Receive());
  EXPECT_FALSE(item) << "the plug-in list has no key index";
  EXPECT_EQ(Message([&] { plain->FilterByCategory("x\nx", search.Receive()); }), "Duplicated item: x");
}

TEST(AccessList, KeyKindOfActions) {
  struct {
    const char* action;
    uint8_t kind;
  } cases[] = {{"#x", 1}, {"", 2}, {"&#a", 2}, {"a,#b&c", 1}, {"a,&b", 2}, {"form", 0}, {"#a,b", 0}};
  for (const auto& c : cases) EXPECT_EQ(KeyKind(c.action), c.kind) << c.action;
}

}  // namespace
}  // namespace kuv
