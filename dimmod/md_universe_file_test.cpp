// The universe file: a hand-written file read element by element, the KPI
// documents, the cache, failed reads and extension files, and the writer.
#include <gtest/gtest.h>

#include "dimmod/md_kpi.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_viewpoints.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe_test_util.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

// The input of the first test. It mixes the forms a reader has to accept: full names with no "$",
// one "$" and two; a coordinate that is no number; "forced" in upper and in lower case; an element
// in upper case; and a perspective item of unknown kind. The expected values below are traced from
// this text, so a change here moves several counts at once.
const char* kSalesFile = R"xml(<?xml version="1.0"?>
<root>
  <cube>
    <transforms><transform name="mensal" description="Por mes"/></transforms>
    <objects>
      <object fullname="sales$customer" caption="Clientes" designrectleft="10" designrectbottom="x"/>
      <object fullname="product" caption="product"/>
      <object fullname="sales$$region"/>
      <object fullname="vendas"/>
    </objects>
    <relations>
      <relation left="vendas$vendas.cliente" right="sales$customer.id" forced="ALWAYS" cardinality="N-1"/>
      <relation left="vendas$vendas.produto" right="product$product.id" forced="connect" operator="&gt;="/>
    </relations>
    <measures>
      <measure name="total" expression="sum(vendas.valor)" caption="valor_total" displayformat="#,##0"/>
      <measure name="qtd" expression="count(vendas.id)"/>
    </measures>
    <kpigroups>
      <kpigroup name="vendas" timedimension="tempo"><dimensions><dimension name="x.y" fieldname="cli.codigo"/></dimensions></kpigroup>
    </kpigroups>
    <perspectives>
      <perspective name="comercial" caption="area_comercial">
        <items>
          <dimension name="sales.customer"/>
          <MEASURE name="total"/>
          <measure name="media" expression="avg(vendas.valor)" caption="media"/>
          <kpi name="fat.mes" expression="sum(vendas.valor)" groupname="vendas"/>
          <other name="ignored"/>
        </items>
      </perspective>
    </perspectives>
  </cube>
</root>)xml";

