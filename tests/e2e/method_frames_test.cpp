// Method frames over the sample transactions of the host in this process:
// the sales analysis form (quillomar.vendas.Analise) laid out at 1000 and
// 500 pixels and compact, the customer registration wizard
// (quillomar.clientes.Cadastro), screen customisations and behaviour scripts
// kept in the host's user-configuration store and read back by new frames,
// and the extension and editor modules of the program's apps folder. The
// frames measure text with the recording context (6 pixels a character, 13
// a line); pictures of them are compared with their references.
#include <gtest/gtest.h>

#include <functional>

#include "client/framecontrols/control_label.h"
#include "client/methodviews/client_registry.h"
#include "client/methodframe/extensions/editor_modules.h"
#include "client/methodframe/extensions/mfe_test_module.h"
#include "client/methodframe/frame_client.h"
#include "client/methodframe/frame_fixture_for_tests.h"
#include "client/methodframe/group_divider.h"
#include "client/methodviews/parameter_view.h"
#include "client/ui/pager.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "client/ui/reference_picture_for_tests.h"
#include "client/ui/wizard_header.h"
#include "platform/data/field.h"
#include "platform/text/cp1252.h"
#include "platform/values/stored_value.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/objects/main_thread.h"
#include "platform/controls/message_queue.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/kuv_call.h"
#include "server/system/method_view_customizer.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/in_process_host_for_tests.h"

