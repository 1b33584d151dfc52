/*
 * Runs the document-model methods against a scripted data source, which records the scripts with
 * their parameters and rowsets and answers from rows the test prepares. A TCall holds one such
 * source and runs a method on it, with the record types the methods create already in place. The
 * tests then look at three things: the rows the method answered, the scripts and values it sent,
 * and the text of the error it threw. Scripts without a prepared answer yield no row, which is how
 * the failure cases are set up.
 */
#include "server/system/doc_model_methods.h"

#include <gtest/gtest.h>

#include "dimmod/md_sales_universe_test_util.h"
#include "platform/text/cp1252.h"
#include "server/system/doc_models_for_tests.h"

namespace kuv {
namespace {

using test::Nested;
using test::Rows;
using TDataSource = test::TScriptedDataSource;

// Builds a FIELDS parameter in which the rows start out named OLD_NAME, so a test can tell a name
// that was rewritten from one that was kept.
IntfPtr<IkuvWriteData> FieldRows(const std::vector<std::pair<std::string, bool>>& captionsAndLocks) {
  std::vector<std::vector<Variant>> rows;
  for (const auto& [caption, locked] : captionsAndLocks)
    rows.push_back({Variant("OLD_NAME"), Variant(caption), Variant("1"), Variant(locked)});
  return Rows({{"NAME", 'A'}, {"CAPTION", 'A'}, {"TYPE", 'A'}, {"LOCKED", 'B'}}, rows);
}

// The record types the methods create, with the fields they write.
void AddRecordTypes(TDataSource& source) {
  // The entries are functions that build an empty rowset, not ready rowsets, so rows added to one
  // do not turn up in the next one created. The columns have to cover what the methods set: a new
  // SetField in the production code needs its column here.
  source.record_types_ = {
      {"KUVSYSTEM.DOC_MODELS.FIELDS",
       [] { return Rows({{"NAME", 'A'}, {"CAPTION", 'A'}, {"TYPE", 'A'}, {"LOCKED", 'B'}}, {}); }},
      {"KUVSYSTEM.INTERNALTYPES.INTEGERARRAY", [] { return Rows({{"ITEM", 'N'}}, {}); }},
      {"KUVSYSTEM.MODULE.ACTION", [] { return Rows({{"BASE_ID", 'A'}}, {}); }},
      {"KUVSYSTEM.MODULE.VIEW", [] { return Rows({{"NAME", 'A'}, {"ACTIONS", 'R'}}, {}); }},
      {"KUVSYSTEM.MODULE.ATTRIBUTE",
       [] {
         // The types differ from the stored fields: SIZE and DECIMALS are numbers here, because
         // the method writes the integers derived from the type code, and FLAGS holds a nested
         // rowset.
         return Rows({{"NAME", 'A'}, {"CAPTION", 'A'}, {"TYPE", 'A'}, {"SIZE", 'N'}, {"DECIMALS", 'N'},
                      {"REQUIRED", 'A'}, {"TIP", 'A'}, {"GROUP_NAME", 'A'}, {"GROUP_STYLE", 'A'},
                      {"NESTED_NAME", 'A'}, {"LOOKUP", 'A'}, {"LOOKUP_KEY", 'A'}, {"LOOKUP_CODE", 'A'},
                      {"LOOKUP_DISPLAY", 'A'}, {"FLAGS", 'R'}},
                     {});
       }},
      {"KUVSYSTEM.MODULE.MODEL",
       [] {
         // ATTRIBUTES and VIEW are rowset columns, which lets the install test walk down from the
         // module to a single flag.
         return Rows({{"NAME", 'A'}, {"DESCRIPTION", 'A'}, {"BASE_CLASS", 'A'}, {"ROUTER", 'A'}, {"PERSPECTIVE", 'A'},
                      {"TRIGGER_TYPE", 'A'}, {"ATTRIBUTES", 'R'}, {"VIEW", 'R'}},
                     {});
       }},
      {"KUVSYSTEM.MODULE.MODULE",
       [] { return Rows({{"NAME", 'A'}, {"DESCRIPTION", 'A'}, {"LIBRARY_EXTENDED", 'A'}, {"MODELS", 'R'}}, {}); }},
  };
}

// Keeps the nested rowsets the method answers.
class TNestedOutput : public TTestOutput {
 public:
  // Stored as an ordinary value of the current row. The interface pointer inside the Variant holds
  // a reference, so the rowset outlives the method's local variable and can be read after the
  // call.
  void SetNestedRowset(const std::string& field, IkuvData* rows) override {
    SetValue(field, Variant(IntfPtr<IkuvData>(rows)));
  }
};

// The source belongs to the TCall, not to one Run, so the recorded scripts add up over several
// runs on the same object. Tests that count scripts rely on this.
struct TCall {
  IntfPtr<TDataSource> Source{new TDataSource};
  TCall() { AddRecordTypes(*Source); }

