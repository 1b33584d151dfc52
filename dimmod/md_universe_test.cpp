// The universe's operations on objects built in memory: lookups, relation
// registration, purging, objects read on first use, attributes built from
// tables, inheritance, outriggers and the relation graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_viewpoints.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe_test_util.h"
#include "platform/core/stream.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

// Both end names must be set before RegisterRelation, which takes each end's object key and
// attribute from them: "kid$kid.pid" gives the key "kid$kid" and the attribute "pid". The returned
// relation stays in the universe's own list.
TMDORelation& Relate(TMDUniverse& u, const std::string& left, const std::string& right,
                     const std::string& cardinality = "") {
  TMDORelation& relation = u.Relations->AddRelation();
  relation.LeftEnd().Name = left;
  relation.RightEnd().Name = right;
  relation.Cardinality = cardinality;
  u.RegisterRelation(relation);
  return relation;
}

// The object files of these tests: each names the attributes its reader
// gives, and "bad.mdo" fails.
class ObjectFilesTest : public ::testing::Test {
 protected:
  // The reader table is shared by the whole process, so the earlier one is kept for TearDown. The
  // counter is a static that outlives a test and has to start from zero each time.
  void SetUp() override {
    Reads() = 0;
    saved_ = MetadataFileReaders();
    MetadataFileReaders().Object = [](const std::string& fileName, TMDO& object, uint8_t) {
      // Counted before the throw below, so a failed read counts as well.
      ++Reads();
      if (fileName == "bad.mdo") throw Exception("Erro carregando bad.mdo:quebrado");
      object.MDOType = mtDim;
      TMDOLevel& level = object.Levels->AddLevel();
      // The object gets one main level with the attributes id and name. No key attribute is named,
      // which the tests on GetKeyAttribute rely on.
      level.Name = "main";
      level.SetMain(true);
      for (const char* name : {"id", "name"}) object.Attributes->AddAttribute("main", name, true);
    };
  }
  // Without this, tests that run later in the same process would go on using the reader above.
  void TearDown() override { MetadataFileReaders() = saved_; }
  // Static, so that the reader lambda, which captures nothing, can reach the counter.
  static int& Reads() {
    static int reads = 0;
    return reads;
  }

  TTestUniverse u;

 private:
  TMDFileReaders saved_;
};

TEST(UniverseTest, CapabilitiesAndObjectLookups) {
  TTestUniverse u;
  EXPECT_EQ(u.Capabilities->Grouping, 1);
  EXPECT_EQ(u.Capabilities->Joins + u.Capabilities->QuoteIdentifiers + u.Capabilities->Views, 0);
  TMDO& sales = u.AddObject("sales", "sales", mtFact, {"total"});
  TMDO& customer = u.AddObject("sales.customer", "customer", mtDim, {"name"});
  EXPECT_EQ(u.FindObject("nada", false), nullptr);
  EXPECT_EQ(ErrorOf([&] { u.FindObject("nada", true); }), std::string("Objeto nada não encontrado"_w));
  // Object names are matched ignoring case.
  EXPECT_EQ(u.FindObject("SALES", true), &sales);
  EXPECT_EQ(u.GetObjectNames(), (TStringList{"sales", "sales.customer"}));

  std::string object_name, attribute_name;
  TMDO* object = nullptr;
  TMDOAttribute* attribute = nullptr;
  // Both "sales" and "sales.customer" are objects here. The longer one has to win, leaving "name"
  // as the attribute instead of "customer.name" below sales.
  u.ResolveAttributePath("sales.customer.name", object_name, attribute_name, object, attribute);
  EXPECT_EQ(object, &customer);
  EXPECT_EQ(attribute_name, "name");
  // The message depends on how much follows the object. One name, "nada", is a missing attribute;
  // two, "nada.x", are taken as a path to another object, so the missing relation is reported.
  EXPECT_EQ(ErrorOf([&] { u.FindAttribute("sales.nada", true); }),
            std::string("O atributo sales.nada não foi encontrado"_w));
  EXPECT_EQ(ErrorOf([&] { u.FindAttribute("sales.nada.x", true); }),
            std::string("Não existe relação entre sales e nada.x"_w));
  EXPECT_EQ(ErrorOf([&] { u.DecodeExpression("xyz", object_name, attribute_name, true); }),
            std::string("Não foi possível decodificar expressão:xyz. O objeto ou atributo não existem."_w));
}

