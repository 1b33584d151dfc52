/*
 * Generates metadata files from small document models and checks them in two ways. The first
 * fixture looks for fragments of the saved XML, with a sales universe extended by one base object
 * and one perspective standing in as the main universe. The second derives from it, stores the
 * generated files under their own names and loads them through the universe model, so it also
 * proves that the files refer to each other correctly.
 */
#include "server/system/generated_md_metadata.h"

#include <gtest/gtest.h>

#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_sales_universe_test_util.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_universe_test_util.h"
#include "dimmod/md_viewpoints.h"
#include "server/system/doc_models_for_tests.h"

namespace kuv {
namespace {

using test::TAttr;
using test::TModel;

class GeneratedMetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named with a final S on purpose: the base class test asks for CADASTRO, which is found only
    // by the second attempt. Its table CADCLI is the one expected in the inherited object.
    main_.AddTableObject("CADASTROS", MDModel::mtDim, "CADCLI", {{"Codigo", "CODIGO", 3, 0}}, "Codigo");
    // Name and caption differ in case, so a test can tell which of the two ends up in the
    // generated perspective.
    MDModel::TMDPerspective& known = main_.Perspectives->AddPerspective();
    known.Name = "comercial";
    known.Caption = "Comercial";
  }

  // Returns the files in the order they were built, the objects by model row and the universe, if
  // there is one, last.
  std::vector<TGeneratedMetadataFile> Generate(const std::vector<TModel>& models) {
    IntfPtr<IkuvWriteData> rows = test::Models(models);
    return GenerateMetadata(*rows, [this]() -> MDModel::TMDUniverse& { return main_; });
  }

  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  MDModel::TSalesUniverse main_;
};

TEST_F(GeneratedMetadataTest, ListLookupsTranslateTheirPairs) {
  // The semicolon at the end of the list adds no empty pair.
  EXPECT_EQ(TranslatedListField("SITUACAO", "list:'A','Aberto';'F','Fechado';"),
            "CAST(#TRANSLATE($.SITUACAO, 'A':'Aberto','F':'Fechado') AS VARCHAR(100))");
  // The prefix may be in upper case, and the entry '2', which has no caption, is dropped from the
  // translation.
  EXPECT_EQ(TranslatedListField("S", "LIST:'1','Um';'2'"), "CAST(#TRANSLATE($.S, '1':'Um') AS VARCHAR(100))");
}