namespace kuv {
namespace {

const bool kFramePicturesFontsPinned = test::PinTestFonts();

constexpr const char* kAnalise = "quillomar.vendas.Analise";
constexpr const char* kCadastro = "quillomar.clientes.Cadastro";

std::vector<std::string> g_boxes;
int32_t RecordFrameBox(const std::string& text, const std::string& caption, uint32_t) {
  g_boxes.push_back(caption + ": " + text);
  return IDOK;
}

class MethodFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string folder = test::PrepareHostFolder(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    ASSERT_TRUE(ForceDirectories(folder + "/schema"));
    WriteFileAtomic(folder + "/schema/kuvsys_userconf.sql",
                    ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/schema/kuvsys_userconf.sql"));
    // The apps folder as the server distributes it: the customers'
    // extension, the editor module and a file that is no module.
    ASSERT_TRUE(ForceDirectories(folder + "/apps"));
    for (const char* module : {MFE_TEST_MODULE, EDITOR_TEST_MODULE}) {
      const std::string path(module);
      WriteFileAtomic(folder + "/apps/" + path.substr(path.rfind('/') + 1), ReadFileBytes(path));
    }
    WriteFileAtomic(folder + "/apps/quebrado.mfe", "not a module");
    host_.Start(PROGRAMS_FOLDER, KUVSYSTEM_PATH);
    // The suite's customisations are written at the shared levels too, which only administrators may.
    test::LogClientInAs(test::kTestUsers[2]);
  }
  static void TearDownTestSuite() { host_.Stop(); }
  void SetUp() override {
    saved_box_ = MessageBoxRoutine().Exchange(&RecordFrameBox);
    g_boxes.clear();
  }
  void TearDown() override { MessageBoxRoutine().Exchange(saved_box_); }

  static std::string First(const std::string& select) {
    IntfPtr<IkuvData> rows = host_.Host->CallScript("QUILLOMAR", select)->ResultRows();
    rows->First();
    return ValueText(rows->ValueByIndex(0));
  }
  // A registry of this test's own context in the host's store, in the suite's ADMIN session.
  static IntfPtr<IRegistry> Registry(const std::string& context) {
    return IntfPtr<IRegistry>(new TkuvClientRegistry(host_.Address(), context));
  }
  // The customisation of one level of a transaction's parameters, changed
  // by edit and saved.
  static void SaveCustomization(const std::string& context, int32_t level, const std::string& transaction,
                                const std::function<void(TMethodViewCustomizer&)>& edit) {
    TMethodViewCustomizer customizer;
    customizer.SetRegistry(Registry(context));
    customizer.SetMethodName(transaction);
    customizer.SetMode(1);
    customizer.SetLevel(level);
    customizer.Load();
    edit(customizer);
    customizer.Save();
  }

  // Items of the parameters' customisation, as the system library's
  // customisation method takes them: useds, name, label, default, visible,
  // notnull, readonly, groupName, order, displayWidth, crossTabAttr,
  // lookupList, sourceExpression.
  static void SaveItemsOnTheServer(const std::string& context, int32_t level, const std::string& transaction,
                                   const std::vector<std::vector<Variant>>& items) {
    constexpr const char* kItemType = "kuvsystem.internaltypes.intfcustitem";
    TkuvRecordset rows("", true, 0, kItemType), noFields("", true, 0, kItemType);
    for (const std::vector<Variant>& item : items) rows.AppendValues(item);
    const std::vector<Variant> values{Variant(""),    Variant(""),
                                      Variant(context), Variant(transaction),
                                      Variant(level),   Variant(rows.GetAsString()),
                                      Variant(noFields.GetAsString())};
    KuvCall("kuvsystem.INTFCUST.Save", {}, values, host_.Address());
  }

  static inline test::TInProcessHost host_;
  TMessageBoxProc saved_box_ = nullptr;
};

// A frame over the parameters of a sample transaction, 1000 x 600 on a form.
struct TParamsFrame : test::TFrameOnViewForm<> {
  TParamsFrame(const std::string& server, const std::string& transaction, IntfPtr<IRegistry> registry = {}) {
    Frame.SetViewType(TViewType::vtParams);
    Frame.Registry = std::move(registry);
    View.Server = server;
    View.SetTransaction(transaction);
  }
  void Bind() { Frame.SetMethodView(&View); }
  int IndexOf(const std::string& name) const {
    for (int i = 0; i < Frame.FieldInfoCount(); ++i)
      if (Frame.FieldInfoAt(i).Name == name) return i;
    throw Exception("no entry " + name);
  }
  const TFieldInfo& Info(const std::string& name) const { return Frame.FieldInfoAt(IndexOf(name)); }
  TControl* Control(const std::string& name) const { return Frame.FieldControl(IndexOf(name)); }
  TField& Param(const std::string& name) { return Frame.ParamsView()->FieldByName(name); }
  std::vector<std::string> TabOrder(int page) const {
    std::vector<std::string> names;
    for (const auto& [name, control] : Frame.Page(page).TabOrder) names.push_back(name);
    return names;
  }
  // The call log of the module that made a handler of the frame.
  std::string ModuleCalls(size_t handler) {
    IntfPtr<IMFETestLog> log = Supports<IMFETestLog>(Frame.Handlers().Items().at(handler).get());
    return log ? Utf16ToCp1252(log->Calls()) : "<no log>";
  }
  void Paint(const std::string& reference) {
    TCairoDC dc(Frame.Width(), Frame.Height());
    Frame.PaintTo(dc, 0, 0);
    test::ExpectReferencePicture(dc, reference);
  }
};

TEST_F(MethodFrames, TheAnalysisFormLaysItsPagesGroupsAndFieldsOutByWidthAndCompactMode) {
  TParamsFrame t(host_.Address(), kAnalise);
  t.Bind();
  ASSERT_EQ(t.Frame.PageCount(), 2);
  ASSERT_TRUE(t.Frame.Pager().Visible());
  EXPECT_EQ(t.Frame.Pager().Selectors().Items(0)->Caption(), "Geral") << "the ungrouped first field";
  EXPECT_EQ(t.Frame.Pager().Selectors().Items(1)->Caption(), "Opções"_w);
  EXPECT_EQ(t.TabOrder(0), (std::vector<std::string>{"REFERENCIA", "DATA_INI", "DATA_FIM", "UF", "SITUACAO", "ATIVOS",
                                                       "VALOR_MIN"}));
  EXPECT_EQ(t.TabOrder(1), (std::vector<std::string>{"OBS"}));
  ASSERT_EQ(t.Frame.Dividers().size(), 2u);
  EXPECT_EQ(t.Frame.Dividers()[0]->Caption(), " Período"_w);
  EXPECT_EQ(t.Frame.Dividers()[1]->Caption(), " Filtros");
  EXPECT_TRUE(t.Frame.Dividers()[1]->Expandable()) << "FILTRAR is the group's toggle field";
  EXPECT_EQ(t.Control("FILTRAR"), nullptr);

  // Kind 4 over a fixed list is shown as a popup check list, as wide as
  // "Cancelada" and one more.
  const TFieldInfo& situation = t.Info("SITUACAO");
  EXPECT_EQ(situation.Kind, 6);
  EXPECT_EQ(situation.FixedList, 1);
  EXPECT_EQ(situation.LookupWidth, 10);
  ASSERT_NE(t.Control("SITUACAO"), nullptr);
  EXPECT_EQ(t.Control("SITUACAO")->Name(), "Analise_ctl_SITUACAO");

  // Usable 1000 - 17 - 5 - 10 = 968 in two columns, stops 484 and 978: the
  // 64-pixel reference snaps to 484 - 20 under its label; the second date
  // starts column 1.
  const int pagerHeight = t.Frame.Pager().Height();
  EXPECT_EQ(t.Control("REFERENCIA")->BoundsRect(), (TRect{10, 26, 464, 47}));
  EXPECT_EQ(t.Control("DATA_FIM")->Left(), 488);
  EXPECT_EQ(t.Control("DATA_INI")->Top(), t.Control("DATA_FIM")->Top());
  EXPECT_EQ(t.Frame.Page(0).Top(), pagerHeight);
  // Labels stand above their fields; dividers span from half the left
  // margin over the usable width, round(13 x 1.1) + 2 high.
  TControl* referenceLabel = t.Frame.FieldLabel(t.IndexOf("REFERENCIA"));
  ASSERT_NE(referenceLabel, nullptr);
  EXPECT_EQ(referenceLabel->Left(), 10);
  EXPECT_LE(referenceLabel->BoundsRect().Bottom, 26);
  const TRect period = t.Frame.Dividers()[0]->BoundsRect();
  EXPECT_EQ(period.Left, 5);
  EXPECT_EQ(period.Right, 5 + 5 + 968);
  EXPECT_EQ(period.Height(), 16);
  EXPECT_LT(period.Bottom, t.Control("DATA_INI")->Top());

  // At 500 pixels one column: the reference spans 10 to 478.
  t.Frame.SetBounds(0, 0, 500, 600);
  EXPECT_EQ(t.Control("REFERENCIA")->BoundsRect(), (TRect{10, 26, 478, 47}));
  EXPECT_GT(t.Control("DATA_FIM")->Top(), t.Control("DATA_INI")->Top());

  // Compact: no snapping, fields flow along narrow stops.
  t.Frame.SetBounds(0, 0, 1000, 600);
  t.Frame.SetCompact(true);
  EXPECT_EQ(t.Control("REFERENCIA")->BoundsRect(), (TRect{10, 26, 74, 47}));
  EXPECT_EQ(t.Control("DATA_INI")->Top(), t.Control("DATA_FIM")->Top());
  EXPECT_LT(t.Control("DATA_FIM")->Left(), 488);
  t.Paint("frame-vendas-analise-compact");
}

// The analysis form at 1000 pixels and the wizard's first step, as the gallery shows them.
TEST_F(MethodFrames, TheSampleFramesMatchTheirPictures) { test::ExpectSamplePictures(FrameSamples(host_.Address())); }

TEST_F(MethodFrames, TheAnalysisFormFollowsItsConditionsAndItsToggleGroup) {
  TParamsFrame t(host_.Address(), kAnalise);
  t.Bind();
  TControl* minimum = t.Control("VALOR_MIN");
  ASSERT_NE(minimum, nullptr);
  EXPECT_FALSE(minimum->Visible()) << "shown while ATIVOS";
  // Its hint mark stands 9 pixels left of its label, 8 x 8.
  for (const TPlacedField& placed : t.Frame.LaidOutPages()[0].Fields) {
    if (placed.Index != t.IndexOf("VALOR_MIN")) continue;
    ASSERT_TRUE(placed.HintMark && placed.Label);
    EXPECT_EQ(placed.HintMark->Left, placed.Label->Left - 9);
    EXPECT_EQ(placed.HintMark->Width(), 8);
    EXPECT_EQ(placed.HintMark->Height(), 8);
  }

  // Three changes in one tick give one relayout.
  const int layouts = t.Frame.LayoutCount();
  t.Param("UF").SetAsString("SP");
  t.Param("REFERENCIA").SetAsString("X");
  t.Param("ATIVOS").SetAsBoolean(true);
  EXPECT_FALSE(minimum->Visible()) << "not before the timer";
  t.Tick();
  EXPECT_EQ(t.Frame.LayoutCount(), layouts + 1);
  EXPECT_TRUE(minimum->Visible());

  // Closing the filters hides their controls and stores the state in FILTRAR.
  TGroupDivider* filters = t.Frame.Dividers()[1];
  filters->SetExpanded(false);
  EXPECT_FALSE(t.Control("UF")->Visible());
  EXPECT_FALSE(minimum->Visible());
  EXPECT_FALSE(t.Param("FILTRAR").AsBoolean());
  filters->SetExpanded(true);
  EXPECT_TRUE(t.Control("UF")->Visible());
}

TEST_F(MethodFrames, TheAnalysisFormsParametersListTheSalesOfThePeriod) {
  IntfPtr<IkuvData> range = host_.Host->CallScript("QUILLOMAR", "select min(DATA) from VENDA")->ResultRows();
  range->First();
  const double first = range->ValueByIndex(0).ToDate(), last = first + 30;
  TParamsFrame t(host_.Address(), kAnalise);
  t.Bind();
  t.Param("DATA_INI").SetAsDateTime(first);
  t.Param("DATA_FIM").SetAsDateTime(last);
  t.Frame.Post();
  t.View.Open();
  IntfPtr<IkuvData> count =
      host_.Host->CallScript("QUILLOMAR", "select count(*) from VENDA where DATA between :A and :B",
                        {{"A", Variant::FromDate(first)}, {"B", Variant::FromDate(last)}})
          ->ResultRows();
  count->First();
  EXPECT_GT(t.View.RecordCount(), 0);
  EXPECT_EQ(t.View.RecordCount(), count->ValueByIndex(0).ToInt());
}

TEST_F(MethodFrames, TheRegistrationWizardAsksForRequiredFieldsAndSkipsItsConditionalStep) {
  TParamsFrame t(host_.Address(), kCadastro);
  t.Frame.SetName("Cadastro");
  t.Bind();
  ASSERT_TRUE(t.Frame.HasWizard());
  ASSERT_TRUE(t.Frame.WizardHeader().Visible());
  ASSERT_EQ(t.Frame.WizardHeader().Steps().Count(), 3);
  EXPECT_EQ(t.Frame.Page(2).GroupCondition, "DETALHAR");

  try {
    t.Frame.WizardNext();
    FAIL() << "CLIENTE is required";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "É necessário o preenchimento do campo \"Código\""_w);
  }
  t.Param("CLIENTE").SetAsInteger(9001);
  EXPECT_THROW(t.Frame.WizardNext(), Exception) << "NOME too";
  EXPECT_EQ(t.Frame.WizardHeader().StepIndex(), 0);
  t.Param("NOME").SetAsString("Ana Souza");
  t.Param("DETALHAR").SetAsBoolean(false);  // a null condition cannot be read as a truth value
  t.Frame.WizardNext();
  EXPECT_EQ(t.Frame.WizardHeader().StepIndex(), 1);
  EXPECT_TRUE(t.Frame.CurrentPage() == &t.Frame.Page(1));
  EXPECT_TRUE(t.Frame.IsLastStep()) << "the record card only when asked for";
  t.Frame.WizardNext();
  EXPECT_FALSE(t.Frame.WizardHeader().Steps().GetLink(2)->Visible());
  EXPECT_EQ(t.Frame.WizardHeader().StepIndex(), 1) << "no step to go to";
  t.Param("DETALHAR").SetAsBoolean(true);
  EXPECT_FALSE(t.Frame.IsLastStep());
  t.Frame.WizardNext();
  EXPECT_EQ(t.Frame.WizardHeader().StepIndex(), 2);
  EXPECT_EQ(t.TabOrder(2), (std::vector<std::string>{"FICHA"}));
  t.Frame.WizardPrior();
  EXPECT_EQ(t.Frame.WizardHeader().StepIndex(), 1);
}

TEST_F(MethodFrames, ASavedCustomisationChangesCaptionVisibilityOrderAndGroupOfANewFrame) {
  const std::string context = "telas-personalizadas";
  // The user's level through the system library; the group's compact mode
  // through the registry.
  const Variant none("");
  SaveItemsOnTheServer(context, 2, kCadastro,
                       {{Variant(int32_t{kcFieldLabel | kcGroupName | kcOrder}), Variant("CIDADE"),
                         Variant("Município"_w), none, Variant(true), Variant(false), Variant(false),
                         Variant("Identificação"_w), Variant(0), Variant(0), Variant(0), none, none},
                        {Variant(int32_t{kcVisible}), Variant("DETALHAR"), Variant("Preencher a ficha"), none,
                         Variant(false), Variant(false), Variant(false), Variant("Endereço"_w), Variant(5),
                         Variant(0), Variant(0), none, none}});
  SaveCustomization(context, 1, kCadastro, [](TMethodViewCustomizer& c) { c.Values = {{"COMPACTMODE", "1"}}; });

  TParamsFrame t(host_.Address(), kCadastro, Registry(context));
  t.Bind();
  EXPECT_TRUE(t.Frame.Compact());
  EXPECT_EQ(t.Info("CIDADE").Caption, "Município"_w);
  EXPECT_EQ(t.Param("CIDADE").DisplayLabel(), "Município"_w);
  EXPECT_EQ(t.TabOrder(0), (std::vector<std::string>{"CIDADE", "CLIENTE", "NOME"}));
  EXPECT_EQ(t.Info("DETALHAR").Visible, 0);
  EXPECT_EQ(t.Control("DETALHAR"), nullptr);

  // Without the registry's context the frame shows the definitions.
  TParamsFrame plain(host_.Address(), kCadastro, Registry("outro-contexto"));
  plain.Bind();
  EXPECT_FALSE(plain.Frame.Compact());
  EXPECT_TRUE(plain.Frame.Behaviors().Empty());
  EXPECT_EQ(plain.Info("CIDADE").Caption, "Cidade");
  EXPECT_EQ(plain.TabOrder(0), (std::vector<std::string>{"CLIENTE", "NOME"}));
}

// The stored form of a script: its lines quoted as comma text.
std::string StoredScript(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "\"" : ",\"") + line + "\"";
  return text;
}

