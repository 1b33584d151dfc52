// Data grids and grid frames over method views of the host in this process:
// the sales of one customer, the first sales with their footer totals, the
// products with their pictures looked up, and the orders with their nested
// items. Pictures of a grid frame over the orders, of a grid with footer
// texts and a selection, and of a grouped grid with pictures are written to
// the artifacts folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

#include "client/grids/db_grid_ex.h"
#include "client/grids/grid_frame.h"
#include "client/grids/sub_grid.h"
#include "client/methodviews/async_lookup_resolver.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "client/ui/image_manager.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "host/host.h"
#include "host/host_server.h"
#include "tests/e2e/in_process_host_for_tests.h"
#include "platform/controls/popup_menu.h"
#include "host/datasource/test_program_folder.h"
#include "platform/os/files.h"
#include "platform/values/display_locale.h"
#include "platform/values/number_format.h"
#include "server/common/remote/client_settings.h"
#include "platform/values/stored_value.h"
#include "platform/data/data_source.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"

namespace kuv {
namespace {

class GridViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Enough sales for footers above the totals' limit.
    test::PrepareHostFolder(PROGRAMS_FOLDER, {"quillomar.kuv"}, kTotalsRecordLimit + 100);
    test::BuildTestUserStore(PROGRAMS_FOLDER);
    host_.emplace(THostOptions{});
    test::StartTestServer(*host_, server_);
  }
  static void TearDownTestSuite() {
    server_.reset();
    host_.reset();
  }
  static std::string First(const std::string& select) {
    IntfPtr<IkuvData> rows = host_->CallScript("QUILLOMAR", select)->ResultRows();
    rows->First();
    return ValueText(rows->ValueByIndex(0));
  }
  // The sample transactions mark no field visible: the grids here show them all.
  void Open(TkuvMethodView& view, const std::string& transaction, const std::string& customer = "") {
    view.Server = server_->Address();
    view.SetTransaction(transaction);
    if (!customer.empty()) view.SetParam("CLIENTE", Variant(std::stoi(customer)));
    view.Open();
    for (int32_t i = 0; i < view.FieldCount(); ++i) view.Fields(i).Visible = true;
  }
  static void SavePicture(TWinControl& control, const std::string& name) {
    std::filesystem::create_directories(KUV_ARTIFACTS_FOLDER);
    TCairoDC dc(control.Width(), control.Height());
    control.PaintTo(dc, 0, 0);
    dc.SavePng(std::string(KUV_ARTIFACTS_FOLDER) + "/" + name);
  }

  static inline std::optional<THost> host_;
  static inline std::optional<THostServer> server_;
};

// A grid in a form, 800 x 200, measuring with the recording context's metrics.
struct TGridForm {
  TWinControl form;
  TDBGridEx grid;
  TDataSource source;
  explicit TGridForm(TAsyncLookupResolver* resolver = nullptr) : grid(resolver) {
    form.SetBounds(0, 0, 900, 400);
    grid.SetMeasureContext(std::make_unique<TRecordingDC>());
    grid.SetParent(&form);
    grid.SetBounds(0, 0, 800, 200);
    // The indicator, and columns of their own widths, as the measures below reckon.
    using O = TDBGridExOption;
    grid.SetOptions(Opt(O::dgeTitles) | Opt(O::dgeColSizing) | Opt(O::dgeEditing) | Opt(O::dgeMultiSelect) |
                    Opt(O::dgeFooter));
    form.HandleNeeded();
  }
  void Show(TDataSet& view) {
    source.SetDataSet(&view);
    grid.SetDataSource(&source);
  }
  std::vector<std::string> Paint() {
    TRecordingDC dc;
    grid.PaintTo(dc, 0, 0);
    return dc.Calls();
  }
};

bool HasCall(const std::vector<std::string>& calls, const std::string& head) {
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(head, 0) == 0; });
}

TEST_F(GridViews, TheGridOverACustomersSalesMeasuresOnTheRecordingCanvas) {
  const std::string customer =
      First("select first 1 CLIENTE from VENDA group by CLIENTE having count(*) >= 8 order by CLIENTE");
  TkuvMethodView sales;
  Open(sales, "quillomar.vendas.PorCliente", customer);
  TGridForm t;
  t.Show(sales);
  EXPECT_EQ(t.grid.ColCount(), 1 + 5);
  EXPECT_EQ(t.grid.ColWidths(0), 20);
  EXPECT_EQ(t.grid.RowHeights(0), 13 + 10);
  // Seven rows of 24 fit under the title; the seventh reaches the footer band.
  EXPECT_EQ(t.grid.DataLink().BufferCount(), 6);
  std::vector<std::string> calls = t.Paint();
  EXPECT_TRUE(HasCall(calls, "FillRect 0,176,800,200 brush=16316664"));
  const std::string count = std::to_string(sales.RecordCount());
  EXPECT_TRUE(HasCall(calls, "TextOut 3,180 \"" + count + "\"")) << ::testing::PrintToString(calls);
  t.grid.SetOptions(Opt(TDBGridExOption::dgeTitles) | Opt(TDBGridExOption::dgeMultiSelect));  // no footer
  EXPECT_EQ(t.grid.DataLink().BufferCount(), 7);
}

