// Class and namespace files: a container of classes read class by class,
// the class rules for types, tables, outriggers, levels and additive
// attributes, a class outrigger that names no object, and namespace files
// with their extensions.
#include <gtest/gtest.h>

#include <random>

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_metadata_document.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_cache.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe_test_util.h"
#include "dimmod/md_viewpoints.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

// A container whose outer class holds two real classes. CLIENTE is in upper case although the test
// asks for "cliente", and the nested "cidade" has no body, which makes it a reference to another
// object. Only "valor" carries addictive, and only it is expected to yield a measure.
const char* kCatalogo = R"xml(<?xml version="1.0"?>
<root>
  <class name="catalogo">
    <class name="CLIENTE" caption="clientes_ativos" size="10">
      <implements name="fact"/>
      <implements name="Pessoa"/>
      <tables>
        <table name="cli" designrectright="500"/>
        <table name="ender" designrect.right="300" materialize="1"/>
      </tables>
      <relations><relation cardinality="1-1"><condition left="cli.id" right="ender.cli"/></relation></relations>
      <class name="cidade"/>
      <conditions>(ativo = 1)</conditions>
      <attribute name="codigo" OID="true" fieldname="cod"/>
      <attribute name="nome" ODA="true" datatype="String"/>
      <attribute name="sigla" OKA="true" tablename="cli"/>
      <attribute name="valor" addictive="1" datatype="Float" caption="valor"/>
    </class>
    <class name="produto"><attribute name="id"/></class>
  </class>
</root>)xml";

class ClassFileTest : public ::testing::Test {
 protected:
  // The cache outlives a single test. Without this, a file read earlier under the same name could
  // answer for the one a test has just stored.
  void SetUp() override { CacheClearForTests(); }
};