TEST_F(MethodFrames, TheRegistrationsBehavioursAndNamedExtensionsRunOverTheHost) {
  const std::string context = "telas-comportamentos";
  // The scripts name the server: this program has no locator answer for it.
  const std::string at = "'" + host_.Address() + "'";
  SaveCustomization(context, 0, kCadastro, [&at](TMethodViewCustomizer& c) {
    c.Extension = "quebrado; editorteste";
    c.Behaviors.AddBehavior(StoredScript({"if FieldInfo.Name = 'UF' then FieldInfo.Visible := False;",
                                          "if FieldInfo.Name = 'NOME' then FieldInfo.Caption := 'Nome completo';",
                                          "if FieldInfo.Name = 'CIDADE' then FieldInfo.Enabled := False;"}),
                            btGetFieldInfo);
    c.Behaviors.AddBehavior(StoredScript({"if UpperCase(Field.AsString) = 'SANTOS' then",
                                          "  Frame.ParamsView.FieldByName('UF').AsString := 'SP';"}),
                            btDataChanged);
    c.Behaviors.AddBehavior(
        StoredScript({"var r: Variant; rs: TkuvRecordset; n: Integer;", "begin", "  Frame.Refresh;",
                      "  if kuvCall('quillomar.clientes.Le', [], [Frame.ParamsView.FieldByName('CLIENTE').Value], r, " +
                          at + ") then",
                      "    Frame.ParamsView.FieldByName('NOME').AsString := VarToStr(r[1])", "  else",
                      "    Frame.ParamsView.FieldByName('NOME').AsString := 'Cliente novo';",
                      "  kuvCallEx('quillomar.clientes.PorUF', [], [Frame.ParamsView.FieldByName('UF').AsString], rs, " +
                          at + ");",
                      "  n := 0;", "  while not rs.Eof do begin n := n + 1; rs.Next; end;",
                      "  Frame.ParamsView.FieldByName('FICHA').AsString := IntToStr(n) + ' clientes na UF';",
                      "end."}),
        btPost);
  });

  TParamsFrame t(host_.Address(), kCadastro, Registry(context));
  t.Bind();
  const std::string box("Error: Extensão ( quebrado.mfe ) não pode ser carregada !"_w);
  EXPECT_EQ(g_boxes, (std::vector<std::string>{box})) << "the other extension still loads";
  // The transaction's module, then the one the customisation names; each
  // file keeps its own log.
  ASSERT_EQ(t.Frame.Handlers().Items().size(), 2u);
  for (size_t handler : {0u, 1u})
    EXPECT_NE(t.ModuleCalls(handler).find("CreateHandler quillomar.clientes.Cadastro\n"), std::string::npos)
        << t.ModuleCalls(handler);
  EXPECT_NE(t.ModuleCalls(1).find("FieldsLoaded 6 Field NAOEXISTE not found"), std::string::npos)
      << t.ModuleCalls(1);

  // The modules relabel NOME; the script runs after them.
  EXPECT_EQ(t.Info("UF").Visible, 0);
  EXPECT_EQ(t.Control("UF"), nullptr);
  EXPECT_EQ(t.Info("NOME").Caption, "Nome completo");
  EXPECT_EQ(t.Info("CIDADE").EnabledExpression, "FALSE");
  EXPECT_EQ(t.Info("CIDADE").Enabled, 0);

  // The modules upper-case CIDADE; the script sees the changed field.
  t.Param("CIDADE").SetAsString("santos");
  EXPECT_EQ(t.Param("CIDADE").AsString(), "SANTOS");
  EXPECT_EQ(t.Param("UF").AsString(), "SP");
  EXPECT_EQ(t.Info("CIDADE").Visible, 1) << "a handler's change of the copy counts only for field information";

  // Posting asks the server for the customer and the customers of the state.
  const std::string customer = First("select first 1 CLIENTE from CLIENTE where UF = 'SP' order by CLIENTE");
  t.Param("CLIENTE").SetAsInteger(std::stoi(customer));
  t.Frame.Post();
  EXPECT_EQ(t.Param("NOME").AsString(), First("select NOME from CLIENTE where CLIENTE = " + customer));
  EXPECT_EQ(t.Param("FICHA").AsString(), First("select count(*) from CLIENTE where UF = 'SP'") + " clientes na UF");
  EXPECT_NE(t.ModuleCalls(0).find("Post 6"), std::string::npos);
  t.Param("CLIENTE").SetAsInteger(987654);
  t.Frame.Post();
  EXPECT_EQ(t.Param("NOME").AsString(), "Cliente novo");
  EXPECT_FALSE(host_.Host->Tasks().Journal("quillomar.clientes.Le").empty());
  EXPECT_TRUE(host_.Host->Tasks().Journal(kCadastro).empty()) << "Refresh edits the parameters; nothing runs the form";
}