TEST(UniverseTest, RegisterRelationAttachesIndexesAndRefusesCopies) {
  TTestUniverse u;
  TMDO& base = u.AddObject("base", "base", mtDim, {"id"});
  TMDO& kid = u.AddObject("kid", "kid", mtDim, {"pid"});
  // Set before the relation is registered, because registration decides the Inherited flag. The
  // parent's name matches "base" in another case.
  kid.ParentName = "BASE";
  TMDORelation& relation = Relate(u, "kid$kid.pid", "base$base.id");
  EXPECT_EQ(relation.LeftEnd().ObjectKey, "kid$kid");
  EXPECT_EQ(relation.LeftEnd().AttributeName, "pid");
  EXPECT_TRUE(relation.Inherited);
  EXPECT_EQ(base.Relations->Count(), 1);
  EXPECT_EQ(kid.Relations->Count(), 1);
  // A second relation with the same ends is accepted, but the index keeps one entry for both, and
  // HasRelation answers for either.
  TMDORelation& same = Relate(u, "kid$kid.pid", "base$base.id");
  EXPECT_EQ(u.RelationIndex.size(), 1u);
  EXPECT_TRUE(u.HasRelation(same));
  // A temporary relation may not be registered at all; the attempt raises the assertion instead of
  // being ignored.
  TMDORelation& copy = u.Relations->AddRelation();
  copy.Temporary = true;
  EXPECT_EQ(ErrorOf([&] { u.RegisterRelation(copy); }), "Assertion failed (dimmod\\MDOCore, line 7325)");

  std::string other, field;
  // The lookup starts from kid's side: it returns the key of the object at the other end, but the
  // field of the asking side, "pid" and not "id".
  EXPECT_TRUE(u.FindRelationByAttribute("kid", "pid", other, field));
  EXPECT_EQ(other, "base$base");
  EXPECT_EQ(field, "pid");
}

TEST(UniverseTest, ObjectsImplementingReadsTheStoredHeaders) {
  TStoredUniverse u;
  u.AddObject("vendas", "vendas", mtFact);
  u.AddObject("metas", "metas", mtFact);
  // The attribute name matches in any case and "Contrato" is found inside a comma-separated list,
  // so vendas qualifies. fora has the value too but is no object of this universe. metas spells it
  // "contrato", after another attribute, and is not returned.
  u.Storage->Headers = {{"vendas", "fact", {{"IMPLEMENTS", "Pedido,Contrato"}}},
                        {"metas", "fact", {{"size", "1"}, {"implements", "contrato"}}},
                        {"fora", "fact", {{"implements", "Contrato"}}}};
  TStringList names;
  u.ObjectsImplementing("Contrato", names);
  EXPECT_EQ(names, TStringList{"vendas"});
}