// Loads the file through the stored files of the test universe and then checks the model in the
// order of the file's elements. The counts use ASSERT where items are then taken by index, so a
// short list ends the test instead of reaching past its end.
TEST(UniverseFileTest, ReadsEveryElementOfTheFile) {
  TStoredUniverse u;
  u.DataSource = "uf1";
  u.Storage->Files["sales1.mdu"] = kSalesFile;
  u.LoadFromFile("sales1.mdu");

  ASSERT_EQ(u.Transforms->Count(), 1);
  EXPECT_EQ(u.Transforms->Item(0).Description, "Por mes");

  ASSERT_EQ(u.Objects->Count(), 5);  // and the KPI group's target object
  TMDO& customer = u.Objects->GetItem(0);
  // A full name with one "$" is taken as the key as it stands, and the part after the "$" names
  // the object file.
  EXPECT_EQ(customer.Key, "sales$customer");
  EXPECT_EQ(customer.FileName, "customer.mdo");
  EXPECT_EQ(customer.Alias, "Clientes");
  EXPECT_EQ(customer.DesignRect[0], 10);
  // The rectangle runs left, top, right, bottom, so index 3 is designrectbottom="x". Text that is
  // no number reads as 0 and does not fail the load.
  EXPECT_EQ(customer.DesignRect[3], 0);
  // A full name without "$" is doubled into its key: "product" becomes "product$product".
  EXPECT_EQ(u.Objects->GetItem(1).Key, "product$product");
  EXPECT_EQ(u.Objects->GetItem(1).Alias, "");  // a caption equal to the full name is no alias
  // With "$$" the key is built from the first part alone, as for a plain "sales", and the part
  // after the "$$" only chooses the file. The object is therefore not found under "region".
  EXPECT_EQ(u.Objects->GetItem(2).Key, "sales$sales");
  EXPECT_EQ(u.Objects->GetItem(2).FileName, "region.mdo");
  // The KPI group's target object counts as the universe's own here, because the group stands in
  // the main file.
  EXPECT_EQ(u.OwnObjectCount, 5);

  // Two relations are listed in the file; the third joins the KPI group's target object to its one
  // dimension.
  ASSERT_EQ(u.Relations->Count(), 3);
  TMDORelation& first = u.Relations->Item(0);
  // Registering splits "vendas$vendas.cliente" at the attribute, so key and attribute name are
  // checked apart.
  EXPECT_EQ(first.LeftEnd().ObjectKey, "vendas$vendas");
  EXPECT_EQ(first.LeftEnd().AttributeName, "cliente");
  EXPECT_EQ(first.RightEnd().ObjectKey, "sales$customer");
  // "ALWAYS" reads as 1 whatever its case, and "connect" below as 2.
  EXPECT_EQ(first.Forced, 1);
  // The first relation has no operator attribute and gets "=".
  EXPECT_EQ(first.Operator, "=");
  EXPECT_TRUE(first.Declared);
  EXPECT_EQ(u.Relations->Item(1).Forced, 2);
  EXPECT_EQ(u.Relations->Item(1).Operator, ">=");
  // Registering also attaches the relation to the objects at its ends, which is what the searches
  // from an object rely on.
  EXPECT_EQ(customer.Relations->Count(), 1);

  TMDOAttribute& total = u.Measures->MeasureByName("total");
  // A caption given in the file is made readable: "valor_total" becomes "Valor total", the
  // underscore a space and the first letter a capital.
  EXPECT_EQ(total.Caption, "Valor total");
  EXPECT_EQ(total.DisplayFormat, "#,##0");
  // Without a caption the name is used unchanged, with no capital: "qtd" stays "qtd".
  EXPECT_EQ(u.Measures->MeasureByName("qtd").Caption, "qtd");

  TMDPerspective& perspective = u.Perspectives->PerspectiveByName("comercial");
  EXPECT_EQ(perspective.Caption, "Area comercial");
  EXPECT_EQ(perspective.Dimensions, TStringList{"sales.customer"});
  // "total" comes from the upper-case MEASURE element and refers to a measure of the universe.
  // "media" brings its own expression, so it becomes a measure of the perspective, named with the
  // perspective's name in front.
  EXPECT_EQ(perspective.Measures, (TStringList{"total", "comercial.media"}));
  EXPECT_EQ(perspective.KPIs, TStringList{"fat.mes"});

  // The dot in "fat.mes" turns into an underscore in the measure name, as the dot there separates
  // the KPI from its part: "fat_mes.value", "fat_mes.target". The value's expression gets an
  // annotation that names the group's target object.
  TMDOAttribute& value = u.Measures->MeasureByName("fat_mes.value");
  EXPECT_EQ(value.Expression, "sum(vendas.valor){f: exists kpigroup_vendas_target}");
  EXPECT_EQ(u.KPIGroups->GroupByName("vendas").KPINames, TStringList{"fat.mes"});
  EXPECT_EQ(u.KPIGroups->GroupByName("vendas").TimeDimension, "tempo");
  // The target object's relation to a dimension attribute that does not exist
  // keeps an empty right end and is registered all the same.
  TMDORelation& target = u.Relations->Item(2);
  // The field name "cli.codigo" also loses its dot, so that the attribute's path has a single dot
  // after the object key.
  EXPECT_EQ(target.LeftEnd().Name, "kpigroup_vendas_target$kpigroup_vendas_target.cli_codigo");
  EXPECT_EQ(target.RightEnd().Name, "");
  EXPECT_EQ(u.Measures->MeasureByName("fat_mes.target").Expression, "sum(kpigroup_vendas_target.fat_mes_target)");
}

// Builds the group by hand, without a file, so that the dimension exists and the relation gets
// both ends. The three columns declared for the target table become the object's three attributes.
TEST(UniverseFileTest, KpiGroupBuildsItsTargetObject) {
  TTestUniverse u;
  u.DataSource = "uf2";
  u.Columns["kpigroup_vendas_target"] = {{"cliente", 1, 4}, {"fat_mes_target", 6, 8}, {"margem_target", 6, 8}};
  u.AddObject("cliente", "cliente", mtDim, {"codigo"});
  TMDKPIGroup& group = u.KPIGroups->AddItem(&u, "vendas");
  group.Dimensions.AddItem().Name = "cliente.codigo";
  group.Dimensions.Item(0).FieldName = "cliente";
  group.AddKPIName("margem");
  group.AddKPIName("fat.mes");
  // The same KPI in another case; it must not add a second target measure, which the count of 2
  // below checks.
  group.AddKPIName("FAT.MES");
  group.BuildTargetObject();

  TMDO* target = u.FindObject("kpigroup_vendas_target", true);
  EXPECT_EQ(target->MDOType, mtFact);
  EXPECT_EQ(target->Attributes->Count(), 3);
  ASSERT_EQ(u.Relations->Count(), 1);
  // The dimension was given as "cliente.codigo"; the relation holds it with the full object key.
  EXPECT_EQ(u.Relations->Item(0).RightEnd().Name, "cliente$cliente.codigo");
  EXPECT_EQ(u.Objects->GetItem(0).Relations->Count(), 1);
  EXPECT_EQ(u.Measures->MeasureByName("fat_mes.target").Expression, "sum(kpigroup_vendas_target.fat_mes_target)");
  EXPECT_NE(u.Measures->FindMeasure("margem.target"), nullptr);
  EXPECT_EQ(u.Measures->Count(), 2);
  // The periods that hold a target: the divisor of an average KPI's target.
  EXPECT_EQ(group.TargetPeriodsExpression("fat.mes"), "count(kpigroup_vendas_target.fat_mes_target)");
}

