// The model's lists: objects by name, alias and key; attributes by full and
// short name with their type resolution; levels, functions, perspectives.
#include <gtest/gtest.h>

#include "dimmod/md_destroy_notifier.h"
#include "dimmod/md_functions.h"
#include "dimmod/md_measure_levels.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_report_measures.h"
#include "dimmod/md_model_test_util.h"
#include "dimmod/md_viewpoints.h"
#include "dimmod/md_tables_list.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

TEST(MDObjectTest, NamesDefaultFromTheFile) {
  // With both names empty, the name and full name come from the file name without its directory
  // and extension, so "dir/customer.mdo" gives "customer" twice. The key joins full name and name
  // with "$", and the extension keeps its dot.
  TMDUniverse universe;
  TMDO object(&universe, "dir/customer.mdo", "", "");
  EXPECT_EQ(object.Name, "customer");
  EXPECT_EQ(object.FullName, "customer");
  EXPECT_EQ(object.Key, "customer$customer");
  EXPECT_EQ(object.FileExtension, ".mdo");
  EXPECT_EQ(object.Size, 2147483647);
  EXPECT_EQ(object.MDOType, mtUnknown);
}

class MDObjectListTest : public ::testing::Test {
 protected:
  // The full name comes first here, while the constructor takes the name first. The object belongs
  // to the caller until AddMDO takes it.
  TMDO* Make(const std::string& fullName, const std::string& name, TStringList aliases = {}) {
    auto* object = new TMDO(&universe_, "", name, fullName);
    object->Aliases = std::move(aliases);
    return object;
  }
  TMDUniverse universe_;
  // Bound through universe_, so it must stay declared after it: members are initialised in
  // declaration order, and the reverse order would read a universe that is not yet constructed.
  TMDOList& list_ = *universe_.Objects;
};

TEST_F(MDObjectListTest, FindsByFullNameAliasKeyAndShortName) {
  int changes = 0;
  list_.OnChange = [&](TMDOList&) { ++changes; };
  TMDO* cli = Make("vendas.cliente", "cli", {"Cliente", "Comprador"});
  list_.AddMDO(cli);
  // One AddMDO reports one change, although it registers a full name and two aliases.
  EXPECT_EQ(changes, 1);
  // The full name answers like an alias, and both are matched without regard to case. The key is
  // built from the full name and the name, here "vendas.cliente$cli".
  EXPECT_EQ(list_.FindByAlias("VENDAS.CLIENTE"), cli);
  EXPECT_EQ(list_.FindByAlias("comprador"), cli);
  EXPECT_EQ(list_.FindByKey("vendas.cliente$cli"), cli);
  EXPECT_EQ(list_.FindByName("CLI"), cli);
  // An alias reserves the key alias$name, which answers no object.
  EXPECT_EQ(list_.FindByKey("Cliente$cli"), nullptr);
  EXPECT_EQ(ErrorOf([&] { list_.ByAlias("x"); }), "MDO Alias x not found");
  EXPECT_EQ(ErrorOf([&] { list_.ByName("x"); }), "MDO x not found");
  EXPECT_EQ(ErrorOf([&] { list_.ByKey("x$x"); }), "MDO x$x not found");
}

TEST_F(MDObjectListTest, AliasClashesRaiseAfterTheObjectIsAppended) {
  TMDO* cliente = Make("cliente", "cliente", {"Comprador"});
  list_.AddMDO(cliente);
  TMDO* other = Make("fornecedor", "fornecedor", {"Comprador"});
  // The object is appended and its key registered before its aliases are tried, so a clash raises
  // with the object already in the list. The count is therefore 2 and its key still finds it.
  EXPECT_EQ(ErrorOf([&] { list_.AddMDO(other); }),
            std::string("Colisão de nomes detectada. O alias Comprador já está sendo usado pela classe cliente$cliente"_w));
  EXPECT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_.FindByKey("fornecedor$fornecedor"), other);

  // The aliases are taken in order. "Cl" reserves the key Cl$Cli and succeeds; "Cli" would reserve
  // Cli$Cli, which is the object's own key, and raises. What was registered before the failure
  // stays: the object is counted and "Cl" finds it.
  TMDO* cli = Make("Cli", "Cli", {"Cl", "Cli"});
  EXPECT_EQ(ErrorOf([&] { list_.AddMDO(cli); }), "Duplicated item: Cli$Cli");
  EXPECT_EQ(list_.Count(), 3);
  EXPECT_EQ(list_.FindByKey("Cl$Cli"), nullptr);
  EXPECT_EQ(list_.FindByAlias("Cl"), cli);

  // A second object of a key is refused before any of its names is taken.
  TMDO* twin = Make("cliente", "cliente", {"Outro"});
  EXPECT_EQ(ErrorOf([&] { list_.AddMDO(twin); }), "Duplicated item: cliente$cliente");
  EXPECT_EQ(list_.Count(), 3);
  EXPECT_EQ(list_.FindByAlias("Outro"), nullptr);
  // The refused twin never entered the list, so the test has to delete it. The lookup that follows
  // checks that destroying it does not take away the names held by the first object of the same
  // key.
  delete twin;
  EXPECT_EQ(list_.FindByAlias("cliente"), cliente);
}