TEST(UniverseTest, FolderStorageReadsBaseNamesInItsFolderOnly) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("mdstore_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; };
  write("U.mdu", "<root/>");
  write("u!b.mdn", "");
  write("u!a.mdu", "");
  write("x.mdo", "<fact implements=\"c\" size=\"3\"/>");
  write("y.mdo", "<dimension/>");
  write("z.mdc", "<class/>");
  TMDOFolderStorage storage(folder.string());
  // The list already holds one extension, to show that Read adds the missing "u!b.mdn" without
  // repeating "u!a.mdu".
  TStringList extensions{"u!a.mdu"};
  // "u.MDU" has to find "U.mdu", whose text "<root/>" is the 7 bytes checked below. Extensions are
  // the files that start with the base name and "!", whether they end in .mdu or .mdn.
  std::unique_ptr<TStream> stream = storage.Read("u.MDU", &extensions);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->GetSize(), 7);
  EXPECT_EQ(extensions, (TStringList{"u!a.mdu", "u!b.mdn"}));
  // A missing file gives null, unlike the malformed names below, which raise.
  EXPECT_EQ(storage.Read("nada.mdo", nullptr), nullptr);
  // Names with a slash or backslash, the parent folder and the empty name are refused, even where
  // the target would exist.
  for (const char* name : {"../x.mdo", "sub/x.mdo", "..", "a\\b", ""})
    EXPECT_TRUE(ErrorOf([&] { storage.Read(name, nullptr); }).starts_with("Nome de arquivo inv")) << name;
  TMDOHeaderInfoArray headers;
  // An empty name list does not restrict the files. x and y have the wanted root elements; z.mdc,
  // whose root is class, does not appear.
  storage.ReadHeaders({}, {"fact", "dimension"}, headers);
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0].Name, "x");
  EXPECT_EQ(headers[0].ElementName, "fact");
  ASSERT_EQ(headers[0].Attributes.size(), 2u);
  // Attributes keep their order in the document: implements first, then size with the value 3.
  EXPECT_EQ(headers[0].Attributes[1].Value, "3");
  headers.clear();
  // A name is given without its extension and matches in any case, so "Y" selects y.mdo alone.
  storage.ReadHeaders({"Y"}, {"fact", "dimension"}, headers);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].Name, "y");
  std::filesystem::remove_all(folder);
}

TEST_F(ObjectFilesTest, ObjectIsReadOnceAndAFailedReadIsRemembered) {
  // With name and full name left empty, the file's base name serves for both halves of the key.
  TMDO& good = u.NewObject("good.mdo", "", "");
  EXPECT_EQ(good.Key, "good$good");
  // The first access to the attributes is what reads the file.
  EXPECT_EQ(good.GetAttributes().Count(), 2);
  // An empty level name stands for the main level.
  EXPECT_NE(good.Levels->FindLevel(""), nullptr);
  EXPECT_EQ(good.GetKeyAttribute(), nullptr);  // the main level names no key attribute
  TMDO& bad = u.NewObject("bad.mdo", "", "");
  // The first access fails while reading. The second, through another accessor, must raise the
  // same message without reading again: one read for good and one for bad make the 2 below.
  EXPECT_EQ(ErrorOf([&] { bad.GetAttributes(); }), "Erro carregando bad.mdo:quebrado");
  EXPECT_EQ(ErrorOf([&] { bad.GetRelations(); }), "Erro carregando bad.mdo:quebrado");
  EXPECT_EQ(Reads(), 2);
}

TEST_F(ObjectFilesTest, OutriggerIsMaterializedOnceAndItsRelationRegisteredOnce) {
  TMDO& sales = u.AddObject("sales", "sales", mtFact, {"customer_id"});
  u.NewObject("customer.mdo", "customer", "");
  TOutrigger& outrigger = sales.Outriggers->AddOutrigger();
  // The three names agree, so the outrigger takes its content from the customer object created
  // above.
  outrigger.Name = outrigger.FileBase = outrigger.FullName = "customer";
  TMDORelation& declared = outrigger.Relations->AddRelation();
  // The left end gives only an attribute, which is completed with the owner's key when the
  // outrigger is materialized. The right end names the original customer and is moved to the
  // clone.
  declared.LeftEnd().Name = "customer_id";
  declared.RightEnd().Name = "customer$customer.id";

  // Nothing has asked for the outrigger yet; resolving this path materializes it.
  TMDOAttribute* name = u.FindAttribute("sales.customer.name", true);
  TMDO& clone = name->GetMDO();
  EXPECT_EQ(clone.Key, "sales.customer$customer");
  EXPECT_EQ(clone.MDOType, mtDim);
  EXPECT_EQ(outrigger.Materialized, &clone);
  // Only the completed relation is in the universe's list. The declared one stays with the
  // outrigger as a pattern.
  ASSERT_EQ(u.Relations->Count(), 1);
  TMDORelation& made = u.Relations->Item(0);
  EXPECT_EQ(made.LeftEnd().Name, "sales$sales.customer_id");
  EXPECT_EQ(made.RightEnd().ObjectKey, "sales.customer$customer");
  EXPECT_EQ(made.RightEnd().AttributeName, "id");
  // The declaration gives no cardinality, so this value is filled in during materialization.
  EXPECT_EQ(made.Cardinality, "1-0");
  EXPECT_EQ(clone.Relations->Count(), 1);

  // The clone was the last object added, so the last index is its own.
  u.Objects->Delete(u.Objects->Count() - 1);  // the clone goes; the outrigger forgets it
  EXPECT_EQ(outrigger.Materialized, nullptr);
  // Materializing a second time must leave a single relation, not one for each clone made.
  outrigger.GetObject();
  EXPECT_EQ(u.Relations->Count(), 1);
}