// Only an average or a ratio is compared with the average of its periods' targets.
TEST(UniverseFileTest, AnAverageOrARatioKpiIsNoSumOfItsPeriods) {
  const struct {
    const char* Expression;
    bool AverageOrRatio;
  } cases[] = {{"sum(vendas.valor)", false}, {"count(vendas.id)", false}, {"AVG(vendas.valor)", true},
               {"sum(vendas.lucro) / sum(vendas.valor)", true}, {"max(vendas.valor)", false}};
  for (const auto& c : cases) {
    // The KPI has no universe: the answer must come from the expression text alone. "AVG" shows
    // that case does not matter, and a quotient of two sums counts as a ratio although each sum
    // alone does not.
    TMDKPI kpi(nullptr, "k");
    kpi.Expression = c.Expression;
    EXPECT_EQ(kpi.IsAverageOrRatio(), c.AverageOrRatio) << c.Expression;
  }
}

TEST(UniverseFileTest, KpisDocumentIsReadOnlyForTheMainUniverse) {
  const char* kpis = R"xml(<r><kpis><kpi name="vendas.mes" expression="E" groupname="g"/></kpis></r>)xml";
  const char* groups = R"xml(<r><kpigroups><g name="g"/></kpigroups></r>)xml";
  const char* cube = "<root><cube/></root>";
  TStoredUniverse u;
  // The extension file is found by the main file's name followed by "!", and the lower-case
  // spelling here still matches.
  u.Storage->Files = {{"QUILLOMAR.MDU", cube}, {"kpis", kpis}, {"kpigroups", groups}, {"quillomar!x.mdu", cube}};
  u.LoadFromFile("QUILLOMAR.MDU");
  EXPECT_EQ(u.Storage->Reads["kpis"], 1);  // not again for the extension file
  // One read for the main file and one for the extension file.
  EXPECT_EQ(u.Storage->Reads["kpigroups"], 2);
  EXPECT_EQ(u.Measures->MeasureByName("vendas_mes.value").Expression, "E{f: exists kpigroup_g_target}");
  EXPECT_EQ(u.KPIs->KPIByName("VENDAS.MES").GroupName, "g");

  TStoredUniverse other;
  other.Storage->Files = {{"other.mdu", cube}, {"kpis", kpis}};
  other.LoadFromFile("other.mdu");
  // The "kpis" document is stored for this universe too, so the zero shows that it was not asked
  // for, not that it was absent.
  EXPECT_EQ(other.Storage->Reads["kpis"], 0);
}

// The document cache is shared between universes and keyed by file name. Tests that need different
// content therefore use different names; a reused name would get the earlier document.
TEST(UniverseFileTest, CachedDocumentIsNotReadAgain) {
  TStoredUniverse a;
  a.Storage->Files["cached.mdu"] = "<root><cube><objects><o fullname=\"x\"/></objects></cube></root>";
  a.LoadFromFile("cached.mdu");
  a.LoadFromFile("cached.mdu");  // the same name: nothing happens
  TStoredUniverse b;
  // The second universe could read the file from its own storage, so its zero reads below prove
  // that the cache answered.
  b.Storage->Files = a.Storage->Files;
  b.LoadFromFile("cached.mdu");
  EXPECT_EQ(a.Storage->Reads["cached.mdu"], 1);
  EXPECT_EQ(b.Storage->Reads["cached.mdu"], 0);
  EXPECT_EQ(b.Objects->Count(), 1);
  b.LoadFromFile("CACHED.mdu");  // another case is another name
  EXPECT_EQ(b.Storage->Reads["CACHED.mdu"], 1);
}