// The three objects share a full name but have different keys, pessoa$p1, pessoa$p2 and
// pessoa$pessoa, so none is a duplicate. The first one added holds "pessoa"; p2 does not displace
// it because its own name differs, while the third does because its name equals the full name.
TEST_F(MDObjectListTest, AFullNameMovesOnlyToAnObjectNamedByIt) {
  TMDO* first = Make("pessoa", "p1");
  TMDO* second = Make("pessoa", "p2");
  TMDO* third = Make("pessoa", "pessoa");
  list_.AddMDO(first);
  list_.AddMDO(second);
  EXPECT_EQ(list_.FindByAlias("pessoa"), first);
  list_.AddMDO(third);
  EXPECT_EQ(list_.FindByAlias("pessoa"), third);
}

TEST_F(MDObjectListTest, RemovedAndDestroyedObjectsLeaveNoName) {
  TMDO* a = Make("a", "a", {"Alfa"});
  TMDO* b = Make("b", "b");
  list_.AddMDO(a);
  list_.AddMDO(b);
  int changes = 0;
  list_.OnChange = [&](TMDOList&) { ++changes; };
  // Removing by index withdraws the full name, the alias and the key together, and reports a
  // single change.
  list_.Delete(0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list_.FindByAlias("a"), nullptr);
  EXPECT_EQ(list_.FindByAlias("Alfa"), nullptr);
  EXPECT_EQ(list_.FindByKey("a$a"), nullptr);
  // Deleting the object directly, without going through the list, must also take it out of the
  // list and its names out of the lookup; otherwise both would keep a dangling pointer.
  delete b;
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(list_.FindByAlias("b"), nullptr);
  list_.AddMDO(Make("c", "c"));
  list_.Clear();
  EXPECT_EQ(list_.Count(), 0);
}

class MDAttributeTest : public ::testing::Test {
 protected:
  TTestUniverse universe_;
};

TEST_F(MDAttributeTest, AShortNameInTwoLevelsIsAmbiguous) {
  TMDO& object = universe_.AddObject("o", "o", mtDim);
  TMDOAttributeList& attributes = *object.Attributes;
  TMDOAttribute& a = attributes.AddAttribute("A", "Codigo", true);
  TMDOAttribute& b = attributes.AddAttribute("B", "Codigo", true);
  // Adding the second Codigo marks the earlier attribute too. From then on the short name answers
  // neither of them, and only the full names, in any case, tell them apart.
  EXPECT_TRUE(a.Ambiguous);
  EXPECT_TRUE(b.Ambiguous);
  EXPECT_EQ(attributes.Find("Codigo"), nullptr);
  EXPECT_EQ(attributes.Find("a.codigo"), &a);
  EXPECT_EQ(attributes.Find("B.Codigo"), &b);
  EXPECT_EQ(ErrorOf([&] { attributes.AttributeByName("Codigo"); }), "Attribute Codigo not found in o");
  // A level-less attribute takes a short name from one with a level.
  TMDOAttribute& with_level = attributes.AddAttribute("A", "Nome", true);
  TMDOAttribute& plain = attributes.AddAttribute("", "Nome", true);
  EXPECT_FALSE(with_level.Ambiguous);
  EXPECT_EQ(attributes.Find("nome"), &plain);
  EXPECT_EQ(attributes.Find("A.Nome"), &with_level);
  // A list built without an owner has no object to name, so its message ends before the "in o"
  // part.
  TMDOAttributeList loose(nullptr);
  EXPECT_EQ(ErrorOf([&] { loose.AttributeByName("x"); }), "Attribute x not found");
}