TEST_F(MethodFrames, TheKindTenParameterMakesItsEditorModuleThroughTheMainThreadQueue) {
  std::unique_ptr<TKUVSymbolDefs> params = TKUVSymbolDefs::CreateForInterface(kCadastro, kParameterKind, false);
  const std::vector<TEditorModuleItem> items = EditorModuleItems(*params, TMFEModuleList::Process());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].FieldName, "FICHA");
  EXPECT_EQ(items[0].Link, "editorteste.mfe");

  IntfPtr<IMFEEditorModule> arrived;
  CreateEditorModule(TMFEModuleList::Process().PathOf(items[0].Link), true, MainThreadQueue(),
                     [&](IntfPtr<IMFEEditorModule> module) { arrived = module; });
  EXPECT_FALSE(arrived) << "made later, on the main thread";
  ASSERT_TRUE(test::PumpUntil([&] { return arrived.get() != nullptr; }));
  TMFEHandlers handlers;
  const std::string reference = params->SymbolByName("FICHA").Name();
  AttachEditorModule(*arrived, reference, nullptr, nullptr, handlers);
  EXPECT_EQ(handlers.Items().size(), 1u) << "its handler joins";
  IntfPtr<IMFETestLog> log = Supports<IMFETestLog>(arrived.get());
  EXPECT_NE(Utf16ToCp1252(log->Calls()).find("CreateEditor FICHA without a frame\n"), std::string::npos);
}