// A document that failed to load is not cached: a retry reads the storage
// again. One that parsed stays cached, and a retry fails the same way.
TEST(UniverseFileTest, FailedReadLeavesTheUniverseEmptyAndReadsAgain) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: not stored
    const char* message;
    // True when the XML itself is well formed and the failure comes later, while the model is
    // built from it. This decides which of the two retry outcomes is expected.
    bool parsed;
  };
  const Case cases[] = {
      {"broken.mdu", "<root><cube>", "Erro carregando broken.mdu:", false},
      {"doctype.mdu", "<!DOCTYPE root [<!ENTITY e SYSTEM \"/etc/passwd\">]><root>&e;</root>",
       "Erro carregando doctype.mdu:DOCTYPE is not allowed", false},
      {"missing.mdu", nullptr, "Erro carregando missing.mdu:Arquivo não encontrado", false},
      {"dangling.mdu", "<root><cube><perspectives><p name=\"p\"><items><measure name=\"nada\"/></items></p>"
                       "</perspectives></cube></root>",
       "Measure nada not found", true},
      {"extends.mdu", "<root><cube><objects><o fullname=\"a\" extends=\"b$b\"/></objects></cube></root>",
       "Erro carregando extends.mdu:Objeto b$b não encontrado", true},
      {"nokpi.mdu", "<root><cube><perspectives><p name=\"p\"><items><kpi name=\"k\"/></items></p>"
                    "</perspectives></cube></root>",
       "KPI k not found", true},
  };
  for (const Case& c : cases) {
    TStoredUniverse u;
    u.Storage->Files["good.mdu"] = "<root><cube><objects><o fullname=\"x\"/></objects></cube></root>";
    // A successful load comes first, so that the empty lists checked after the failure show the
    // old content was dropped.
    u.LoadFromFile("good.mdu");
    if (c.content) u.Storage->Files[c.name] = c.content;
    // The expected messages are written in UTF-8 here while the errors carry Cp1252, which matters
    // for "não".
    const std::string message = Utf8ToCp1252(c.message);
    const std::string error = ErrorOf([&] { u.LoadFromFile(c.name); });
    EXPECT_TRUE(error.starts_with(message)) << c.name << ": " << error;
    EXPECT_EQ(u.Objects->Count(), 0) << c.name;
    EXPECT_EQ(u.Relations->Count(), 0) << c.name;
    EXPECT_EQ(u.Perspectives->Count(), 0) << c.name;
    EXPECT_EQ(u.FileName, "") << c.name;
    // The stored file is now good. A document that had parsed still comes from the cache, so the
    // retry repeats the old error with the read count at 1; the others read the new content and
    // get one object.
    u.Storage->Files[c.name] = "<root><cube><objects><o fullname=\"y\"/></objects></cube></root>";
    if (c.parsed) {
      EXPECT_TRUE(ErrorOf([&] { u.LoadFromFile(c.name); }).starts_with(message)) << c.name;
      EXPECT_EQ(u.Storage->Reads[c.name], 1) << c.name;
    } else {
      u.LoadFromFile(c.name);
      EXPECT_EQ(u.Objects->Count(), 1) << c.name << " is read again";
    }
  }
}

// "x", "x" again and "x$x" all give the key "x$x", so one object remains. The second half checks
// how the extension selects the reader: "MDN" matches in any case, but "mdnx" does not match by
// its beginning.
TEST(UniverseFileTest, ObjectsListedTwiceAndNamespaceFiles) {
  TStoredUniverse u;
  u.Storage->Files["twice.mdu"] =
      "<root><cube><objects><o fullname=\"x\"/><o fullname=\"x\"/><o fullname=\"x$x\"/></objects></cube></root>";
  u.LoadFromFile("twice.mdu");
  EXPECT_EQ(u.Objects->Count(), 1);
  u.Storage->Files["space.MDN"] = "<root><namespace><classes><c name=\"k\"/></classes></namespace></root>";
  u.LoadFromFile("space.MDN");  // read by the namespace reader
  EXPECT_EQ(u.Objects->GetItem(0).FileName, "k.mdc");
  u.Storage->Files["space.mdnx"] = "<root><cube/></root>";
  u.LoadFromFile("space.mdnx");  // read by the universe reader
  EXPECT_EQ(u.FileName, "space.mdnx");
}