TEST_F(MDAttributeTest, OwnerAndOidAnswerTheObjectsAttributes) {
  TMDO& object = universe_.AddObject("o", "o", mtDim, {"codigo", "pai", "OWNER"});
  object.MainLevel->KeyAttribute = "main.codigo";
  object.MainLevel->OwnerAttribute = "main.pai";
  // In upper case, OWNER and OID are redirected to the attributes named by the main level's
  // OwnerAttribute and KeyAttribute. The redirection wins even over an attribute really called
  // OWNER, which is still reachable by its full name or as "owner" in lower case.
  EXPECT_EQ(object.Attributes->Find("OWNER"), object.Attributes->Find("main.pai"));
  EXPECT_EQ(object.Attributes->Find("OID"), object.Attributes->Find("main.codigo"));
  EXPECT_EQ(object.Attributes->Find("owner"), object.Attributes->Find("main.OWNER"));
  // A key attribute of "OID" points the lookup back at itself; it must end in null and not
  // recurse.
  object.MainLevel->KeyAttribute = "OID";
  EXPECT_EQ(object.Attributes->Find("OID"), nullptr);
}

TEST_F(MDAttributeTest, TypesResolveFromTheTable) {
  // A column gives its name, type and size. The field "nome" matches the column NOME whatever the
  // case.
  universe_.Columns["clientes"] = {{"NOME", 1, 60}};
  TMDO& object = universe_.AddObject("cli", "cli", mtDim);
  TTablesSchema& table = object.Tables->AddTable();
  table.TableName = "clientes";
  table.Key = "cli$cli%clientes";
  struct Case {
    const char* field;
    uint8_t type;
    int32_t size;
  } cases[] = {{"nome", 1, 60}, {"'ABC'", 1, 3}, {"12.5", 6, 0}, {"-1", 6, 0}, {"(a+b)", 0, 0}};
  for (const auto& c : cases) {
    TMDOAttribute& attribute = object.Attributes->AddAttribute("main", "x", false);
    attribute.TableName = "cli$cli%clientes";
    attribute.SetFieldName(c.field);
    EXPECT_EQ(attribute.GetDataType(), c.type) << c.field;
    EXPECT_EQ(attribute.GetDataSize(), c.size) << c.field;
  }
  // TableName may hold the table's key, as in the cases above, or its plain name, as here.
  TMDOAttribute& by_name = object.Attributes->AddAttribute("main", "y", false);
  by_name.TableName = "clientes";
  by_name.SetFieldName("nome");
  EXPECT_EQ(by_name.GetDataType(), 1);

  TMDOAttribute& missing_column = object.Attributes->AddAttribute("main", "z", false);
  missing_column.TableName = "clientes";
  missing_column.SetFieldName("idade");
  // An unknown column or table raises when the type or size is asked for, not when the names are
  // set.
  EXPECT_EQ(ErrorOf([&] { missing_column.GetDataType(); }), "Field idade not found in table clientes");
  TMDOAttribute& missing_table = object.Attributes->AddAttribute("main", "w", false);
  missing_table.TableName = "vendas";
  EXPECT_EQ(ErrorOf([&] { missing_table.GetDataSize(); }), "Table vendas referenced by attribute w not found");
  TMDOAttribute& virtual_one = object.Attributes->AddAttribute("main", "v", false);
  virtual_one.TableName = "clientes";
  virtual_one.Virtual = true;
  // A virtual attribute is not resolved through its table, even when one is named: DataType has to
  // be set beforehand, and is then returned as it stands.
  EXPECT_EQ(ErrorOf([&] { virtual_one.GetDataType(); }), "The virtual attribute v must have a defined type");
  virtual_one.DataType = 3;
  EXPECT_EQ(virtual_one.GetDataType(), 3);
}

TEST_F(MDAttributeTest, SubSelectScanRunsOnlyForLowerCaseSelect) {
  struct Case {
    const char* field;
    // The scan first needs "select" in lower case anywhere in the field, then a parenthesis
    // followed by the word in any case. "(SELECT max(x) from t)" fails the first step;
    // "('select')" passes it but has a quote after the parenthesis.
    bool sub_select;
  } cases[] = {{"(select max(x) from t)", true},
               {"(SELECT max(x) from t)", false},
               // Any case counts once "select" occurs in lower case somewhere.
               {"(SELECT 'select' from t)", true},
               {"('select')", false},
               {"a.selection", false},
               {"(sElect 1 from t where 'select' = 'select')", true}};
  TMDOAttributeList list(nullptr);
  for (const auto& c : cases) {
    TMDOAttribute& attribute = list.AddAttribute("", "x", false);
    attribute.SetFieldName(c.field);
    // Setting the field name leaves the scan undone; the first IsSubSelect does it and records
    // that in FieldRead.
    EXPECT_FALSE(attribute.FieldRead);
    EXPECT_EQ(attribute.IsSubSelect(), c.sub_select) << c.field;
    EXPECT_TRUE(attribute.FieldRead);
  }
}