TEST_F(GeneratedMetadataTest, ObjectWithLevelsTablesAndUniverseRelations) {
  // Each attribute takes a different path through the builder: flags 1 and 2 name the code and
  // display attributes, the dates relate to the object data, FOTO gets a hint, SITUACAO a
  // translation and ITENS a level of its own. ENTREGA has "S" where EMISSAO has "1"; only a number
  // other than zero counts as required, so its relation below carries no cardinality.
  TModel model{"PEDIDO", "Pedido de venda",
               {{.Name = "ID", .Type = "+", .Size = "8"},
                {.Name = "CODIGO", .Type = "A", .Size = "10", .Flags = {1}},
                {.Name = "NOME", .Type = "A", .Size = "50", .Flags = {2}, .Caption = "Nome do pedido"},
                {.Name = "EMISSAO", .Type = "D", .Required = "1"},
                {.Name = "ENTREGA", .Type = "D", .Required = "S"},
                {.Name = "CLIENTE", .Type = "N", .Lookup = "cliente", .LookupKey = "cliente.codigo", .Required = "1"},
                {.Name = "SITUACAO", .Type = "A", .Size = "1", .Lookup = "list:'A','Aberto';'F','Fechado'"},
                {.Name = "FOTO", .Type = "I"},
                {.Name = "ITENS", .Type = "R", .Lookup = "produto", .LookupKey = "produto.codigo", .Required = "1"},
                {.Name = "NOTAS", .Type = "R"}}};
  model.Perspective = "Vendas Diretas";
  const std::vector<TGeneratedMetadataFile> files = Generate({model});
  // One object and one universe, which is due here both for the perspective and for the relations.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].Name, "PEDIDO.mdo");
  const std::string& mdo = files[0].Content;
  // Fragments are matched instead of the whole text, so attributes added elsewhere in the XML do
  // not break the test. The ones listed whole do fix the order of their XML attributes.
  for (const char* part : {
           "<fact size=\"2147483647\" transforms=\"\" caption=\"Pedido de venda\">",
           "<table name=\"USR_PEDIDO\"/>",
           "<table name=\"USR_PEDIDO_ITENS\"/>",
           "<relation cardinality=\"N-1\">",
           "left=\"USR_PEDIDO_ITENS.ID\"",
           "right=\"USR_PEDIDO.ID\"",
           "<level name=\"PEDIDO\" caption=\"Pedido de venda\" main=\"1\" tablename=\"USR_PEDIDO\" "
           "keyattribute=\"ID\" codeattribute=\"CODIGO\" displayattribute=\"NOME\">",
           "<attribute name=\"NOME\" datatype=\"String\" datasize=\"50\" degenerate=\"1\" caption=\"Nome do pedido\"/>",
           "fieldname=\"CAST(#TRANSLATE($.SITUACAO, 'A':'Aberto','F':'Fechado') AS VARCHAR(100))\"",
           "datahint=\"image\"",
           "<level name=\"ITENS\" tablename=\"USR_PEDIDO_ITENS\" keyattribute=\"ITENS\" displayattribute=\"ITENS\">",
       })
    EXPECT_TRUE(Has(mdo, part)) << part << "\n" << mdo;
  // NOTAS is a list without a lookup, so neither a level nor a table may appear for it.
  EXPECT_FALSE(Has(mdo, "NOTAS")) << mdo;

  EXPECT_EQ(files[1].Name, "quillomar!PEDIDO.mdu");
  const std::string& mdu = files[1].Content;
  // Each relation starts at the model's own attribute, and the object it points to need not be
  // part of the generated files. The perspective is unknown to the main universe, so its name
  // comes from the caption.
  for (const char* part : {
           "<relation left=\"PEDIDO$PEDIDO.EMISSAO\" right=\"data$data.data\" forced=\"none\" cardinality=\"1-1\"/>",
           "<relation left=\"PEDIDO$PEDIDO.ENTREGA\" right=\"data$data.data\" forced=\"none\"/>",
           "<relation left=\"PEDIDO$PEDIDO.CLIENTE\" right=\"cliente$cliente.codigo\" forced=\"none\" "
           "cardinality=\"1-1\"/>",
           "<relation left=\"PEDIDO$PEDIDO.ITENS\" right=\"produto$produto.codigo\" forced=\"none\" "
           "cardinality=\"1-1\"/>",
           "<perspective name=\"VENDASDIRETAS\" caption=\"Vendas Diretas\">",
           "<dimension name=\"PEDIDO\"/>",
       })
    EXPECT_TRUE(Has(mdu, part)) << part << "\n" << mdu;
}

TEST_F(GeneratedMetadataTest, BaseClassNamesAnObjectOfTheMainUniverse) {
  // No attribute is a key, so the model's name ATEND serves as the join column on both sides,
  // although the model lists only CODIGO.
  TModel model{"ATEND", "ATEND", {{.Name = "CODIGO", .Type = "N"}}};
  model.BaseClass = "quillomar.crm.CADASTRO";
  model.Perspective = "comercial";
  const std::vector<TGeneratedMetadataFile> files = Generate({model});
  ASSERT_EQ(files.size(), 2u);
  const std::string& mdo = files[0].Content;
  // Without its base the object would be a fact, since the base class is not "0"; the dimension
  // type and the parent both come from CADASTROS. No caption appears because the description
  // equals the name.
  EXPECT_TRUE(Has(mdo, "<dimension inheritedfrom=\"CADASTROS\" size=\"2147483647\" transforms=\"\"")) << mdo;
  EXPECT_TRUE(Has(mdo, "<table name=\"CADCLI\"/>")) << mdo;
  EXPECT_TRUE(Has(mdo, "<relation cardinality=\"1-1\" forced=\"always\">")) << mdo;
  EXPECT_TRUE(Has(mdo, "left=\"CADCLI.ATEND\"")) << mdo;
  EXPECT_TRUE(Has(mdo, "right=\"USR_ATEND.ATEND\"")) << mdo;
  // The name is taken from the known perspective, while the caption stays as the model wrote it,
  // in lower case.
  EXPECT_TRUE(Has(files[1].Content, "<perspective name=\"comercial\" caption=\"comercial\">")) << files[1].Content;
}