TEST_F(GridViews, ALookupCellShowsTheKeyThenTheNameOnceTheResolverAnswers) {
  TAsyncLookupResolver resolver;
  resolver.SetServer(server_->Address());
  TkuvMethodView sales;
  Open(sales, "quillomar.vendas.Todas");
  TField& customer = sales.FieldByName("CLIENTE");
  EXPECT_EQ(TDBGridEx::LookupTransaction(customer), "quillomar.clientes.Nome");
  const std::string key = customer.AsString();
  const std::string name = First("select NOME from CLIENTE where CLIENTE = " + key);
  TGridForm t(&resolver);
  t.Show(sales);
  // The texts the painter is given for the customer cells.
  std::vector<std::string> texts;
  t.grid.OnCustomDrawCell = [&](TDBGridEx& grid, const TRect&, int32_t, TColumn& column, TGridDrawState state, bool&) {
    if (column.FieldName() == "CLIENTE" && !(state & gdFixed)) texts.push_back(grid.PaintedText());
  };
  auto shows = [&](const std::string& text) {
    texts.clear();
    t.Paint();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(shows(key)) << ::testing::PrintToString(texts);
  // The worker answers on its own thread; the next repaint finds the name.
  Variant cached;
  for (int i = 0; i < 2000 && !resolver.TryGetValue("quillomar.clientes.Nome", {customer.AsVariant()}, cached); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(shows(name)) << ::testing::PrintToString(texts);
}

// Up to 1500 sales the footers sum at once; above, they stay empty until
// "Calcular Totais", and then match the database's sums.
TEST_F(GridViews, FootersSumTheFirstSalesAtOnceUpTo1500AndOnTheMenuAbove) {
  for (int32_t count : {1500, 1501}) {
    TkuvMethodView first;
    first.Server = server_->Address();
    first.SetTransaction("quillomar.vendas.Primeiras");
    first.SetParam("N", Variant(count));
    first.Open();
    for (int32_t i = 0; i < first.FieldCount(); ++i) first.Fields(i).Visible = true;
    ASSERT_EQ(first.RecordCount(), count);
    TGridForm t;
    t.Show(first);
    auto footer = [&](const std::string& field) {
      return t.grid.Columns().Items(t.grid.Columns().IndexOfField(field)).FooterText();
    };
    auto sum = [&](const std::string& field) {
      const std::string total = First("select sum(" + field + ") from (select first " + std::to_string(count) + " " +
                                      field + " from VENDA order by VENDA)");
      return TotalText('N', StrToFloat(total), DisplaySeparators());
    };
    if (count > kTotalsRecordLimit) {
      EXPECT_EQ(footer("QUANTIDADE"), "");
      EXPECT_EQ(footer("VALOR"), "");
      for (int32_t i = 0; i < t.grid.PopupMenu().Count(); ++i)
        if (t.grid.PopupMenu().Items(i)->Caption == "Calcular Totais") t.grid.PopupMenu().Items(i)->Click();
    }
    EXPECT_EQ(footer("QUANTIDADE"), sum("QUANTIDADE")) << count;
    EXPECT_EQ(footer("VALOR"), sum("VALOR")) << count;
  }
}

// The footers show the sums in the form [CLIENT] LOCALE of kuvclient.ini
// names: the C form's point is a comma in the Brazilian form.
TEST_F(GridViews, FootersShowNumbersInTheLocaleOfTheClientsSettingsFile) {
  const double sum = StrToFloat(First("select sum(VALOR) from (select first 700 VALOR from VENDA order by VENDA)"));
  const TkuvClientSettings saved = TkuvClientCfg::Settings();
  auto footer = [&](const char* locale) {
    WriteFileAtomic(TestProgramFolder().Path() + "/kuvclient.ini",
                    std::string("[CLIENT]\r\nTIMEOUT=60000\r\nLOCALE=") + locale + "\r\n");
    TkuvClientSettings settings = saved;
    settings.Locale = LoadClientSettings().Locale;
    TkuvClientCfg::SetSettings(settings);
    TkuvMethodView first;
    first.Server = server_->Address();
    first.SetTransaction("quillomar.vendas.Primeiras");
    first.SetParam("N", Variant(700));
    first.Open();
    for (int32_t i = 0; i < first.FieldCount(); ++i) first.Fields(i).Visible = true;
    TGridForm t;
    t.Show(first);
    return t.grid.Columns().Items(t.grid.Columns().IndexOfField("VALOR")).FooterText();
  };
  const std::string c = footer("C"), brazil = footer("pt_BR");
  WriteFileAtomic(TestProgramFolder().Path() + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=60000\r\n");
  TkuvClientCfg::SetSettings(saved);
  EXPECT_NEAR(StrToFloat(c), sum, 0.005) << c;
  ASSERT_NE(c.find('.'), std::string::npos) << c << ": a sum with decimals";
  std::string comma = c;
  comma[c.find('.')] = ',';
  EXPECT_EQ(brazil, comma);
}

TEST_F(GridViews, GridFramesShowPanelsForNestedRowsetsAndFollowTheMaster) {
  TWinControl form;
  form.SetBounds(0, 0, 640, 360);
  TkuvMethodView sales;
  Open(sales, "quillomar.vendas.Todas");
  TDataSource salesSource;
  salesSource.SetDataSet(&sales);
  TkuvGridFrame overSales;
  overSales.SetParent(&form);
  overSales.SetDataSource(&salesSource);
  EXPECT_EQ(overSales.SubGridCount(), 0);

  TkuvMethodView orders;
  Open(orders, "quillomar.pedidos.Lista");
  TDataSource ordersSource;
  ordersSource.SetDataSet(&orders);
  TkuvGridFrame frame;
  frame.SetParent(&form);
  frame.SetBounds(0, 0, 640, 360);
  frame.SetDataSource(&ordersSource);
  ASSERT_EQ(frame.SubGridCount(), 1);
  EXPECT_EQ(frame.SubGrids(0).Caption(), "Itens");
  frame.SubGrids(0).SetExpanded(true);
  form.HandleNeeded();
  SavePicture(frame, "grid-frame-pedidos.png");

  orders.Close();
  EXPECT_EQ(frame.SubGridCount(), 0);
  orders.Open();
  EXPECT_EQ(frame.SubGridCount(), 1);

  // A frame on the nested field shows the current order's items.
  TkuvGridFrame items;
  items.SetParent(&form);
  items.SetDataField("ITENS");
  items.SetDataSource(&ordersSource);
  ASSERT_NE(items.RecordView(), nullptr);
  TkuvRecordView& view = *items.RecordView();
  EXPECT_TRUE(view.Active());
  EXPECT_GT(view.RecordCount(), 0);
  EXPECT_EQ(items.MasterGrid().DataLink().DataSet(), &view);
  EXPECT_NE(items.MasterGrid().Columns().IndexOfField("PRODUTO"), -1);
}

TEST_F(GridViews, APictureOfAGridWithFooterTextsAndASelection) {
  TkuvMethodView sales;
  Open(sales, "quillomar.vendas.Todas");
  TWinControl form;
  form.SetBounds(0, 0, 600, 300);
  TDBGridEx grid;
  grid.SetParent(&form);
  grid.SetBounds(0, 0, 600, 300);
  grid.SetOptions(Opt(TDBGridExOption::dgeTitles) | Opt(TDBGridExOption::dgeMultiSelect) |
                  Opt(TDBGridExOption::dgeFooter) | Opt(TDBGridExOption::dgeColSizing));
  form.HandleNeeded();
  TDataSource source;
  source.SetDataSet(&sales);
  grid.SetDataSource(&source);
  grid.Columns().Items(grid.Columns().IndexOfField("QUANTIDADE")).SetFooterText("1.234");
  grid.Columns().Items(grid.Columns().IndexOfField("VALOR")).SetFooterText("98.765,43");
  for (int32_t recNo : {2, 3, 5}) {
    sales.SetRecNo(recNo);
    grid.SelectedRows().SetCurrentRowSelected(true);
  }
  EXPECT_EQ(grid.SelectedRows().Count(), 3);
  SavePicture(grid, "grid-footer-selection.png");
  EXPECT_TRUE(std::filesystem::exists(std::string(KUV_ARTIFACTS_FOLDER) + "/grid-footer-selection.png"));
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

// The product list, whose FOTO shows the picture produtos.Foto answers for
// the row's PRODUTO: coffee (1), no picture (2: its bytes are none), bread (5).
class GridPictures : public GridViews {
 protected:
  void SetUp() override { RegisterImageManager(); }
  // The colour at the centre of a product's FOTO cell.
  static TColor FotoCentre(TDBGridEx& grid, int32_t recNo) {
    TCairoDC dc(grid.Width(), grid.Height());
    grid.PaintTo(dc, 0, 0);
    const int32_t col = grid.DataToRawColumn(grid.Columns().IndexOfField("FOTO"));
    const TRect cell = grid.CellRect(col, grid.TitleOffset() + recNo - 1);
    return dc.GetPixel((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  }
  // Until every value asked so far is answered or has failed.
  static void WaitForResolver(TAsyncLookupResolver& resolver) {
    for (int i = 0; i < 6000 && resolver.SettledCount() < resolver.RequestCount(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(resolver.SettledCount(), resolver.RequestCount());
  }
};

TEST_F(GridPictures, TheProgressPictureShowsUntilThePictureIsResolved) {
  TAsyncLookupResolver resolver;
  resolver.SetServer(server_->Address());
  TkuvMethodView products;
  Open(products, "quillomar.produtos.Lista");
  TGridForm t(&resolver);
  t.Show(products);
  TField& foto = products.FieldByName("FOTO");
  ASSERT_TRUE(t.grid.IsImageField(foto));
  EXPECT_FALSE(t.grid.IsImageField(products.FieldByName("NOME")));
  std::string type;
  std::vector<Variant> key;
  ASSERT_TRUE(t.grid.GetImageKey(foto, type, key));
  EXPECT_EQ(type, "quillomar.produtos.Foto");
  ASSERT_EQ(key.size(), 1u);
  EXPECT_EQ(key[0].ToInt(), 1);

  const TColor coffee = RGB(120, 72, 40);
  EXPECT_NE(FotoCentre(t.grid, 1), coffee) << "the progress picture first";
  EXPECT_EQ(t.grid.CachedImageCount(), 0u);
  WaitForResolver(resolver);
  EXPECT_EQ(FotoCentre(t.grid, 1), coffee);
  // Coffee, bread and the value that is no picture are cached; products without one are not.
  EXPECT_EQ(t.grid.CachedImageCount(), 3u);
  EXPECT_EQ(t.grid.ImageLoadCount(), 3u);
  t.Paint();
  EXPECT_EQ(t.grid.ImageLoadCount(), 3u) << "cached pictures, the missing one included, are not loaded again";
  const size_t requests = resolver.RequestCount();
  t.Paint();
  EXPECT_EQ(resolver.RequestCount(), requests) << "resolved values are not asked again";
}

TEST_F(GridPictures, AFailedCallIsAskedAgainAtTheNextRepaint) {
  TAsyncLookupResolver resolver;
  resolver.SetServer("127.0.0.1:1");  // nothing listens: every call fails
  TkuvMethodView products;
  Open(products, "quillomar.produtos.Lista");
  TGridForm t(&resolver);
  t.Show(products);
  t.Paint();
  const size_t asked = resolver.RequestCount();
  EXPECT_GT(asked, 0u);
  WaitForResolver(resolver);
  EXPECT_EQ(resolver.CachedCount(), 0u) << "a failed call caches nothing";
  t.Paint();
  EXPECT_EQ(resolver.RequestCount(), 2 * asked);
  EXPECT_EQ(t.grid.CachedImageCount(), 0u);
}

TEST_F(GridPictures, APictureOfAGroupedGridWithMarksFootersAndPictures) {
  TAsyncLookupResolver resolver;
  resolver.SetServer(server_->Address());
  TkuvMethodView products;
  Open(products, "quillomar.produtos.Lista");
  TWinControl form;
  form.SetBounds(0, 0, 640, 420);
  TDBGridEx grid(&resolver);
  grid.SetParent(&form);
  grid.SetBounds(0, 0, 640, 420);
  grid.SetOptions(grid.Options() | Opt(TDBGridExOption::dgeMultiSelect));
  form.HandleNeeded();
  TDataSource source;
  source.SetDataSet(&products);
  grid.SetDataSource(&source);
  grid.SortFields = {"PRECO desc"};
  grid.GroupFields = {"NOME"};
  products.GroupTree({"NOME"}, 0);
  grid.SortBy(grid.SortFields);
  grid.CalcTotals(true);
  products.First();
  products.Next();
  grid.SelectedRows().SetCurrentRowSelected(true);
  TRecordingDC asking;
  grid.PaintTo(asking, 0, 0);
  WaitForResolver(resolver);
  SavePicture(grid, "grid-grouped-pictures.png");
  EXPECT_FALSE(grid.Columns().Items(grid.Columns().IndexOfField("PRECO")).FooterText().empty());
}

}  // namespace
}  // namespace kuv
