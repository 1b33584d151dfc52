// Table schemas: columns described once per process through the object
// cache, the cache's entries under concurrent use, and failed descriptions.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "dimmod/md_model_test_util.h"
#include "dimmod/md_object_cache.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"

namespace kuv::MDModel {
namespace {

// Gives each test a fresh universe, whose Columns supply the descriptions and whose Describes
// counts how often one was asked for.
class MDTablesSchemaTest : public ::testing::Test {
 protected:
  // Each test describes tables of its own names: the cache is process-wide.
  std::string Unique(const std::string& name) {
    // The running test's name is appended, so "t" in two tests makes two cache names and neither
    // finds the other's columns.
    return name + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  TTestUniverse universe_;
};

TEST_F(MDTablesSchemaTest, RegistersInItsUniverseAndDescribesOnFirstAccess) {
  const std::string table_name = Unique("clientes");
  universe_.Columns[table_name] = {{"CODIGO", 3, 0}, {"NOME", 1, 60}};
  TMDO& object = universe_.AddObject("cli", "cli", mtDim);
  TTablesSchema& table = object.Tables->AddTable();
  EXPECT_EQ(universe_.Tables->Count(), 1);
  EXPECT_EQ(table.DesignRect[2], 200);
  EXPECT_EQ(table.DesignRect[3], 200);
  // Only the part after "%" is described and cached, so this table and the later one with the
  // plain name share one description.
  table.TableName = "cli%" + table_name;
  EXPECT_EQ(universe_.Describes, 0);
  EXPECT_EQ(table.FieldCount(), 2);
  EXPECT_TRUE(table.FieldsLoaded);
  EXPECT_EQ(table.FieldByName("nome").Size, 60);
  EXPECT_EQ(table.Field(1).Caption, "Caption of NOME");
  EXPECT_EQ(table.FindField("none"), nullptr);
  try {
    table.FieldByName("none");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Field none not found in table cli%" + table_name);
  }

  // A second table of the same name is not described again.
  TTablesSchema& again = object.Tables->AddTable();
  again.TableName = table_name;
  EXPECT_EQ(again.FieldCount(), 2);
  EXPECT_EQ(universe_.Describes, 1);

  // Freeing the object's tables must also take them out of the universe's registry, which does not
  // own them.
  object.Tables->Clear();
  EXPECT_EQ(universe_.Tables->Count(), 0);
}

// Each table fails a different condition of Describable: a MethodName, the NoDescribe flag, and a
// missing owner. All three still end up loaded, with no columns and no call to the universe.
TEST_F(MDTablesSchemaTest, TablesThatAreNotDescribed) {
  TMDO& object = universe_.AddObject("o", "o", mtFact);
  TTablesSchema& method = object.Tables->AddTable();
  method.TableName = Unique("m");
  method.MethodName = "ns.lib.method";
  TTablesSchema& contract = object.Tables->AddTable();
  contract.TableName = Unique("c");
  contract.NoDescribe = true;
  // Without an owner there is no registry to join, so the table can live on the stack.
  TTablesSchema free_table(nullptr);
  free_table.TableName = Unique("f");
  EXPECT_EQ(method.FieldCount(), 0);
  EXPECT_EQ(contract.FieldCount(), 0);
  EXPECT_EQ(free_table.FieldCount(), 0);
  EXPECT_TRUE(free_table.FieldsLoaded);
  EXPECT_EQ(universe_.Describes, 0);
}

TEST_F(MDTablesSchemaTest, AssignCopiesNamesAndColumnBasics) {
  const std::string table_name = Unique("t");
  universe_.Columns[table_name] = {{"A", 1, 10}};
  TMDO& object = universe_.AddObject("o", "o", mtDim);
  TTablesSchema& source = object.Tables->AddTable();
  source.TableName = table_name;
  source.Key = "o$o%" + table_name;
  source.PhysicalName = "P";
  source.SourceName = "";
  source.ContractName = "C";
  source.DesignRect[0] = 7;
  TTablesSchema copy(nullptr);
  // Assign loads the source itself; nothing has read its columns before this call.
  copy.Assign(source);
  EXPECT_TRUE(copy.FieldsLoaded);
  EXPECT_EQ(copy.TableName, table_name);
  EXPECT_EQ(copy.Key, source.Key);
  EXPECT_EQ(copy.PhysicalName, "P");
  EXPECT_EQ(copy.ContractName, "C");
  // The layout is not part of Assign: the source's 7 stays behind and the copy keeps its default
  // 0.
  EXPECT_EQ(copy.DesignRect[0], 0);
  ASSERT_EQ(copy.FieldCount(), 1);
  EXPECT_EQ(copy.Field(0).Size, 10);
  // The source column went through a full copy from the cache, but Assign takes only name, type,
  // size and decimals, so the caption is empty.
  EXPECT_EQ(copy.Field(0).Caption, "");

  // An owning list without an owner object: it frees both appended tables when it goes out of
  // scope.
  TMDOTablesList list(nullptr, true);
  list.Append(new TTablesSchema(nullptr));
  list.Item(0).Key = "k";
  list.Append(new TTablesSchema(nullptr));
  list.Item(1).Key = "K";
  EXPECT_EQ(list.CountWith("k"), 2);
  // The index counts matches from zero, so 1 is the second table, whose key "K" equals "k" without
  // case; 2 is past the end.
  EXPECT_EQ(list.NthWith(1, "k"), &list.Item(1));
  EXPECT_EQ(list.NthWith(2, "k"), nullptr);
}

// The description breaks off after one of two columns. The partial list must reach neither the
// table nor the cache, or the second attempt would see one column instead of two.
TEST_F(MDTablesSchemaTest, AFailedDescriptionIsNotCachedAndIsAskedAgain) {
  const std::string table_name = Unique("t");
  universe_.Columns[table_name] = {{"A", 1, 10}, {"B", 3, 0}};
  universe_.FailAfterFirstColumn = true;
  TMDO& object = universe_.AddObject("o", "o", mtDim);
  TTablesSchema& table = object.Tables->AddTable();
  table.TableName = table_name;
  EXPECT_THROW(table.FieldCount(), Exception);
  EXPECT_FALSE(table.FieldsLoaded);
  universe_.FailAfterFirstColumn = false;
  EXPECT_EQ(table.FieldCount(), 2);
  // The failed attempt counts as well: one that threw and one that succeeded.
  EXPECT_EQ(universe_.Describes, 2);
}

// Both universes describe the same table name with different columns, one against two. Only the
// data source in the cache name keeps the second from getting the first one's list.
TEST_F(MDTablesSchemaTest, DataSourcesDoNotShareDescriptions) {
  const std::string table_name = Unique("t");
  universe_.Columns[table_name] = {{"A", 1, 10}};
  TTestUniverse other;
  other.Columns[table_name] = {{"X", 3, 0}, {"Y", 3, 0}};
  // The data sources are set before any column is read, since the cache name is built at that
  // moment.
  universe_.DataSource = "ONE";
  other.DataSource = "TWO";
  TTablesSchema& a = universe_.AddObject("o", "o", mtDim).Tables->AddTable();
  TTablesSchema& b = other.AddObject("o", "o", mtDim).Tables->AddTable();
  a.TableName = b.TableName = table_name;
  EXPECT_EQ(a.CacheName(), "dbschema.fields.ONE." + table_name);
  EXPECT_EQ(a.FieldCount(), 1);
  EXPECT_EQ(b.FieldCount(), 2);
  // SourceName replaces the table name in the cache name; the columns already loaded are not
  // touched.
  b.SourceName = "S";
  EXPECT_EQ(b.CacheName(), "dbschema.fields.TWO.S");
}

// Each thread reads its own table, because a table's columns and FieldsLoaded have no lock; the
// threads meet only at the cache entry. The second must wait there for the first one's release and
// then copy the finished list.
TEST_F(MDTablesSchemaTest, TwoThreadsDescribeATableOnce) {
  const std::string table_name = Unique("t");
  universe_.Columns[table_name] = {{"A", 1, 10}};
  // The first description waits until the other thread is waiting too.
  std::atomic<bool> started{false};
  universe_.OnDescribe = [&](const std::string&) {
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  TMDO& object = universe_.AddObject("o", "o", mtDim);
  TTablesSchema& first = object.Tables->AddTable();
  TTablesSchema& second = object.Tables->AddTable();
  first.TableName = second.TableName = table_name;
  std::thread one([&] { first.FieldCount(); });
  while (!started) std::this_thread::yield();
  // Started only once the first thread is inside its description and so holds the entry; otherwise
  // either thread could be the one describing.
  std::thread two([&] { second.FieldCount(); });
  one.join();
  two.join();
  EXPECT_EQ(universe_.Describes, 1);
  EXPECT_EQ(second.FieldCount(), 1);
}

TEST(MDObjectCacheTest, EntriesWithoutObjectsGoAndEntriesWithObjectsStay) {
  const int before = CacheEntryCount();
  EXPECT_EQ(CacheAcquire("test.cache.empty"), nullptr);
  TObject* none = nullptr;
  CacheRelease("test.cache.empty", none);
  // An entry acquired and released without an object leaves no trace in the count.
  EXPECT_EQ(CacheEntryCount(), before);

  EXPECT_EQ(CacheAcquire("test.cache.kept"), nullptr);
  TObject* made = new TFieldsList();
  TObject* kept = made;
  CacheRelease("test.cache.kept", kept);
  // A release takes the caller's pointer by reference and clears it, since the object now belongs
  // to the cache; made is kept only to compare addresses.
  EXPECT_EQ(kept, nullptr);
  TObject* again = CacheAcquire("test.cache.kept");
  EXPECT_EQ(again, made);
  CacheRelease("test.cache.kept", again);
  // Storing, acquiring and releasing the same name again still makes a single entry.
  EXPECT_EQ(CacheEntryCount(), before + 1);

  // Names compare exactly; releasing a name never acquired stores the object.
  EXPECT_EQ(CacheAcquire("TEST.CACHE.KEPT"), nullptr);
  TObject* upper = nullptr;
  CacheRelease("TEST.CACHE.KEPT", upper);
  TObject* stored = new TFieldsList();
  CacheRelease("test.cache.stored", stored);
  EXPECT_EQ(stored, nullptr);
  EXPECT_NE(CacheAcquire("test.cache.stored"), nullptr);
  TObject* back = nullptr;
  CacheRelease("test.cache.stored", back);
}

// Eight threads pass 2000 times each over the same 20 names. An acquired entry is held until its
// release, so only the first user of a name finds it empty and builds its object.
TEST(MDObjectCacheTest, ConcurrentUsersKeepOneEntryPerName) {
  const int before = CacheEntryCount();
  std::vector<std::thread> threads;
  std::atomic<int> builds{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // The offset t starts the threads on different names: thread 3 at i = 18 uses 21 % 20 = 1.
        const std::string name = "test.concurrent." + std::to_string((i + t) % 20);
        TObject* obj = CacheAcquire(name);
        if (!obj) {
          ++builds;
          obj = new TFieldsList();
        }
        CacheRelease(name, obj);
      }
    });
  for (auto& thread : threads) thread.join();
  // One build per name; a higher count would mean that two threads had found the same entry empty.
  EXPECT_EQ(builds, 20);
  EXPECT_EQ(CacheEntryCount(), before + 20);
}

}  // namespace
}  // namespace kuv::MDModel
