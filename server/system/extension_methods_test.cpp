/*
 * Checks the three public helpers behind the extension methods: finding the object's identifier,
 * copying parameter rows by name, and locating an extension's library. The first two run on small
 * in-memory rowsets with hand-made schemas, the last through CallMethod on a scratch folder that
 * acts as the server folder.
 */
#include "server/system/extension_methods.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "server/common/recordset/recordset_test_util.h"
#include "server/system/method_test_support.h"

using namespace kuv;
using kuv::test::MakeSchema;

namespace {

// The schema is given directly, so these rowsets need no registered transaction.
std::unique_ptr<TkuvRecordset> ExtensionTestRows(std::unique_ptr<TKUVSymbolDefs> schema) {
  auto rows = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  rows->SetFieldDefs(std::move(schema));
  return rows;
}

TEST(Extensions, TheObjectIsTheFirstFieldFlaggedAsItsIdentifier) {
  std::unique_ptr<TKUVSymbolDefs> flagged = MakeSchema({{"A", 'N'}, {"B", 'N'}, {"C", 'N'}});
  // 0x0401 carries a second bit beside 0x0400, so the field is found only if the flag is tested as
  // a bit, not by equality.
  flagged->GetItem(1).Flags = 0x0401;
  flagged->GetItem(2).Flags = 0x0400;
  std::unique_ptr<TkuvRecordset> rows = ExtensionTestRows(std::move(flagged));
  rows->AppendValues(std::vector<Variant>{1, 2, 3});
  rows->First();
  EXPECT_EQ(ObjectIdentifier(*rows), 2);

  std::unique_ptr<TkuvRecordset> plain = ExtensionTestRows(MakeSchema({{"A", 'N'}}));
  plain->AppendValues(std::vector<Variant>{7});
  plain->First();
  EXPECT_EQ(ObjectIdentifier(*plain), std::numeric_limits<int32_t>::min());
}

TEST(Extensions, ParameterRowsAreCopiedByNameLeavingNullsUnset) {
  std::unique_ptr<TkuvRecordset> source =
      ExtensionTestRows(MakeSchema({{"ID", 'N'}, {"NOME", 'A', 20}, {"SOBRA", 'N'}}));
  source->AppendValues(std::vector<Variant>{1, "Ana", 9});
  source->AppendValues(std::vector<Variant>{2, Variant::Null(), 9});
  // The target differs in field order and in letter case, and has no SOBRA, so that field's 9 must
  // be dropped.
  std::unique_ptr<TkuvRecordset> target = ExtensionTestRows(MakeSchema({{"nome", 'A', 20}, {"ID", 'N'}}));
  target->AppendValues(std::vector<Variant>{"antes", 0});

  CopyParameterRows(*source, *target);
  ASSERT_EQ(target->RecordCount(), 2) << "the target is emptied first";
  EXPECT_EQ(target->Current(), 0);
  EXPECT_EQ(target->GetValue("ID").ToInt(), 1);
  EXPECT_EQ(target->GetValue("NOME").ToString(), "Ana");
  target->Next();
  EXPECT_EQ(target->GetValue("ID").ToInt(), 2);
  // Index 0 is "nome" in the target; the source's second row held null there.
  EXPECT_TRUE(target->IsNull(0));
}

TEST(Extensions, InstalledLooksForTheBaseNameBesideTheHostOnly) {
  ScratchFolder folder;
  // An empty file is enough, since only its existence is asked about.
  WriteFileAtomic(folder / "quillomar!ext.kuv", "");
  const struct {
    const char* name;
    bool installed;
  } cases[] = {
      {"quillomar!ext", true},
      {"QUILLOMAR!EXT", true},                 // the letter case is resolved
      {"C:\\apps\\quillomar!ext", true},       // folders are dropped
      {"../../x/quillomar!ext", true},
      {"quillomar!nada", false},
      {"..", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestRows answer = CallMethod(&ExtensionsInstalled, folder.Path() + "/", {{"NAME", Variant(c.name)}});
    ASSERT_EQ(answer.rows_.size(), 1u);
    EXPECT_EQ(answer.At(0, "INSTALLED").ToBool(), c.installed);
  }
}

}  // namespace