TEST_F(ObjectFilesTest, FailedMaterializationLeavesNoObject) {
  TMDO& sales = u.AddObject("sales", "sales", mtFact, {"customer_id"});
  TOutrigger& from_class = sales.Outriggers->AddOutrigger();
  // No object or file reader entry is set up for "nada", so the source object is not found. The
  // error names the outrigger and its owner before the cause.
  from_class.Name = from_class.FileBase = from_class.FullName = "nada";
  from_class.DeclaringFile = "classe";
  EXPECT_EQ(ErrorOf([&] { from_class.GetObject(); }), "Erro materializando outrigger nada de sales:MDO nada not found");
  EXPECT_FALSE(from_class.MaterializedFlag);

  u.NewObject("customer.mdo", "customer", "");
  TOutrigger& dangling = sales.Outriggers->AddOutrigger();
  dangling.Name = dangling.FileBase = dangling.FullName = "customer";
  TMDORelation& declared = dangling.Relations->AddRelation();
  // sales has no attribute "nada", so this failure comes from the relation's left end, although
  // the customer object itself exists.
  declared.LeftEnd().Name = "nada";
  declared.RightEnd().Name = "customer$customer.id";
  // Counted after customer was added, so equality afterwards means that no clone was left behind.
  const int objects = u.Objects->Count();
  EXPECT_EQ(ErrorOf([&] { dangling.GetObject(); }),
            std::string("Erro materializando outrigger customer de sales:O atributo nada não foi encontrado"_w));
  EXPECT_EQ(u.Objects->Count(), objects);
  EXPECT_EQ(u.Relations->Count(), 0);
}

TEST_F(ObjectFilesTest, PathThroughARelatedObjectMaterializesAnOutrigger) {
  TMDO& sales = u.AddObject("vendas", "vendas", mtFact, {"cliente"});
  u.NewObject("cliente.mdo", "cliente", "");
  // No outrigger is declared here. This relation alone leads from the attribute cliente to the
  // object cliente, and the path lookup below creates an outrigger from it.
  Relate(u, "vendas$vendas.cliente", "cliente$cliente.id");
  TMDOAttribute* attribute = u.FindAttribute("vendas.cliente.name", true);
  EXPECT_EQ(attribute->GetMDO().Key, "vendas.cliente$cliente");
  TOutrigger* outrigger = sales.Outriggers->FindOutrigger("cliente");
  ASSERT_NE(outrigger, nullptr);
  ASSERT_EQ(outrigger->Relations->Count(), 1);
  // The new outrigger keeps the relation with full names on both ends, as registered, and not with
  // the short left name a declared outrigger may use.
  EXPECT_EQ(outrigger->Relations->Item(0).LeftEnd().Name, "vendas$vendas.cliente");
  EXPECT_EQ(outrigger->Relations->Item(0).RightEnd().Name, "cliente$cliente.id");
}

