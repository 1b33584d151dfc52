/*
 * Exercises the dictionary persister on memory streams and on files in a scratch folder. The
 * fixture installs its own source of interface definitions, so that the recordsets find their
 * schemas, and supplies helpers that fill dictionaries, write them out and turn the loaded rows
 * into short strings to compare. The tests go from the plain stream format through include files
 * to the merge rules and failing loads.
 */
#include "server/system/metadata_persister.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv {
namespace {

using test::MakeSchema;

// The dictionary's record types, as an interface library would hold them
// (only the fields the system relies on). Nested rowsets carry their own
// definitions.
class TDictionaryDefs : public TKUVInterfaceDefsSource {
 public:
  // Names other than the objects type get the NAME and SOURCE layout, which is why AddRow serves
  // views, stored procedures, relations and checks alike.
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    std::string name(fullName);
    // The record types are descriptors: they have fields and no parameters.
    auto defs = mode != 0                           ? MakeSchema({})
                : name == "dbdic.objects.objects"
                    ? MakeSchema({{"NAME", 'A', 60}, {"DESCRIPTION", 'A', 255}, {"TYPE", 'N', 10}, {"FIELDS", 'R'},
                                  {"INDEXES", 'R'}})
                    : MakeSchema({{"NAME", 'A', 60}, {"SOURCE", 'A', 255}});
    // The schema is built for this call and passed by reference, so the callback has to take its
    // copy before it returns.
    copy(*defs, 0);
  }
};

class MetadataPersisterTest : public ::testing::Test {
 protected:
  // SetInterfaceDefsSource hands back the source it replaces. TearDown reinstalls that one, so
  // that no pointer to defs_ stays registered once the fixture is gone.
  void SetUp() override { previous_ = SetInterfaceDefsSource(&defs_); }
  void TearDown() override { SetInterfaceDefsSource(previous_); }

  // A nested column list: (NAME, SIZE) rows.
  static Variant Columns(std::initializer_list<std::pair<const char*, int>> columns) {
    auto rows = test::MakeRecordset({{"NAME", 'A', 60}, {"SIZE", 'N', 10}});
    for (const auto& [name, size] : columns) rows->AppendValues(std::vector<Variant>{Variant(name), Variant(size)});
    return Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(std::move(rows))));
  }
  // Gives four values for the five fields of the objects schema: the 0 is TYPE, and INDEXES gets
  // none.
  static void AddTable(TMetadataPersister& dictionary, const char* name, const char* description, Variant columns) {
    dictionary.Objects().AppendValues(std::vector<Variant>{Variant(name), Variant(description), Variant(0), columns});
  }
  static void AddRow(TkuvRecordset& recordset, const char* name) {
    recordset.AppendValues(std::vector<Variant>{Variant(name), Variant(std::string("src ") + name)});
  }
  // The stream ends with the function, so the file is complete before a later load opens it.
  void Write(TMetadataPersister& dictionary, const std::string& name) {
    TFileStream file(folder_ / name, FileMode::Create);
    dictionary.SaveToStream(file);
  }
  // "NAME=SIZE;..." of a table's columns.
  static std::string ColumnsOf(TMetadataPersister& dictionary, const std::string& table) {
    TkuvRecordset& objects = dictionary.Objects();
    for (objects.First(); !objects.Eof(); objects.Next()) {
      if (!AnsiSameText(objects.GetValue("NAME").ToString(), table)) continue;
      std::string text;
      auto columns = objects.GetNestedRecordset("FIELDS");
      for (columns->First(); !columns->Eof(); columns->Next())
        text += columns->GetValue("NAME").ToString() + "=" + columns->GetValue("SIZE").ToString() + ";";
      return text;
    }
    return "<none>";
  }
  static std::string Names(TkuvRecordset& recordset) {
    std::string text;
    // A row with an empty name still adds its ";", so unnamed rows show up in the comparison.
    for (recordset.First(); !recordset.Eof(); recordset.Next()) text += recordset.GetValue("NAME").ToString() + ";";
    return text;
  }

  TDictionaryDefs defs_;
  TKUVInterfaceDefsSource* previous_ = nullptr;
  ScratchFolder folder_;
};

TEST_F(MetadataPersisterTest, ReadsRecordsetsInFileOrderWhileBytesRemain) {
  // The file: Objects, then Views, built one after the other as a writer
  // lays them; no header, no count.
  auto objects = std::make_unique<TkuvRecordset>();
  objects->SetResultDefinitions(true);
  objects->SetDefinitionName("dbdic.objects.objects");
  objects->AppendValues(std::vector<Variant>{Variant("CLIENTES"), Variant("Clientes"), Variant(0)});
  auto views = std::make_unique<TkuvRecordset>();
  views->SetResultDefinitions(true);
  views->SetDefinitionName("dbdic.objects.views");
  views->AppendValues(std::vector<Variant>{Variant("V_CLIENTES"), Variant("select 1")});
  TMemoryStream file(test::Saved(*objects, 0) + test::Saved(*views, 0));

  TMetadataPersister dictionary;
  AddRow(dictionary.Checks(), "STALE");
  dictionary.LoadFromStream(file);
  EXPECT_EQ(Names(dictionary.Objects()), "CLIENTES;");
  EXPECT_EQ(Names(dictionary.Views()), "V_CLIENTES;");
  // The bytes end after Views, so the load loop stops before this recordset is reached.
  EXPECT_EQ(dictionary.StoredProcs().RecordCount(), 0);
  EXPECT_EQ(dictionary.Relations().RecordCount(), 0);

  // Position 0 is not below size 0, so not even Objects is read, and the load still succeeds.
  TMemoryStream empty;
  TMetadataPersister nothing;
  nothing.LoadFromStream(empty);
  EXPECT_EQ(nothing.Objects().RecordCount() + nothing.Checks().RecordCount(), 0);
}