TEST_F(MethodFrames, AFrameOfResultFieldsShowsACustomersRow) {
  const std::string customer = First("select first 1 CLIENTE from CLIENTE order by CLIENTE");
  test::TFrameOnViewForm<> t;
  t.Frame.SetName("Cliente");
  t.Frame.SetBounds(0, 0, 500, 200);
  t.Frame.OnGetVisible = [](TCustomMethodFrame&, const std::string&, bool& visible) { visible = true; };
  t.View.Server = host_.Address();
  t.View.SetTransaction("quillomar.clientes.Le");
  t.View.SetParam("CLIENTE", Variant(std::stoi(customer)));
  t.View.Open();
  t.Frame.SetMethodView(&t.View);
  ASSERT_EQ(t.Frame.PageCount(), 1);
  EXPECT_EQ(t.Frame.ParamsView(), nullptr);
  TCairoDC dc(t.Frame.Width(), t.Frame.Height());
  t.Frame.PaintTo(dc, 0, 0);
  test::ExpectReferencePicture(dc, "frame-clientes-le-row");
}

// The frame's own controls beside the fields.

// The frame's editor modules arrive through the window thread's queue.
bool PumpFrameUntil(const std::function<bool()>& done) {
  return test::PumpUntil([&] {
    ProcessMessages();
    return done();
  });
}
bool HasControlAt(const TWinControl& page, const TRect& bounds) {
  for (int i = 0; i < page.ControlCount(); ++i)
    if (page.Controls(i)->Visible() && page.Controls(i)->BoundsRect() == bounds) return true;
  return false;
}