TEST_F(ObjectFilesTest, PerspectiveResolvesFactsIntoTheirDimensionsAndMeasures) {
  TMDO& sales = u.AddObject("vendas", "vendas", mtFact, {"cliente", "valor"});
  // Marks valor as a column that can be summed; the measure added below is the one that belongs to
  // it.
  sales.Attributes->Find("valor")->Additive = true;
  u.NewObject("cliente.mdo", "cliente", "");
  Relate(u, "vendas$vendas.cliente", "cliente$cliente.id");
  u.Measures->AddAttribute("", "measures.vendas.main.valor", true);
  TMDPerspective& perspective = u.Perspectives->AddPerspective();
  // The perspective lists a fact among its dimensions, and in another case. It resolves to the
  // object's own spelling, followed by the dimension it relates to.
  perspective.Dimensions = {"VENDAS"};
  EXPECT_EQ(perspective.GetDimensions(), (TStringList{"vendas", "cliente"}));
  EXPECT_EQ(perspective.GetMeasures(), TStringList{"measures.vendas.main.valor"});
  ASSERT_NE(sales.Outriggers->FindOutrigger("cliente"), nullptr);
  // Resolving the perspective made this outrigger; the flag sets it apart from declared ones.
  EXPECT_TRUE(sales.Outriggers->FindOutrigger("cliente")->Implicit);
  // Asking again must not add the dimensions a second time.
  EXPECT_EQ(perspective.GetDimensions().size(), 2u);
}

TEST(UniverseTest, AttributesBuiltFromTables) {
  TTestUniverse u;
  u.DataSource = "attrs";
  // The columns are chosen to collide: a is in all three tables, and t3 also has a column already
  // called t3_a.
  u.Columns = {{"t1", {{"a", 1, 4}, {"b", 1, 4}}}, {"t2", {{"c", 1, 4}, {"a", 1, 4}}}, {"t3", {{"t3_a", 1, 4}, {"a", 1, 4}}}};
  TMDO& object = u.NewObject("", "o", "");
  auto add_table = [&](const char* name) { object.Tables->AddTable().SetTableName(name); };
  add_table("t1");
  object.BuildAttributesFromTables();
  EXPECT_NE(object.Attributes->Find("a"), nullptr);
  // With a single table the attribute name needs no table prefix.
  EXPECT_EQ(object.Attributes->Item(0).FullName, "a");
  EXPECT_EQ(object.Attributes->Item(0).Caption, "Caption of a");
  add_table("t2");
  // With two tables the names get the table as prefix. t2's a repeats t1's a, so it becomes t2_a,
  // while c is unique and keeps its name: t1.a, t1.b, t2.c, t2.t2_a.
  object.BuildAttributesFromTables();
  TStringList names;
  for (int i = 0; i < object.Attributes->Count(); ++i) names.push_back(object.Attributes->Item(i).FullName);
  EXPECT_EQ(names, (TStringList{"t1.a", "t1.b", "t2.c", "t2.t2_a"}));
  // The table key joins the object's key and the table name with "%".
  EXPECT_EQ(object.Attributes->Find("t2.t2_a")->TableKey, "o$o%t2");
  add_table("t3");
  // t3's a also repeats an earlier name and would become t3_a, which the table already has, so the
  // build raises.
  EXPECT_TRUE(ErrorOf([&] { object.BuildAttributesFromTables(); }).starts_with("Duplicated item: ")) ;
}

TEST(UniverseTest, InheritedRelationsUnlessDeclaredToTheSameObject) {
  TTestUniverse u;
  u.AddObject("base", "base", mtDim, {"id", "a", "b"});
  TMDO& kid = u.AddObject("kid", "kid", mtDim, {"id", "a", "b"});
  u.AddObject("x", "x", mtDim, {"id"});
  u.AddObject("y", "y", mtDim, {"id"});
  Relate(u, "base$base.a", "x$x.id");
  Relate(u, "base$base.b", "y$y.id");
  TMDORelation& own = Relate(u, "kid$kid.a", "x$x.id");
  // Set after the relations are registered, so inheritance is worked out when GetRelations is
  // called.
  kid.ParentName = "base";
  TMDORelationsList& relations = kid.GetRelations();
  // base relates to x and to y. kid already declares a relation to x, so only the one to y is
  // inherited, with kid in place of base at the left end.
  ASSERT_EQ(relations.Count(), 2);
  EXPECT_EQ(&relations.Item(0), &own);
  EXPECT_EQ(relations.Item(1).LeftEnd().ObjectKey, "kid$kid");
  EXPECT_EQ(relations.Item(1).RightEnd().ObjectKey, "y$y");
  // y holds base's relation and the one kid inherited, since an inherited relation is attached at
  // both ends.
  EXPECT_EQ(u.Objects->ByKey("y$y").Relations->Count(), 2);

  TMDO& loop = u.AddObject("loop", "loop", mtDim);
  // An object that is its own parent is the shortest possible cycle.
  loop.ParentName = "loop";
  EXPECT_EQ(ErrorOf([&] { loop.GetRelations(); }), std::string("Referência circular detectada na herança de loop$loop"_w));
}