TEST_F(MDAttributeTest, AssignCopiesDescriptionsNotTypeNamesOrFlags) {
  TMDOAttributeList list(nullptr);
  TMDOAttribute& source = list.AddAttribute("L", "s", false);
  source.Caption = "C";
  source.SetFieldName("(select 1 from t)");
  source.DataType = 6;
  source.Additive = true;
  source.Degenerate = true;
  source.CanGroup = false;
  source.TransformSource = "T";
  TMDOAttribute& target = list.AddAttribute("", "t", false);
  // IsSubSelect is never called on the source, so its field has not been scanned yet. The target
  // must still come out as a sub-select after the assignment.
  target.Assign(source);
  EXPECT_EQ(target.Caption, "C");
  EXPECT_TRUE(target.SubSelect);
  EXPECT_TRUE(target.Degenerate);
  EXPECT_FALSE(target.CanGroup);
  EXPECT_EQ(target.TransformSource, "T");
  // The type 6 and the additive flag stay behind, and the target keeps its own name. Having no
  // level, its full name is just "t", without a dot.
  EXPECT_EQ(target.DataType, 0);
  EXPECT_FALSE(target.Additive);
  EXPECT_EQ(target.FullName, "t");
}

TEST_F(MDAttributeTest, LevelsKeysAndMainLevel) {
  TMDO& object = universe_.AddObject("o", "o", mtDim, {"codigo", "nome"});
  TMDOLevel& main = *object.MainLevel;
  // The level refers to its attributes by full name, so an attribute is the level's key when its
  // full name matches KeyAttribute. The display attribute counts as an identifier but not as a
  // key.
  main.KeyAttribute = "main.codigo";
  main.DisplayAttribute = "main.nome";
  TMDOAttribute& codigo = *object.Attributes->Find("codigo");
  TMDOAttribute& nome = *object.Attributes->Find("nome");
  EXPECT_TRUE(codigo.IsLevelKey());
  EXPECT_FALSE(nome.IsLevelKey());
  EXPECT_TRUE(nome.IsLevelIdentifier());
  // Both attributes are made degenerate so that only being the key can tell them apart in the next
  // two checks.
  nome.Degenerate = codigo.Degenerate = true;
  EXPECT_TRUE(nome.IsDegenerateNonKey());
  EXPECT_FALSE(codigo.IsDegenerateNonKey());
  EXPECT_EQ(&codigo.GetLevel(), &main);
  EXPECT_EQ(&codigo.GetMDO(), &object);

  main.SetMain(false);
  EXPECT_EQ(object.MainLevel, &main);
  TMDOLevel& other = object.Levels->AddLevel();
  other.Name = "outro";
  // The new level starts with Main false, so SetMain does not return early, and AddLevel has given
  // it the owner whose MainLevel it moves. A level without an owner would change only its own
  // flag.
  other.SetMain(true);
  EXPECT_EQ(object.MainLevel, &other);
  EXPECT_EQ(&object.Levels->LevelByName("OUTRO"), &other);
  EXPECT_EQ(ErrorOf([&] { object.Levels->LevelByName("x"); }), "Dimension Level x not found");

  // With no owning object there are no levels to look in: the yes-or-no question answers false,
  // while the getters, which return references and cannot answer null, raise.
  TMDOAttributeList loose(nullptr);
  TMDOAttribute& lonely = loose.AddAttribute("L", "a", false);
  EXPECT_FALSE(lonely.IsLevelKey());
  EXPECT_EQ(ErrorOf([&] { lonely.GetLevel(); }), "No level associated with attribute");
  EXPECT_EQ(ErrorOf([&] { lonely.GetMDO(); }), "No MDO associated with attribute L.a");
}