  // Runs one method as a member of the given group and returns what it answered. ADMIN is the
  // default because most of the methods refuse anyone else.
  TTestRows Run(TKuvMethodProc routine, TTestValues values, IntfPtr<IkuvWriteData> fields = {},
                const std::string& group = "ADMIN") {
    std::map<std::string, IntfPtr<IkuvData>> rowsets;
    // Without a fields argument the FIELDS parameter is left out altogether rather than sent
    // empty.
    if (fields) rowsets["FIELDS"] = IntfPtr<IkuvData>(fields);
    IntfPtr<test::TRowsetInput> in(new test::TRowsetInput(rowsets, std::move(values)));
    in->group_ = group;
    IntfPtr<TNestedOutput> out(new TNestedOutput);
    routine(in.get(), out.get(), Source.get());
    // Only the rows are moved out; the output object itself is released when the function returns.
    return std::move(static_cast<TTestRows&>(*out));
  }
};

std::string ErrorOfCall(const std::function<void()>& call) { return MDModel::ErrorOf(call); }

TEST(DocModelMethods, FieldTypeCodesMapToGeneratorDefinitions) {
  const std::tuple<int, const char*, int, int, const char*, int> cases[] = {
      {0, "A", 0, 0, "", 0},  {1, "A", 100, 0, "", 0}, {2, "D", 8, 0, "", 0},  {3, "M", 17, 4, "", 0},
      {6, "N", 8, 0, "", 0},  {7, "R", 0, 0, "KUVSYSTEM.INTERNALTYPES.INTEGERARRAY", 0},
      {8, "A", 30, 2, "", 0}, {9, "A", 10, 0, "", 1},  {10, "A", 50, 0, "", 2}, {11, "I", 0, 0, "", 0},
      {12, "", 0, 0, "", 0}};
  for (const auto& [code, letter, size, decimals, record, flag] : cases) {
    // Size 30 and decimals 2 are passed with each code, so the fixed sizes in the table show that
    // the arguments are ignored; code 8 is the one row that gives them back. Code 12 is unknown
    // and yields an empty letter.
    const TDocFieldType type = DocFieldType(code, 30, 2);
    EXPECT_EQ(type.Letter, letter) << code;
    EXPECT_EQ(type.Size, size) << code;
    EXPECT_EQ(type.Decimals, decimals) << code;
    EXPECT_EQ(type.RecordType, record) << code;
    EXPECT_EQ(type.FlagItem, flag) << code;
  }
}

TEST(DocModelMethods, MenuAndPerspectiveAreRequiredOnlyForStandaloneModels) {
  // The rows cover the three ways to need both values: trigger type 1, base class "0" and base
  // class "1". Blanks count as missing, and in the last row, where both are empty, the error names
  // the menu.
  const std::tuple<const char*, const char*, const char*, const char*, std::string> cases[] = {
      {"1", "lib.x.Incluir", "  ", "P", std::string("Preenchimento obrigatório \"Menu\""_w)},
      {"0", "0", "Vendas", " ", std::string("Preenchimento obrigatório \"Perspectiva\""_w)},
      {"0", "1", "", "", std::string("Preenchimento obrigatório \"Menu\""_w)},
  };
  for (const auto& [trigger, base, router, perspective, message] : cases) {
    TCall call;
    const TTestValues values{{"TRIGGER_TYPE", Variant(trigger)}, {"BASE_CLASS", Variant(base)},
                             {"ROUTER", Variant(router)}, {"PERSPECTIVE", Variant(perspective)}};
    // No STATUS is sent, so Update gets past its own refusal of published models and reaches the
    // same check as Create.
    for (TKuvMethodProc routine : {&DocModelsCreate, &DocModelsUpdate})
      EXPECT_EQ(ErrorOfCall([&] { call.Run(routine, values, FieldRows({})); }), message) << trigger << base;
    // The error has to come before the first script, so nothing may have been recorded by either
    // method.
    EXPECT_TRUE(call.Source->runs_.empty());
  }
  TCall call;
  // The opposite case: a base class other than "0" or "1" and trigger type 0. A menu and a
  // perspective are sent on purpose, to show that nulls replace them.
  call.Run(&DocModelsCreate,
           {{"TRIGGER_TYPE", Variant("0")}, {"BASE_CLASS", Variant("lib.x.Incluir")}, {"ROUTER", Variant("Vendas")},
            {"PERSPECTIVE", Variant("P")}, {"DESCRIPTION", Variant("Nota fiscal")}},
           FieldRows({}));
  ASSERT_EQ(call.Source->runs_.size(), 1u);
  EXPECT_TRUE(call.Source->runs_[0].Params.at("ROUTER").IsNull());
  EXPECT_TRUE(call.Source->runs_[0].Params.at("PERSPECTIVE").IsNull());
}

TEST(DocModelMethods, CreateNamesTheModelAndItsFieldsAfterTheirCaptions) {
  TCall call;
  // One caption has spaces and an accent, and the other row is marked as locked, which Create is
  // expected to disregard.
  IntfPtr<IkuvWriteData> fields = FieldRows({{std::string("Data de Emissão"_w), false}, {"Cliente", true}});
  call.Run(&DocModelsCreate,
           {{"TRIGGER_TYPE", Variant("1")}, {"ROUTER", Variant("Vendas")}, {"PERSPECTIVE", Variant("P")},
            {"DESCRIPTION", Variant("Nota fiscal")}},
           fields);
  ASSERT_EQ(call.Source->runs_.size(), 1u);
  EXPECT_EQ(call.Source->runs_[0].Params.at("NAME").ToString(), "NOTA_FISCAL");
  // The script is compared as a whole, line breaks and indentation included, so any change to its
  // layout in Create or FieldInsertLines has to be repeated here.
  EXPECT_EQ(
      call.Source->runs_[0].Script,
      "INSERT:MAIN INTO KUVSYS_DOC_MODELS (NAME,DESCRIPTION,BASE_CLASS,ROUTER,PERSPECTIVE,STATUS,TRIGGER_TYPE) VALUES "
      "(:NAME,:DESCRIPTION,:BASE_CLASS,:ROUTER,:PERSPECTIVE,:STATUS,:TRIGGER_TYPE) #RETURN(KUVSYS_DOC_MODEL);\r\n"
      "#EACH() FIELDS\r\n"
      "  INSERT INTO KUVSYS_DOC_MODEL_FIELDS (DOC_MODEL,NAME,CAPTION,TYPE,SIZE,DECIMALS,LOOKUP,LOOKUP_KEY,LOOKUP_CODE,"
      "LOOKUP_DISPLAY,REQUIRED,TIP,GROUP_NAME,GROUP_STYLE)\r\n"
      "  VALUES (:MAIN.KUVSYS_DOC_MODEL,:FIELDS.NAME,:FIELDS.CAPTION,:FIELDS.TYPE,:FIELDS.SIZE,:FIELDS.DECIMALS,"
      ":FIELDS.LOOKUP,:FIELDS.LOOKUP_KEY,:FIELDS.LOOKUP_CODE,:FIELDS.LOOKUP_DISPLAY,:FIELDS.REQUIRED,:FIELDS.TIP,"
      ":FIELDS.GROUP_NAME,:FIELDS.GROUP_STYLE)\r\n"
      "  #RETURN(KUVSYS_DOC_MODEL_FIELD);");
  IntfPtr<IkuvData> sent = call.Source->rowsets_.at("FIELDS");
  sent->First();
  // "Data de Emissão" shows the naming rule at work: upper case, underscores for spaces and no
  // accent.
  EXPECT_EQ(sent->FieldText("NAME"), "DATA_DE_EMISSAO");
  sent->Next();
  EXPECT_EQ(sent->FieldText("NAME"), "CLIENTE");  // Create names locked fields too
}

TEST(DocModelMethods, UpdateKeepsLockedNamesAndRefusesPublishedModels) {
  TCall call;
  const TTestValues base{{"TRIGGER_TYPE", Variant("1")}, {"ROUTER", Variant("Vendas")}, {"PERSPECTIVE", Variant("P")},
                         {"DESCRIPTION", Variant("Nota fiscal")}};
  // First the refusal by the status that the caller sends itself.
  TTestValues published = base;
  published.emplace_back("STATUS", Variant("2"));
  EXPECT_EQ(ErrorOfCall([&] { call.Run(&DocModelsUpdate, published, FieldRows({})); }),
            std::string("Documento publicado. Alterações não permitida!"_w));

  TTestValues editing = base;
  // Status 1 is neither published nor 0, so the update goes through but does not derive the
  // model's name from its description.
  editing.emplace_back("STATUS", Variant("1"));
  IntfPtr<IkuvWriteData> fields = FieldRows({{"Novo nome", true}, {"Outro campo", false}});
  call.Run(&DocModelsUpdate, editing, fields);
  // Both calls use the same source, so a count of one also proves that the refused call ran no
  // script.
  ASSERT_EQ(call.Source->runs_.size(), 1u);
  EXPECT_EQ(call.Source->runs_[0].Params.count("NAME"), 0u);  // the input's NAME stays
  // The stored model is checked in the transaction that rewrites it.
  const std::string& script = call.Source->runs_[0].Script;
  // Compares the first line only, which pins the check ahead of the DELETE; after it there would
  // be no stored status left to test.
  EXPECT_EQ(script.substr(0, script.find("\r\n")),
            std::string("#CHECK(\"SELECT COUNT(*) AS N FROM KUVSYS_DOC_MODELS WHERE KUVSYS_DOC_MODEL=:KUVSYS_DOC_MODEL "
                        "AND STATUS=2\", \"N>0\", \"Documento publicado. Alterações não permitida!\");"_w));
  EXPECT_NE(script.find("\r\nDELETE FROM KUVSYS_DOC_MODELS WHERE KUVSYS_DOC_MODEL=:KUVSYS_DOC_MODEL;\r\n"),
            std::string::npos);
  // The field rows must refer to the key the caller sent. The :MAIN reference that Create uses
  // belongs to a newly returned key.
  EXPECT_NE(call.Source->runs_[0].Script.find("  VALUES (:KUVSYS_DOC_MODEL,:FIELDS.NAME,"), std::string::npos);
  fields->First();
  // The locked row keeps OLD_NAME although its caption is "Novo nome"; the unlocked one takes its
  // name from "Outro campo".
  EXPECT_EQ(fields->FieldText("NAME"), "OLD_NAME");
  fields->Next();
  EXPECT_EQ(fields->FieldText("NAME"), "OUTRO_CAMPO");
}

TEST(DocModelMethods, ReadLocksTheFieldsTheGeneratedTableHas) {
  TCall call;
  IntfPtr<IkuvWriteData> stored = FieldRows({{"Nome", false}, {"Data", false}});
  // Only the first row is renamed, to NOME; the second keeps OLD_NAME, for which the table below
  // has no column.
  stored->First();
  stored->SetField("NAME", Variant("NOME"));
  stored->Post();
  // USR_NOTA comes first in the object list to show that a table whose name is merely the
  // beginning of the wanted one is passed over. The column "nome" is in lower case, so it locks
  // NOME only if case is ignored, and the column NOTA_FISCAL matches no field.
  call.Source->answers_ = {
      {"SELECT:MAIN",
       {{{"KUVSYS_DOC_MODEL", Variant(7)}, {"NAME", Variant("NOTA_FISCAL")}, {"STATUS", Variant(0)},
         {"FIELDS", Nested(stored)}}}},
      {"describe objects", {{{"NAME", Variant("USR_NOTA")}}, {{"NAME", Variant("USR_NOTA_FISCAL")}}}},
      {"describe table USR_NOTA_FISCAL", {{{"NAME", Variant("nome")}}, {{"NAME", Variant("NOTA_FISCAL")}}}}};
  TTestRows rows = call.Run(&DocModelsRead, {{"KUVSYS_DOC_MODEL", Variant(7)}});
  ASSERT_EQ(rows.rows_.size(), 1u);
  EXPECT_EQ(rows.At(0, "KUVSYS_DOC_MODEL").ToInt(), 7);
  // The status was prepared as a number but is answered as text.
  EXPECT_EQ(rows.At(0, "STATUS").ToString(), "0");
  IntfPtr<IkuvData> fields = rows.At(0, "FIELDS").Query<IkuvData>();
  ASSERT_TRUE(fields);
  std::string locks;
  for (fields->First(); !fields->Eof(); fields->Next())
    locks += fields->FieldText("NAME") + "=" + fields->FieldText("LOCKED") + ";";
  EXPECT_EQ(locks, "NOME=True;OLD_NAME=False;");
  // The last script shows which table was described, so it proves the choice between the two
  // similar names.
  EXPECT_EQ(call.Source->Scripts().back(), "describe table USR_NOTA_FISCAL");
}

TEST(DocModelMethods, LookupListHasMainLevelsWithAKey) {
  MDModel::TSalesUniverse universe;
  universe.Cliente->Alias = "Pessoas";
  // The level prefix "main" is to be replaced by the object's name, which gives Produto.Nome in
  // the last check.
  universe.Produto->MainLevel->DisplayAttribute = "main.Nome";
  // Without a key the main level of Venda drops out of the list, which leaves the two dimensions
  // expected below.
  universe.Venda->MainLevel->KeyAttribute.clear();
  const std::vector<TLookupDimension> dimensions = LookupDimensions(universe);
  ASSERT_EQ(dimensions.size(), 2u);
  EXPECT_EQ(dimensions[0].Caption, "Pessoas");
  EXPECT_EQ(dimensions[0].KeyAttr, "Cliente.Codigo");
  EXPECT_EQ(dimensions[0].DisplayAttr, "Cliente.Codigo");
  EXPECT_EQ(dimensions[1].Name, "Produto");
  EXPECT_EQ(dimensions[1].CodAttr, "Produto.Codigo");
  EXPECT_EQ(dimensions[1].DisplayAttr, "Produto.Nome");
}

// A stored model as Read answers it.
TTestValues StoredModel(const std::string& baseClass) {
  // The values follow the column order of the rowset below, so the two have to change together.
  // Size and decimals are empty, which the method reads as 0, and REQUIRED is "1".
  const auto field = [](const char* name, const std::string& caption, const char* type) {
    return std::vector<Variant>{Variant(name), Variant(caption), Variant(type), Variant(""), Variant(""),
                                Variant("1"), Variant(""), Variant(""), Variant("0"), Variant(""),
                                Variant(""), Variant(""), Variant("")};
  };
  // The two fields cover different outcomes: type 9 brings a flag, type 7 a nested record type.
  // The first caption has mixed case and a double space for the normalisation to tidy up.
  IntfPtr<IkuvWriteData> fields =
      Rows({{"NAME", 'A'}, {"CAPTION", 'A'}, {"TYPE", 'A'}, {"SIZE", 'A'}, {"DECIMALS", 'A'}, {"REQUIRED", 'A'},
            {"TIP", 'A'}, {"GROUP_NAME", 'A'}, {"GROUP_STYLE", 'A'}, {"LOOKUP", 'A'}, {"LOOKUP_KEY", 'A'},
            {"LOOKUP_CODE", 'A'}, {"LOOKUP_DISPLAY", 'A'}},
           {field("NUMERO", std::string("NÚMERO DA  nota"_w), "9"), field("ITENS", "itens", "7")});
  return {{"NAME", Variant("NOTA")}, {"DESCRIPTION", Variant("Nota")}, {"BASE_CLASS", Variant(baseClass)},
          {"TRIGGER_TYPE", Variant("0")}, {"MODULE_INSTALLED", Variant("QUILLOMAR!NOTA")}, {"FIELDS", Nested(fields)}};
}

TEST(DocModelMethods, InstallModuleChainsTheGenerationAndPublishes) {
  TCall call;
  // Each prepared answer holds just the value the following step has to receive, so a broken link
  // in the chain shows up as a wrong parameter below.
  call.Source->answers_ = {{"#CALL KUVSYSTEM.DOC_MODELS.Read", {StoredModel("lib.chamado.Incluir")}},
                           {"#CALL KUVSYSTEM.MODULE.EVOLVE.Run", {{{"FILE_MPROJ", Variant("/p/x.mproj")}}}},
                           {"#CALL KUVSYSTEM.MODULE.Compiler", {{{"FILE_MINST", Variant("/m/x.minst")}}}},
                           {"#CALL KUVSYSTEM.MODULE.Install",
                            {{{"INSTALLED", Variant(true)}, {"MODULE_INSTALLED", Variant("QUILLOMAR!NOTA")}}}}};
  call.Run(&DocModelsInstallModule, {{"DOC_MODEL", Variant(7)}});
  const std::vector<TDataSource::TRun>& runs = call.Source->runs_;
  // The five scripts are, in order, Read, the generator, the compiler, the installer and the
  // UPDATE that publishes the model. The indexes below depend on that order.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[2].Params.at("FILE_MPROJ").ToString(), "/p/x.mproj");
  EXPECT_EQ(runs[3].Params.at("FILE_MINST").ToString(), "/m/x.minst");
  EXPECT_EQ(runs[4].Script,
            "UPDATE KUVSYS_DOC_MODELS SET STATUS=2,PUBLICATION_DATE=#NOW(), PUBLICATION_USER=#USER(), "
            "MODULE_INSTALLED = :MODULE_INSTALLED WHERE KUVSYS_DOC_MODEL=:KUVSYS_DOC_MODEL");
  EXPECT_EQ(runs[4].Params.at("MODULE_INSTALLED").ToString(), "QUILLOMAR!NOTA");
  // The key is still a number because InstallModule passes the DOC_MODEL value on as it came.
  EXPECT_EQ(runs[4].Params.at("KUVSYS_DOC_MODEL").ToInt(), 7);

  // The module handed to the generator.
  IntfPtr<IkuvData> modules = call.Source->rowsets_.at("MODULES");
  modules->First();
  EXPECT_EQ(modules->FieldText("LIBRARY_EXTENDED"), "QUILLOMAR");
  IntfPtr<IkuvData> models = modules->NestedRowset("MODELS");
  models->First();
  EXPECT_EQ(models->FieldText("NAME"), "NOTA");
  IntfPtr<IkuvData> view = models->NestedRowset("VIEW");
  view->First();
  // The view is there because the stored base class is "lib.chamado.Incluir", which counts as a
  // module base class.
  EXPECT_EQ(view->FieldText("NAME"), "vRQ.TVRQChamado");
  IntfPtr<IkuvData> actions = view->NestedRowset("ACTIONS");
  actions->First();
  EXPECT_EQ(actions->FieldText("BASE_ID"), "CASO_5");
  IntfPtr<IkuvData> attributes = models->NestedRowset("ATTRIBUTES");
  attributes->First();
  // From "NÚMERO DA  nota": the double space is reduced to one, the words are capitalised and "da"
  // stays in lower case.
  EXPECT_EQ(attributes->FieldText("CAPTION"), std::string("Número da Nota"_w));
  EXPECT_EQ(attributes->FieldText("TYPE"), "A");
  // The stored size is empty; 10 is the fixed size that belongs to type code 9.
  EXPECT_EQ(attributes->FieldText("SIZE"), "10");
  IntfPtr<IkuvData> flags = attributes->NestedRowset("FLAGS");
  flags->First();
  // Type code 9 carries flag item 1, which arrives as the single row of FLAGS.
  EXPECT_EQ(flags->FieldText("ITEM"), "1");
  attributes->Next();
  EXPECT_EQ(attributes->FieldText("TYPE"), "R");
  // For type code 7 the record type of the nested rows travels in NESTED_NAME.
  EXPECT_EQ(attributes->FieldText("NESTED_NAME"), "KUVSYSTEM.INTERNALTYPES.INTEGERARRAY");
}

TEST(DocModelMethods, InstallModuleFailuresSayWhichStepAnsweredNothing) {
  // These two calls come from a group other than ADMIN, and the message must name the method that
  // was refused.
  EXPECT_EQ(ErrorOfCall([] { TCall().Run(&DocModelsInstallModule, {{"DOC_MODEL", Variant(7)}}, {}, "USUARIOS"); }),
            "Acesso negado: DOC_MODELS.InstallModule exige o grupo ADMIN");
  EXPECT_EQ(ErrorOfCall([] { TCall().Run(&DocModelsUninstallModule, {{"DOC_MODEL", Variant(7)}}, {}, "USUARIOS"); }),
            "Acesso negado: DOC_MODELS.UninstallModule exige o grupo ADMIN");
  // Here the group is allowed, but no answer is prepared, so reading the model finds no row.
  EXPECT_EQ(ErrorOfCall([] { TCall().Run(&DocModelsInstallModule, {{"DOC_MODEL", Variant(7)}}); }),
            std::string("Modelo Documento não encontrado"_w));
  TCall call;
  // The compiler has no prepared answer. The chain therefore breaks at the third script, and the
  // error must name that step and not the installer after it.
  call.Source->answers_ = {{"#CALL KUVSYSTEM.DOC_MODELS.Read", {StoredModel("0")}},
                           {"#CALL KUVSYSTEM.MODULE.EVOLVE.Run", {{{"FILE_MPROJ", Variant("/p/x.mproj")}}}}};
  EXPECT_EQ(ErrorOfCall([&] { call.Run(&DocModelsInstallModule, {{"DOC_MODEL", Variant(7)}}); }),
            std::string("Não foi possível instalar o módulo: MODULE.Compiler não retornou resultado"_w));
  EXPECT_EQ(call.Source->runs_.size(), 3u);  // no UPDATE
}

TEST(DocModelMethods, UninstallModuleSetsTheModelBackToEditing) {
  // Runs the same call with both answers the uninstaller can give; only a true one may change the
  // stored model.
  for (bool uninstalled : {true, false}) {
    TCall call;
    call.Source->answers_ = {{"#CALL KUVSYSTEM.DOC_MODELS.Read", {StoredModel("0")}},
                             {"#CALL KUVSYSTEM.MODULE.UNINSTALL", {{{"UNINSTALLED", Variant(uninstalled)}}}}};
    call.Run(&DocModelsUninstallModule, {{"DOC_MODEL", Variant(7)}});
    const std::vector<TDataSource::TRun>& runs = call.Source->runs_;
    // Read and UNINSTALL run in both cases, and the UPDATE is the third script when the module was
    // removed.
    ASSERT_EQ(runs.size(), uninstalled ? 3u : 2u);
    // The caller sent only the model's key, so this identifier can only have come from the stored
    // model.
    EXPECT_EQ(runs[1].Params.at("MODULE_INSTALLED").ToString(), "QUILLOMAR!NOTA");
    if (uninstalled) {
      EXPECT_EQ(runs[2].Script,
                "UPDATE KUVSYS_DOC_MODELS SET MODULE_INSTALLED = NULL, PUBLICATION_DATE = NULL, PUBLICATION_USER = "
                "NULL, STATUS = 0 WHERE KUVSYS_DOC_MODEL = :KUVSYS_DOC_MODEL");
      // Compared as text because UninstallModule, unlike InstallModule, takes DOC_MODEL through
      // ParamText.
      EXPECT_EQ(runs[2].Params.at("KUVSYS_DOC_MODEL").ToString(), "7");
    }
  }
}

}  // namespace
}  // namespace kuv