// Table relations of one object: t1-t2, t2-t3 and t3-t1 (a cycle); t3-t4
// only under the transform "mes"; t1-t5 a group of two relations.
class TablePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    add("t1", "t2");
    add("t2", "t3");
    add("t3", "t1");
    add("t3", "t4").Transform = "mes";
    add("t3", "t4").Transform = "none";
    // Group 7 holds three relations: the pair t1-t5 twice and t2-t5 once. The repeat checks that a
    // collected pair appears once.
    add("t1", "t5").Group = 7;
    add("t1", "t5").Group = 7;
    add("t2", "t5").Group = 7;
  }
  TRelation& add(const char* a, const char* b) {
    TRelation& relation = object.TableRelations->AddNewRelation();
    relation.Left->Table = a;
    relation.Right->Table = b;
    // Not forced unless a test says otherwise, so only the relations under test are pulled in.
    relation.Forced = 0;
    return relation;
  }
  // Gives a path as "left-right" texts in the order FindTablePath lists them, or the single text
  // "none" when there is no path.
  std::vector<std::string> path(const std::string& a, const std::string& b, const TStringList& transforms) {
    TTableRelationsList out(false);
    std::vector<std::string> texts;
    if (!object.FindTablePath(a, b, out, transforms)) return {"none"};
    for (int i = 0; i < out.Count(); ++i)
      texts.push_back(out.TableRelationAt(i).Left->Table + "-" + out.TableRelationAt(i).Right->Table);
    return texts;
  }
  TTestUniverse u;
  TMDO& object = u.AddObject("o", "o", mtFact);
};

TEST_F(TablePathTest, PathsFollowTheTransformRule) {
  // Relations are followed in either direction, and a direct one is preferred: t3-t1 is used
  // although t1-t2 and t2-t3, declared earlier, also lead there.
  EXPECT_EQ(path("t1", "t3", {}), std::vector<std::string>{"t3-t1"});
  // Depth first in relation order: t2 reaches t1 before t3.
  EXPECT_EQ(path("t2", "t4", {"MES"}), (std::vector<std::string>{"t3-t4", "t3-t1", "t1-t2"}));
  // With no transform asked for, t4 can still be reached. Asking for "ano" below rules out both
  // t3-t4 relations, the one for "mes" and the one for "none".
  EXPECT_EQ(path("t2", "t4", {}), (std::vector<std::string>{"t3-t4", "t3-t1", "t1-t2"}));
  EXPECT_EQ(path("t1", "t4", {"ano"}), std::vector<std::string>{"none"});
  EXPECT_EQ(path("t1", "nada", {}), std::vector<std::string>{"none"});  // the cycle ends
}

TEST_F(TablePathTest, CollectedRelationsBringTheirGroupAndForcedOnes) {
  // Forced 1 brings a relation in whatever tables are asked for. The Forced 2 relation t1-t9 is
  // left out below until t9 takes part.
  add("t8", "t9").Forced = 1;
  add("t1", "t9").Forced = 2;
  TMDORelationsList out(&u, false);
  object.CollectTableRelations({"t1", "t5"}, out, nullptr, {});
  std::vector<std::string> texts;
  for (int i = 0; i < out.Count(); ++i) {
    EXPECT_TRUE(out.Item(i).Temporary);
    texts.push_back(out.Item(i).Left->Table + "-" + out.Item(i).Right->Table);
  }
  // t1-t5 links the two tables, t8-t9 is forced, and t2-t5 follows as a member of t1-t5's group.
  // The second t1-t5 is not repeated.
  EXPECT_EQ(texts, (std::vector<std::string>{"t1-t5", "t8-t9", "t2-t5"}));
  TMDORelationsList with_extra(&u, false);
  const TStringList extra{"t9"};
  object.CollectTableRelations({"t1"}, with_extra, &extra, {});
  EXPECT_EQ(with_extra.Count(), 2);  // t1-t9 found and forced (one copy), t8-t9
}