TEST_F(MethodFrames, TheKindTenParametersEditorModuleLivesInsideTheFrame) {
  TParamsFrame t(host_.Address(), kCadastro);
  t.Bind();
  EXPECT_EQ(t.Info("FICHA").HasCustomEditor, 1);
  t.Param("CLIENTE").SetAsInteger(9002);
  t.Param("NOME").SetAsString("Bia");
  t.Param("DETALHAR").SetAsBoolean(true);
  t.Frame.WizardNext();
  t.Frame.WizardNext();
  ASSERT_TRUE(PumpFrameUntil([&] { return t.Frame.Handlers().Items().size() == 2; }));
  EXPECT_NE(t.ModuleCalls(1).find(" in a frame\n"), std::string::npos) << t.ModuleCalls(1);
}

TEST_F(MethodFrames, TheAnalysisFormPlacesHintMarksAndLookupButtons) {
  TParamsFrame t(host_.Address(), kAnalise);
  t.Frame.OnGetFieldInfo = [](TCustomMethodFrame&, TFieldInfo& info) {
    if (info.Name == "UF") info.CustomLookup = 1;
  };
  t.Bind();
  t.Param("ATIVOS").SetAsBoolean(true);
  t.Tick();
  for (const TPlacedField& placed : t.Frame.LaidOutPages()[0].Fields) {
    if (placed.HintMark) {
      EXPECT_TRUE(HasControlAt(t.Frame.Page(0), *placed.HintMark)) << placed.Index;
    }
    if (placed.LookupButton) {
      EXPECT_TRUE(HasControlAt(t.Frame.Page(0), *placed.LookupButton)) << placed.Index;
    }
  }
  EXPECT_TRUE(t.Frame.LaidOutPages()[0].Fields.back().HintMark) << "VALOR_MIN has a hint";
}

// The test editor module makes a handler and no document of its own, so
// only the handler hears of the post; the unit tests of the frame's editors
// cover a document writing the field back.
TEST_F(MethodFrames, PostingReachesTheEditorModulesHandler) {
  TParamsFrame t(host_.Address(), kCadastro);
  t.Bind();
  ASSERT_EQ(t.Info("FICHA").HasCustomEditor, 1);
  ASSERT_TRUE(PumpFrameUntil([&] { return t.Frame.Handlers().Items().size() == 2; }));
  t.Frame.Post();
  EXPECT_NE(t.ModuleCalls(1).find("Post 6"), std::string::npos) << t.ModuleCalls(1);
}

}  // namespace
}  // namespace kuv