TEST_F(ClassFileTest, AContainerIsReadClassByClass) {
  TStoredUniverse u;
  u.Storage->Files["catalogo.mdc"] = kCatalogo;
  // The path names the container first and then the class inside it. The last argument becomes the
  // first part of the object's key, here "vendas$cliente".
  TMDO& cliente = u.NewObject("catalogo.mdc/cliente.mdc", "cliente", "vendas");
  TMDO& produto = u.NewObject("catalogo.mdc/produto.mdc", "produto", "");
  // Asking for the attributes is what loads the file; until then the objects know only their
  // names.
  cliente.GetAttributes();
  produto.GetAttributes();
  EXPECT_EQ(u.Storage->Reads["catalogo.mdc"], 2);  // cached under each class's own name

  // The type follows from the implemented "fact"; produto, which implements nothing, comes out as
  // mtDim further down.
  EXPECT_EQ(cliente.MDOType, mtFact);
  EXPECT_FALSE(cliente.IsContract);
  EXPECT_EQ(cliente.Size, 10);
  // A caption is made readable on the way in: underscores become blanks and the first letter a
  // capital.
  EXPECT_EQ(cliente.Alias, "Clientes ativos");
  EXPECT_EQ(cliente.Implements, (TStringList{"fact", "Pessoa"}));
  EXPECT_EQ(cliente.DefinitionFile, "catalogo.mdc/cliente.mdc");

  // Tables: the right edge from "designrect.right" only; every table of the
  // file records it as its file base, and attributes without a table get one.
  ASSERT_EQ(cliente.Tables->Count(), 3);
  EXPECT_EQ(cliente.Tables->Item(0).DesignRect[2], 200);
  EXPECT_EQ(cliente.Tables->Item(1).DesignRect[2], 300);
  EXPECT_EQ(cliente.Tables->Item(1).PhysicalName, "MAT_ender");
  EXPECT_EQ(cliente.Tables->Item(0).ContractName, "catalogo.mdc/cliente");
  TTablesSchema& own = cliente.Tables->Item(2);
  // The third table is not in the file. It is added for the class itself, named after its path
  // with the separators turned into underscores, and keyed by object key, "%" and table name.
  EXPECT_EQ(own.TableName, "catalogo_mdc_cliente");
  EXPECT_EQ(own.Key, "vendas$cliente%catalogo_mdc_cliente");
  EXPECT_EQ(cliente.TableRelations->Count(), 1);

  ASSERT_EQ(cliente.Outriggers->Count(), 1);
  TOutrigger& cidade = cliente.Outriggers->Item(0);
  EXPECT_EQ(cidade.FullName, "cidade");
  EXPECT_EQ(cidade.FileBase, "cidade");
  // A nested class gives only the name of its target, so the outrigger's own name stays empty and
  // it has no relations until something else supplies them.
  EXPECT_EQ(cidade.Name, "");
  EXPECT_EQ(cidade.DeclaringFile, "catalogo.mdc/cliente");
  EXPECT_EQ(cidade.Relations->Count(), 0);

  // The file says just "ativo"; the column is qualified with the object's key, so the condition
  // stays clear beside those of other objects.
  EXPECT_EQ(ConditionListText(*cliente.QualifiedConditions), "(vendas$cliente.ativo = 1)");

  // The default level: main, with the roles its attributes name.
  ASSERT_EQ(cliente.Levels->Count(), 1);
  TMDOLevel& level = cliente.Levels->Item(0);
  EXPECT_EQ(cliente.MainLevel, &level);
  // OID, ODA and OKA in the file fill the key, display and code roles, in that order.
  EXPECT_EQ(level.KeyAttribute, "codigo");
  EXPECT_EQ(level.DisplayAttribute, "nome");
  EXPECT_EQ(level.CodeAttribute, "sigla");
  EXPECT_TRUE(level.HasCaptions);
  EXPECT_TRUE(level.CaptionFlag);

  TMDOAttributeList& a = *cliente.Attributes;
  // The file declares no datatype for this key attribute, yet the type is already set when the
  // class has been read.
  EXPECT_EQ(a.AttributeByName("codigo").DataType, 3);
  EXPECT_EQ(a.AttributeByName("codigo").FieldName, "cod");
  EXPECT_EQ(a.AttributeByName("codigo").TableName, "vendas$cliente%catalogo_mdc_cliente");
  // A table named in the file is stored by its full key, in the same form as the default table of
  // "codigo" above.
  EXPECT_EQ(a.AttributeByName("sigla").TableName, "vendas$cliente%cli");
  EXPECT_EQ(a.AttributeByName("nome").Caption, "Nome");  // a display attribute without caption
  // Display and code attributes are marked degenerate, an ordinary one such as "valor" is not.
  EXPECT_TRUE(a.AttributeByName("nome").Degenerate);
  EXPECT_TRUE(a.AttributeByName("sigla").Degenerate);
  EXPECT_FALSE(a.AttributeByName("valor").Degenerate);

  // An additive attribute adds a measure owned by "measures." + the full name.
  const TMDOMeasure* measure = u.Measures->FindMeasure("measures.vendas.valor");
  ASSERT_NE(measure, nullptr);
  EXPECT_EQ(measure->Name, "valor");
  // The generated expression uses "vendas", the first part of the object's key, and not the class
  // name.
  EXPECT_EQ(measure->Expression, "sum(vendas.valor)");
  EXPECT_EQ(measure->Caption, "Valor");
  EXPECT_EQ(u.Measures->Find("valor"), nullptr);  // the bare name is not registered

  EXPECT_EQ(produto.MDOType, mtDim);
  EXPECT_NE(produto.Attributes->Find("id"), nullptr);
  EXPECT_EQ(produto.Outriggers->Count(), 0);

  // Saving a class writes nothing.
  TMemoryStream saved;
  cliente.SaveToStream(saved);
  EXPECT_EQ(saved.GetSize(), 0);
}