TEST(TablePathDepthTest, ChainLongerThan100Raises) {
  TTestUniverse u;
  TMDO& object = u.AddObject("o", "o", mtFact);
  // 102 relations link 103 tables, t0 to t102. Reaching t100 takes 100 steps and is still allowed;
  // t102 needs 102 and raises.
  for (int i = 0; i < 102; ++i) {
    TRelation& relation = object.TableRelations->AddNewRelation();
    relation.Left->Table = "t" + std::to_string(i);
    relation.Right->Table = "t" + std::to_string(i + 1);
  }
  TTableRelationsList out(false);
  EXPECT_TRUE(object.FindTablePath("t0", "t100", out, {}));
  EXPECT_EQ(out.Count(), 100);
  EXPECT_TRUE(ErrorOf([&] { object.FindTablePath("t0", "t102", out, {}); }).starts_with(std::string("Recursão entre tabelas"_w)));
}

// vendas and metas are facts, cliente a dimension and regiao a dimension
// related to cliente on the same field as vendas.
class RelationGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    u.AddObject("vendas", "vendas", mtFact, {"cliente", "produto"});
    u.AddObject("metas", "metas", mtFact, {"cliente"});
    u.AddObject("cliente", "cliente", mtDim, {"id", "codigo"});
    u.AddObject("regiao", "regiao", mtDim, {"cliente"});
    // Kept so that tests can tell the registered relation itself from a copy of it.
    direct = &Relate(u, "vendas$vendas.cliente", "cliente$cliente.id");
    Relate(u, "regiao$regiao.cliente", "cliente$cliente.id");
  }
  TTestUniverse u;
  TMDORelation* direct = nullptr;
};

TEST_F(RelationGraphTest, DirectRelationIsTheDeclaredOne) {
  TMDORelationsList out(&u, false);
  u.FindRelations("vendas", "cliente", "", "", out, nullptr, 0, nullptr);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(&out.Item(0), direct);
  // An object has no relation to itself. The list still holds the earlier result, so the count
  // stays at 1.
  u.FindRelations("vendas", "VENDAS", "", "", out, nullptr, 0, nullptr);
  EXPECT_EQ(out.Count(), 1);
}

TEST_F(RelationGraphTest, FactAndDimensionJoinThroughASharedDimension) {
  // The derived relation must be the same with either flag value.
  for (uint8_t flags : {0, 1}) {
    TMDORelationsList out(&u, false);
    u.FindRelations("vendas", "regiao", "", "", out, nullptr, flags, nullptr);
    ASSERT_EQ(out.Count(), 1) << int(flags);
    // Nothing is declared between vendas and regiao. Both meet cliente on id, so a temporary
    // relation joins them directly, with the dimension on the left.
    TMDORelation& derived = out.Item(0);
    EXPECT_EQ(derived.Weight, -200);
    EXPECT_TRUE(derived.Temporary);
    EXPECT_EQ(derived.Cardinality, "0-1");
    EXPECT_EQ(derived.LeftEnd().ObjectKey, "regiao$regiao");
    EXPECT_EQ(derived.RightEnd().ObjectKey, "vendas$vendas");
  }
}

TEST_F(RelationGraphTest, SharedDerivationOfTwoFacts) {
  // metas meets cliente on codigo while vendas uses id. The derived left end therefore has to go
  // through metas.cliente to reach id.
  TMDORelation& metas = Relate(u, "metas$metas.cliente", "cliente$cliente.codigo");
  TMDORelationsList out(&u, false);
  u.DeriveRelations(u.Objects->ByKey("vendas$vendas"), u.Objects->ByKey("metas$metas"), out, true, nullptr);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out.Item(0).Cardinality, "1-1");
  EXPECT_EQ(out.Item(0).LeftEnd().ObjectKey, "metas.cliente");
  EXPECT_EQ(out.Item(0).LeftEnd().AttributeName, "id");
  metas.RightEnd().AttributeName = "id";  // the same field: no end moves
  TMDORelationsList same(&u, false);
  u.DeriveRelations(u.Objects->ByKey("vendas$vendas"), u.Objects->ByKey("metas$metas"), same, true, nullptr);
  ASSERT_EQ(same.Count(), 1);
  EXPECT_EQ(same.Item(0).Cardinality, "1-0");
}