TEST_F(GeneratedMetadataTest, UniverseIsWrittenOnlyWithAPerspectiveOrRelations) {
  // Neither model has a perspective, a date or a lookup, so the two files counted below are the
  // two objects and no universe is written.
  TModel plain{"NOTA", "Nota", {{.Name = "NUMERO", .Type = "N"}}};
  TModel other{"BASE0", "Base", {}};
  other.BaseClass = "0";
  std::vector<TGeneratedMetadataFile> files = Generate({plain, other});
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(Has(files[0].Content, "<fact ")) << files[0].Content;
  EXPECT_TRUE(Has(files[1].Content, "<dimension ")) << files[1].Content;
  // BASE0 has no attributes and still gives an object file, with nothing in its attribute section.
  EXPECT_FALSE(Has(files[1].Content, "<attributes>\n")) << files[1].Content;

  // A single date attribute is enough to bring in the universe file, as its relation to data has
  // no other place to be kept.
  TModel dated{"NOTA", "Nota", {{.Name = "DATA", .Type = "D"}}};
  files = Generate({dated});
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].Name, "quillomar!NOTA.mdu");
  EXPECT_TRUE(Has(files[1].Content, "left=\"NOTA$NOTA.DATA\"")) << files[1].Content;
  // An unknown type letter must stop the generation with this message and not produce an attribute
  // without a type.
  EXPECT_EQ(MDModel::ErrorOf([&] { Generate({{"X", "X", {{.Name = "Y", .Type = "Q"}}}}); }),
            "Incompatible format Q in format_to_db_info");
}

// Loads the generated files back through the model (the universe named by
// the first model, the objects as it names them).
class GeneratedMetadataLoadBackTest : public GeneratedMetadataTest {
 protected:
  // The models must not be empty and must produce a relation or a perspective, since otherwise
  // there is no universe file to load. The name is built from the first model just as the
  // generator builds it.
  MDModel::TMDUniverse& LoadBack(const std::vector<TModel>& models) {
    for (const TGeneratedMetadataFile& file : Generate(models)) loaded_.Storage->Files[file.Name] = file.Content;
    loaded_.LoadFromFile("quillomar!" + models[0].Name + ".mdu");
    return loaded_;
  }
  // One text per relation: left end, right end, cardinality and forced, parted by blanks. An empty
  // cardinality therefore leaves two blanks in a row, as in "data$data.data  0".
  static std::vector<std::string> UniverseRelations(MDModel::TMDUniverse& u) {
    std::vector<std::string> texts;
    for (int i = 0; i < u.Relations->Count(); ++i) {
      const MDModel::TMDORelation& r = u.Relations->Item(i);
      texts.push_back(r.LeftEnd().Name + " " + r.RightEnd().Name + " " + r.Cardinality + " " +
                      std::to_string(r.Forced));
    }
    return texts;
  }
  // Same form for the joins inside an object, with each end written as table, dot and field.
  static std::vector<std::string> TableRelations(MDModel::TMDO& object) {
    std::vector<std::string> texts;
    MDModel::TTableRelationsList& relations = object.GetTableRelations();
    for (int i = 0; i < relations.Count(); ++i) {
      const MDModel::TRelation& r = relations.TableRelationAt(i);
      texts.push_back(r.Left->Table + "." + r.Left->Field + " " + r.Right->Table + "." + r.Right->Field + " " +
                      r.Cardinality + " " + std::to_string(r.Forced));
    }
    return texts;
  }

  MDModel::TStoredUniverse loaded_;
};