TEST_F(MetadataPersisterTest, SaveAndLoadKeepsAllFiveRecordsets) {
  TMetadataPersister dictionary;
  AddTable(dictionary, "PEDIDOS", "Pedidos", Columns({{"ID", 0}, {"CLIENTE", 60}}));
  // Each recordset gets a name of its own, so two of them swapped between writing and reading
  // would show in the joined string below.
  AddRow(dictionary.Views(), "V1");
  AddRow(dictionary.StoredProcs(), "P1");
  AddRow(dictionary.Relations(), "R1");
  AddRow(dictionary.Checks(), "C1");
  TMemoryStream stream;
  dictionary.SaveToStream(stream);
  // Writing leaves the position at the end, where LoadFromStream would see no bytes left and read
  // nothing.
  stream.SetPosition(0);
  TMetadataPersister read;
  read.LoadFromStream(stream);
  EXPECT_EQ(ColumnsOf(read, "PEDIDOS"), "ID=0;CLIENTE=60;");
  EXPECT_EQ(Names(read.Views()) + Names(read.StoredProcs()) + Names(read.Relations()) + Names(read.Checks()),
            "V1;P1;R1;C1;");
}

TEST_F(MetadataPersisterTest, IncludesMergeInMaskAndNameOrder) {
  TMetadataPersister base, a, b, x, ext, other;
  AddTable(base, "PEDIDOS", "base", Columns({{"ID", 0}, {"VALOR", 15}}));
  AddRow(base.Relations(), "BASE_REL");
  // The lower-case "id" has to meet the base's "ID" in the nested merge: its 9 replaces the 0,
  // VALOR stays at 15 because the include does not mention it, and OBS is new.
  AddTable(a, "PEDIDOS", "from a", Columns({{"id", 9}, {"OBS", 100}}));
  AddRow(a.Relations(), "A_REL");
  // An empty column list takes nothing away: the merge adds and overwrites rows but does not
  // delete them.
  AddTable(b, "pedidos", "from b", Columns({}));
  AddTable(b, "", "unnamed", Columns({}));
  AddTable(x, "ITENS", "from a!x", Columns({}));
  AddRow(ext.Views(), "V_EXT");
  AddRow(other.Views(), "V_OTHER");
  Write(base, "lib.dbd");
  // Written before lib!A.dbd, so the expected result depends on the sorted listing and not on the
  // order of creation.
  Write(b, "lib!b.dbd");
  Write(a, "lib!A.dbd");
  // Found through "lib!A!*.dbd" although the case differs, since masks match ignoring case.
  Write(x, "lib!a!x.dbd");
  Write(ext, "lib.dbd.ext");
  Write(other, "library.dbd");  // "lib*.dbd.ext" and the other masks miss it

  TMetadataFilePersister read;
  read.LoadFromFile(folder_ / "lib.dbd", false);
  // lib!A before lib!b; ID and id one column with the include's values, the
  // include's new column appended; b merged last wins the description.
  EXPECT_EQ(ColumnsOf(read, "PEDIDOS"), "id=9;VALOR=15;OBS=100;");
  TkuvRecordset& objects = read.Objects();
  objects.First();
  EXPECT_EQ(objects.GetValue("DESCRIPTION").ToString(), "from b");
  // The key and every other field take the include's values. lib!a!x reaches
  // lib through lib!A and again through the mask "lib!*.dbd", as one row; the
  // unnamed table is always appended.
  EXPECT_EQ(Names(objects), "pedidos;ITENS;;");
  EXPECT_EQ(Names(read.Views()), "V_EXT;");
  // A_REL is missing because MergeFrom leaves relations out.
  EXPECT_EQ(Names(read.Relations()), "BASE_REL;");
}

TEST_F(MetadataPersisterTest, KeepExistingLeavesKnownRowsAndAppendsNewOnes) {
  auto target = test::MakeRecordset({{"NAME", 'A', 20}, {"V", 'A', 20}});
  auto source = test::MakeRecordset({{"NAME", 'A', 20}, {"V", 'A', 20}});
  target->AppendValues(std::vector<Variant>{Variant("a"), Variant("old")});
  source->AppendValues(std::vector<Variant>{Variant("A"), Variant("new")});
  // The null V matters twice: the first merge appends B with it, and the second finds B and skips
  // the null field.
  source->AppendValues(std::vector<Variant>{Variant("B"), Variant()});
  MergeRecordsets(*target, *source, "NAME", true);
  target->First();
  EXPECT_EQ(target->GetValue("V").ToString(), "old");
  // The first row keeps its key "a" as well as its value, because a known row is passed over
  // whole.
  EXPECT_EQ(Names(*target), "a;B;");
  // The index is built anew for each call, so B, appended by the first merge, is now a known key
  // and no third row appears.
  MergeRecordsets(*target, *source, "NAME", false);
  target->First();
  EXPECT_EQ(target->GetValue("V").ToString(), "new");
  target->Next();
  EXPECT_TRUE(target->IsNull(1));
}

TEST_F(MetadataPersisterTest, MissingDictionaryOrIncludeFailsTheLoad) {
  TMetadataFilePersister read;
  EXPECT_ANY_THROW(read.LoadFromFile(folder_ / "absent.dbd", false));
  TMetadataPersister base;
  Write(base, "lib.dbd");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the load below.
  std::ofstream(folder_ / "lib!bad.dbd") << "garbage that is no recordset";
  // LoadFromFile catches nothing, so a broken include fails the whole load even though lib.dbd
  // itself was readable.
  EXPECT_ANY_THROW(read.LoadFromFile(folder_ / "lib.dbd", false));
}

}  // namespace
}  // namespace kuv