TEST_F(RelationGraphTest, RenamedObjectsGetTransientCopiesThatPurgeRemoves) {
  const int declared = u.Relations->Count();
  // The object's key is "v$vendas": a second name for vendas, marked temporary so that Purge
  // removes it.
  u.AddObject("v", "vendas", mtFact).Temporary = true;
  // Each entry reads new name, then original name.
  TStringList renames{"v=vendas"};
  {
    // The block ends the life of this list before Purge removes the relation it refers to.
    TMDORelationsList out(&u, false);
    u.FindRelations("vendas", "cliente", "v", "", out, &renames, 0, nullptr);
    ASSERT_EQ(out.Count(), 1);
    EXPECT_NE(&out.Item(0), direct);
    EXPECT_EQ(out.Item(0).LeftEnd().ObjectKey, "v$vendas");
    EXPECT_TRUE(out.Item(0).Transient);
    // The copy is added to the universe's own relations, so it outlives the result list until
    // Purge.
    EXPECT_EQ(u.Relations->Count(), declared + 1);
  }
  u.Purge();
  EXPECT_EQ(u.Relations->Count(), declared);
  EXPECT_EQ(u.Objects->FindByKey("v$vendas"), nullptr);
  EXPECT_NE(u.Objects->FindByKey("vendas$vendas"), nullptr);
}

TEST(RelationPathTest, ChainsAreFollowedUpToDepth100AndCyclesEnd) {
  TTestUniverse u;
  for (int i = 0; i <= 102; ++i) u.AddObject("o" + std::to_string(i), "o" + std::to_string(i), mtFact, {"a", "b"});
  // Links each object to the next, from its b to the other's a, giving 102 relations over 103
  // objects.
  for (int i = 0; i < 102; ++i)
    Relate(u, "o" + std::to_string(i) + "$o" + std::to_string(i) + ".b",
           "o" + std::to_string(i + 1) + "$o" + std::to_string(i + 1) + ".a");
  Relate(u, "o2$o2.a", "o0$o0.a");  // a cycle
  TMDORelationsList out(&u, false);
  u.FindRelations("o0", "o100", "", "", out, nullptr, 0, nullptr);
  // The cycle offers a route of 99 relations by going from o0 straight to o2. The search takes
  // relations in order, depth first, and so returns the full chain of 100.
  EXPECT_EQ(out.Count(), 100);
  std::set<std::string, TRelationTextLess> visited;
  TMDORelationsList deep(&u, false);
  // o102 is at least 101 relations away from o1, beyond the limit. FindPath is called directly
  // because it lets the error out.
  const std::string error = ErrorOf([&] { u.FindPath("o1$o1", "o102$o102", deep, visited, 0); });
  // The object named in the middle depends on where the search stood when it gave up, so only the
  // start and the end of the message are checked.
  EXPECT_TRUE(error.starts_with(std::string("Recursão entre tabelas detectada procurando por relações entre "_w)) &&
              error.ends_with(" e o102$o102 em MDOCore"))
      << error;
  TMDORelationsList swallowed(&u, false);
  // FindRelations turns the same failure into an empty result.
  u.FindRelations("o1", "o102", "", "", swallowed, nullptr, 0, nullptr);
  EXPECT_EQ(swallowed.Count(), 0);
  u.AddObject("alone", "alone", mtFact, {"a"});
  TMDORelationsList none(&u, false);
  u.FindRelations("o0", "alone", "", "", none, nullptr, 0, nullptr);
  EXPECT_EQ(none.Count(), 0);
}

}  // namespace
}  // namespace kuv::MDModel