TEST(MDFunctionListTest, ByNameAndAltName) {
  TMDFunctionList functions;
  TMDFunction& soma = functions.AddFunction("soma", "sum");
  functions.AddFunction("media", "");
  EXPECT_EQ(functions.FindFunction("SOMA", true), &soma);
  // The second argument decides what a miss does: false answers null, true raises. "media" was
  // added with an empty alternative name, so looking it up by that name misses even though the
  // function exists.
  EXPECT_EQ(functions.FindByAltName("Sum", false), &soma);
  EXPECT_EQ(functions.FindByAltName("media", false), nullptr);
  EXPECT_EQ(ErrorOf([&] { functions.FindFunction("x", true); }), std::string("Função x não encontrada"_w));
  EXPECT_EQ(ErrorOf([&] { functions.FindByAltName("y", true); }), std::string("Função y não encontrada"_w));
}

TEST(MDSmallListsTest, PerspectivesTransformsAndMeasureLevels) {
  TMDUniverse universe;
  TMDPerspective& sales = universe.Perspectives->AddPerspective();
  sales.Name = "vendas";
  sales.Caption = "Vendas";
  EXPECT_EQ(universe.Perspectives->FindByName("VENDAS"), &sales);
  // FindPerspective compares the case exactly, so "Vendas" matches the caption and "vendas" finds
  // nothing, although that is the perspective's Name. FindByName ignores case.
  EXPECT_EQ(universe.Perspectives->FindPerspective("Vendas"), &sales);
  EXPECT_EQ(universe.Perspectives->FindPerspective("vendas"), nullptr);
  EXPECT_EQ(ErrorOf([&] { universe.Perspectives->PerspectiveByName("x"); }),
            std::string("Perspectiva x não encontrada"_w));
  universe.Transforms->AddTransform("ano");
  EXPECT_NE(universe.Transforms->FindTransform("ANO"), nullptr);

  TMDMeasureLevelList levels;
  TMDMeasureLevel& level = levels.AddLevel();
  level.LevelName = "ano";
  level.Exclude = true;
  level.Direction = ">";
  TMDMeasureLevelList copy;
  copy.Assign(levels);
  EXPECT_EQ(copy.Item(0).Direction, ">");
  EXPECT_TRUE(copy.HasExcluded("ano"));
  // The copy holds one level, so index 1 is the first one past its end and raises.
  EXPECT_EQ(ErrorOf([&] { copy.Item(1); }), "List index out of bounds (1)");
}

// A report's measures as the text its queries carry to the server: read
// from a hand-written element, added to a universe beside the metadata's
// measures, replaced by the next report's, and written back to the same
// measures; no text means no measures.
TEST(MDSmallListsTest, ReportMeasuresTravelAsTheirElementsText) {
  const TReportMeasures read = ParseReportMeasures(
      "<measures><measure name=\"margem\" expression=\"sum(venda.liquido) / sum(venda.valor)\" caption=\"Margem "
      "&amp; lucro\" displayformat=\"0.00%\"/><measure name=\"m2\" expression=\"count(venda.venda)\"/></measures>");
  // ASSERT stops the test here on a wrong count, before the lines below index into the vector.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].Expression, "sum(venda.liquido) / sum(venda.valor)");
  EXPECT_EQ(read[0].Caption, "Margem & lucro");
  EXPECT_EQ(read[0].DisplayFormat, "0.00%");
  EXPECT_EQ(read[1].Name, "m2");
  TMDUniverse universe;
  // The cast holds only if the measure list creates its items as TMDOMeasure, even when they are
  // added through AddAttribute.
  TMDOMeasure& own = static_cast<TMDOMeasure&>(universe.Measures->AddAttribute("", "faturamento", true));
  SetReportMeasures(*universe.Measures, read);
  ASSERT_NE(universe.Measures->FindMeasure("margem"), nullptr);
  // Passing only m2 drops margem, which came from the previous call, but must leave faturamento
  // alone. The pointer comparison shows that it is the same object and not one created again.
  SetReportMeasures(*universe.Measures, {read[1]});
  EXPECT_EQ(universe.Measures->FindMeasure("margem"), nullptr);
  EXPECT_EQ(universe.Measures->FindMeasure("faturamento"), &own);
  const TReportMeasures again = ParseReportMeasures(ReportMeasuresText(ReportMeasuresOf(*universe.Measures)));
  // Only m2 makes the round trip: ReportMeasuresOf leaves out faturamento, which was added
  // directly to the universe and not through SetReportMeasures.
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].Name, "m2");
  EXPECT_EQ(again[0].Expression, "count(venda.venda)");
  EXPECT_TRUE(ParseReportMeasures("").empty());
  EXPECT_EQ(ReportMeasuresText({}), "");
}

}  // namespace
}  // namespace kuv::MDModel