TEST_F(GeneratedMetadataLoadBackTest, ObjectsAndRelationsReadBackAsWritten) {
  TModel model{"ENCOMENDA", "Encomenda",
               {{.Name = "ID", .Type = "+", .Size = "8"},
                {.Name = "NOME", .Type = "A", .Size = "50", .Flags = {2}},
                {.Name = "EMISSAO", .Type = "D", .Required = "1"},
                {.Name = "CLIENTE", .Type = "N", .Lookup = "cliente", .LookupKey = "cliente.codigo"},
                {.Name = "ITENS", .Type = "R", .Lookup = "produto", .LookupKey = "produto.codigo", .Required = "1"}}};
  model.Perspective = "comercial";
  // The second model has no perspective of its own. Its relation still lands in the universe named
  // after ENCOMENDA, and the object is found through it at the end of the test.
  TModel other{"RECIBO", "Recibo", {{.Name = "PAGO_EM", .Type = "D"}}};
  MDModel::TMDUniverse& u = LoadBack({model, other});
  // The order is that of the model rows and, within each, of the attributes. CLIENTE is not
  // required and so has no cardinality.
  EXPECT_EQ(UniverseRelations(u), (std::vector<std::string>{
                                      "ENCOMENDA$ENCOMENDA.EMISSAO data$data.data 1-1 0",
                                      "ENCOMENDA$ENCOMENDA.CLIENTE cliente$cliente.codigo  0",
                                      "ENCOMENDA$ENCOMENDA.ITENS produto$produto.codigo 1-1 0",
                                      "RECIBO$RECIBO.PAGO_EM data$data.data  0",
                                  }));
  // One perspective for the run, taken from the first model and matched to the name known in the
  // main universe.
  ASSERT_EQ(u.Perspectives->Count(), 1);
  EXPECT_EQ(u.Perspectives->Item(0).Name, "comercial");
  MDModel::TMDO* encomenda = u.FindObject("ENCOMENDA", true);
  ASSERT_NE(encomenda, nullptr);
  EXPECT_NE(encomenda->GetTables().FindTable("USR_ENCOMENDA"), nullptr);
  EXPECT_NE(encomenda->GetTables().FindTable("USR_ENCOMENDA_ITENS"), nullptr);
  // Once loaded, the join names its tables by their full key, object and table parted by "%", and
  // no longer by the bare table name found in the XML. The list is required, hence "N-1".
  EXPECT_EQ(TableRelations(*encomenda),
            (std::vector<std::string>{"ENCOMENDA$ENCOMENDA%USR_ENCOMENDA_ITENS.ID ENCOMENDA$ENCOMENDA%USR_ENCOMENDA.ID N-1 0"}));
  // The model's own level must come first, followed by the levels of its lists.
  ASSERT_GE(encomenda->GetLevels().Count(), 2);
  EXPECT_EQ(encomenda->GetLevels().GetItem(0).Name, "ENCOMENDA");
  EXPECT_EQ(encomenda->GetLevels().GetItem(1).Name, "ITENS");
  EXPECT_NE(u.FindObject("RECIBO", true), nullptr);
}

// Without a perspective the universe still carries the model's relations.
TEST_F(GeneratedMetadataLoadBackTest, AModelWithoutAPerspectiveKeepsItsRelations) {
  // The lookup key is the bare "codigo" here, and the relation read back is the same as for
  // "cliente.codigo".
  TModel model{"DESPESA", "Despesa",
               {{.Name = "DATA", .Type = "D"}, {.Name = "CLIENTE", .Type = "N", .Lookup = "cliente",
                                                .LookupKey = "codigo"}}};
  MDModel::TMDUniverse& u = LoadBack({model});
  EXPECT_EQ(UniverseRelations(u), (std::vector<std::string>{"DESPESA$DESPESA.DATA data$data.data  0",
                                                            "DESPESA$DESPESA.CLIENTE cliente$cliente.codigo  0"}));
  EXPECT_EQ(u.Perspectives->Count(), 0);
  EXPECT_NE(u.FindObject("DESPESA", true), nullptr);
}

}  // namespace
}  // namespace kuv