// The extension file repeats a name of each kind with different values. What the main file said
// first stays, and only new entries are added.
TEST(UniverseFileTest, ExtensionFilesMergeAndKeepKpiGroups) {
  TStoredUniverse u;
  u.Storage->Files = {
      {"merged.mdu", R"xml(<root><cube><objects><o fullname="a"/></objects>
          <kpigroups><g name="vendas" timedimension="t1"/></kpigroups>
          <perspectives><p name="p" caption="primeira"><items><dimension name="a"/></items></p></perspectives>
        </cube></root>)xml"},
      {"merged!ext.mdu", R"xml(<root><cube><objects><o fullname="b"/><o fullname="a"/></objects>
          <kpigroups><g name="VENDAS" timedimension="t2"/><g name="margem"/></kpigroups>
          <perspectives><p name="p" caption="outra"><items><dimension name="b"/></items></p></perspectives>
        </cube></root>)xml"},
  };
  u.LoadFromFile("merged.mdu");
  EXPECT_EQ(u.Objects->Count(), 3);  // a, the target of "vendas" and b
  // Counted before the extension file is merged: "a" and the target of "vendas", but not "b".
  EXPECT_EQ(u.OwnObjectCount, 2);
  ASSERT_EQ(u.KPIGroups->Count(), 2);
  // "VENDAS" is the same group in another case, so its "t2" is ignored; "margem" is new and makes
  // the count 2.
  EXPECT_EQ(u.KPIGroups->GroupByName("vendas").TimeDimension, "t1");
  ASSERT_EQ(u.Perspectives->Count(), 1);
  EXPECT_EQ(u.Perspectives->Item(0).Caption, "Primeira");
  // The perspective keeps its first caption but gathers the dimensions of both files.
  EXPECT_EQ(u.Perspectives->Item(0).Dimensions, (TStringList{"a", "b"}));
  // After the merge the current name is the main file's again, not the extension file's.
  EXPECT_EQ(u.CurrentFileName, "merged.mdu");
}

// Input for the write and read-back test: a negative coordinate, an operator that needs escaping,
// a non-ASCII description, and a measure that one perspective defines and another only names.
const char* kRoundTrip = R"xml(<?xml version="1.0"?>
<root>
  <cube>
    <transforms><transform name="t" description="Transformação"/></transforms>
    <objects>
      <object fullname="sales$customer" caption="Clientes" designrectleft="4" designrecttop="-2"/>
      <object fullname="product$product"/>
    </objects>
    <relations>
      <relation left="sales$customer.id" right="product$product.cli" forced="always" cardinality="1-N" operator="&lt;"/>
      <relation left="product$product.x" right="sales$customer.x" forced="none"/>
    </relations>
    <measures><measure name="m" expression="sum(x)" caption="m" displayformat=""/></measures>
    <perspectives>
      <perspective name="p" caption="P">
        <items><dimension name="sales.customer"/><measure name="m"/><measure name="own" expression="e" caption="c"/></items>
      </perspective>
      <perspective name="q" caption="Q"><items><measure name="own"/></items></perspective>
    </perspectives>
  </cube>
</root>)xml";

TEST(UniverseFileTest, WrittenFileReadsBackAndWritesTheSameBytes) {
  TStoredUniverse u;
  u.Storage->Files["round.mdu"] = kRoundTrip;
  u.LoadFromFile("round.mdu");
  TMemoryStream first;
  u.SaveToStream(first);
  const std::string text = first.ToString();
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\"?>\n<root>\n  <cube>\n")) << text;
  EXPECT_EQ(text.find("Clientes"), std::string::npos);  // no object captions
  // The caption "c" was capitalised when read, and "C" reads back as itself. Without that the
  // second writing could not equal the first.
  EXPECT_NE(text.find("<measure name=\"own\" expression=\"e\" caption=\"C\" displayformat=\"\"/>"),
            std::string::npos);
  // A measure owned by another perspective is written with its name only.
  EXPECT_NE(text.find("<perspective name=\"q\" caption=\"Q\">\n        <items>\n          <measure name=\"own\"/>"),
            std::string::npos)
      << text;

  TStoredUniverse back;
  // A new name is needed: under "round.mdu" the cache would answer with the original document
  // instead of the written text.
  back.Storage->Files["round2.mdu"] = text;
  back.LoadFromFile("round2.mdu");
  ASSERT_EQ(back.Objects->Count(), 2);
  EXPECT_EQ(back.Objects->GetItem(0).Key, "sales$customer");
  EXPECT_EQ(back.Objects->GetItem(0).DesignRect[1], -2);
  ASSERT_EQ(back.Relations->Count(), 2);
  EXPECT_EQ(back.Relations->Item(0).IdentifyingText(), u.Relations->Item(0).IdentifyingText());
  EXPECT_EQ(back.Relations->Item(1).IdentifyingText(), u.Relations->Item(1).IdentifyingText());
  EXPECT_EQ(back.Transforms->Item(0).Description, std::string("Transformação"_w));
  EXPECT_EQ(back.Perspectives->Item(0).Measures, u.Perspectives->Item(0).Measures);
  TMemoryStream second;
  back.SaveToStream(second);
  // The second writing is compared with the first, not with the input, since the first already
  // dropped object captions and normalised others.
  EXPECT_EQ(second.ToString(), text);
}

}  // namespace
}  // namespace kuv::MDModel