TEST_F(ClassFileTest, InheritanceJoinsTheKeyAndContractsGetTheirTable) {
  TStoredUniverse u;
  u.Storage->Files = {
      {"pessoa.mdc", R"(<root><class><tables><table name="pessoas"/></tables>
          <attribute name="id" OID="true" tablename="pessoas" fieldname="pid"/><attribute name="nome"/></class></root>)"},
      {"cliente.mdc", R"(<root><class inheritedfrom="x$pessoa"><implements name="contract"/>
          <attribute name="codigo" OID="true" fieldname="cid"/><attribute name="nome" caption="razao"/></class></root>)"}};
  TMDO& o = u.NewObject("cliente.mdc", "", "");
  o.GetAttributes();
  // The parent is kept as written, with its prefix, although the file that answers for it is plain
  // pessoa.mdc.
  EXPECT_EQ(o.ParentName, "x$pessoa");
  EXPECT_EQ(o.MDOType, mtDim);
  EXPECT_TRUE(o.IsContract);
  // The inherited id, the class's own codigo, and nome, which both classes declare but which
  // counts once. The class's own caption wins, as the next check shows.
  EXPECT_EQ(o.Attributes->Count(), 3);
  EXPECT_EQ(o.Attributes->AttributeByName("nome").Caption, "Razao");
  // The inherited key joins the class's own key column.
  ASSERT_EQ(o.TableRelations->Count(), 1);
  const TRelation& join = o.TableRelations->TableRelationAt(0);
  EXPECT_EQ(join.Cardinality, "1-1");
  EXPECT_EQ(join.Left->Field, "pid");
  // The parent's table is keyed under the inheriting object, so both sides of the join belong to
  // cliente.
  EXPECT_EQ(join.Left->Table, "cliente$cliente%pessoas");
  EXPECT_EQ(join.Right->Field, "cid");
  EXPECT_EQ(join.Right->Table, "cliente$cliente%cliente");
  // The contract table comes after the attributes, with one field per attribute.
  TTablesSchema& contract = o.Tables->Item(o.Tables->Count() - 1);
  EXPECT_EQ(contract.TableName, "#replace(CONTRACT_cliente_mdc)");
  EXPECT_EQ(contract.ContractName, "cliente");
  EXPECT_EQ(contract.FieldCount(), 3);
}

TEST_F(ClassFileTest, ANestedClassThatIsNotThereLeavesTheContainer) {
  // A nested class that is not there: the outer element is the class.
  TStoredUniverse u;
  u.Storage->Files["lista.mdc"] = R"(<root><class><attribute name="x"/><class name="outro"/></class></root>)";
  TMDO& o = u.NewObject("lista.mdc/nada.mdc", "nada", "");
  // Finding "x" proves that the outer class was read in place of the missing "nada"; its nested
  // "outro" is then an ordinary outrigger.
  EXPECT_NE(o.GetAttributes().Find("x"), nullptr);
  EXPECT_EQ(o.Outriggers->Count(), 1);
}

TEST_F(ClassFileTest, AClassOutriggerNamingNoObjectFailsToMaterialize) {
  TStoredUniverse u;
  u.Storage->Files["pedido.mdc"] = R"(<root><class><class name="inexistente"/><attribute name="id" OID="true"/></class></root>)";
  TMDO& pedido = u.NewObject("pedido.mdc", "", "");
  TOutrigger& outrigger = pedido.GetOutriggers().Item(0);
  // Counted before the attempt, to show that a failure leaves no half-made object in the universe.
  const int objects = u.Objects->Count();
  // The double blank in the expected message comes from the outrigger's empty name.
  EXPECT_EQ(ErrorOf([&] { pedido.MaterializeOutrigger(outrigger); }),
            "Erro materializando outrigger  de pedido:MDO inexistente not found");
  EXPECT_EQ(u.Objects->Count(), objects);
  EXPECT_FALSE(outrigger.MaterializedFlag);
}

TEST_F(ClassFileTest, DamagedClassFilesFailCleanly) {
  // The fixed seed repeats the same 300 damaged files on every run, so a failure can be
  // reproduced.
  std::mt19937 random(5);
  int read = 0;
  for (int i = 0; i < 300; ++i) {
    CacheClearForTests();
    TStoredUniverse u;
    // Both cache and universe are new in each round; otherwise a class read successfully earlier
    // could hide the damaged bytes.
    u.Storage->Files["catalogo.mdc"] = test::MutateBytes(kCatalogo, random);
    try {
      u.NewObject("catalogo.mdc/cliente.mdc", "cliente", "").GetAttributes();
      ++read;
    } catch (const Exception&) {
    }
  }
  // At least one damaged file must still load, or the loop would have tested nothing beyond early
  // refusals.
  EXPECT_GT(read, 0);
}

// The perspective mixes a reference to an existing measure, a measure defined on the spot in an
// upper-case element, and a kpi, so that each kind of item is covered.
const char* kNamespace = R"xml(<root>
  <namespace>
    <transforms><t name="mensal" description="Mensal"/></transforms>
    <classes>
      <class name="sales$customer" designrectleft="3"/>
      <class name="produto"/>
    </classes>
    <measures>
      <measure name="valor_total" expression="sum(sales.valor)"/>
    </measures>
    <perspectives>
      <perspective name="comercial">
        <dimension name="sales.customer"/>
        <measure name="valor_total"/>
        <MEASURE name="media" expression="avg(sales.valor)"/>
        <kpi name="k" expression="1"/>
      </perspective>
    </perspectives>
  </namespace>
</root>)xml";

TEST_F(ClassFileTest, NamespaceFilesListClasses) {
  TStoredUniverse u;
  // The part after "!" marks an extension of vendas. It is loaded along with the main file, though
  // the test asks only for the latter.
  u.Storage->Files = {{"vendas.MDN", kNamespace},
                      {"vendas!extra.mdn", R"(<root><namespace><classes><class name="produto"/><class name="loja"/></classes>
                          <perspectives><perspective name="outra" caption="outra_visao"/></perspectives></namespace></root>)"}};
  u.LoadFromFile("vendas.MDN");
  EXPECT_EQ(u.CurrentFileName, "vendas!extra.mdn");  // not set back
  ASSERT_EQ(u.Objects->Count(), 3);  // the extension's "produto" is skipped
  TMDO& customer = u.Objects->GetItem(0);
  // A key already containing "$" is kept, and the file name comes from the part behind it. The
  // class "loja" has no such part and gets its own name twice, "loja$loja".
  EXPECT_EQ(customer.Key, "sales$customer");
  EXPECT_EQ(customer.FileName, "customer.mdc");
  EXPECT_EQ(customer.DesignRect[0], 3);
  EXPECT_EQ(u.Objects->GetItem(2).Key, "loja$loja");
  // Counts just the two classes of the main file; "loja" came with the extension.
  EXPECT_EQ(u.OwnObjectCount, 2);
  EXPECT_EQ(u.Transforms->Item(0).Description, "Mensal");
  EXPECT_EQ(u.Measures->MeasureByName("valor_total").Caption, "Valor total");
  // A measure defined inside a perspective is registered under the perspective's name, and it
  // remains although that perspective is replaced below.
  EXPECT_EQ(u.Measures->MeasureByName("comercial.media").Expression, "avg(sales.valor)");
  // The extension's perspectives replace the file's.
  ASSERT_EQ(u.Perspectives->Count(), 1);
  EXPECT_EQ(u.Perspectives->Item(0).Caption, "Outra visao");

  TMemoryStream saved;
  u.SaveToStream(saved);
  EXPECT_EQ(saved.GetSize(), 0);
}

TEST_F(ClassFileTest, NamespacePerspectiveItemsStandUnderThePerspective) {
  TStoredUniverse u;
  // Stored under a name without extensions, so the perspective of this file is not replaced and
  // can be examined.
  u.Storage->Files["itens.mdn"] = kNamespace;
  u.LoadFromFile("itens.mdn");
  ASSERT_EQ(u.Perspectives->Count(), 1);
  const TMDPerspective& p = u.Perspectives->Item(0);
  // Without a caption the name is taken unchanged, whereas the written caption "outra_visao" was
  // made readable in the previous test.
  EXPECT_EQ(p.Caption, "comercial");
  EXPECT_EQ(p.Dimensions, (TStringList{"sales.customer"}));
  // The first entry has no expression and refers to a measure that exists; the second defines one
  // and is listed under its registered name.
  EXPECT_EQ(p.Measures, (TStringList{"valor_total", "comercial.media"}));
  EXPECT_TRUE(p.KPIs.empty());

  CacheClearForTests();
  TStoredUniverse bad;
  bad.Storage->Files["ruim.mdn"] =
      R"(<root><namespace><perspectives><perspective name="p"><measure name="nada"/></perspective></perspectives></namespace></root>)";
  // Without an expression the item can only be a reference, so an unknown name stops the load.
  EXPECT_EQ(ErrorOf([&] { bad.LoadFromFile("ruim.mdn"); }), "Measure nada not found");
}

}  // namespace
}  // namespace kuv::MDModel
