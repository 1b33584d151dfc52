// The report methods in process: parameters, refused document types, and
// cancellation from a renderer's progress callback.
#include "reports/methods/report_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/text/cp1252.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/methods/report_methods.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/html/md_html_renderer.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/entry/quiet_data_pool_for_tests.h"
#include "server/system/method_test_support.h"

namespace kuv::Reports {
namespace {

// Initialised at namespace scope so that the fonts are pinned before the tests run rather than
// inside one of them.
const bool kReportRunFontsPinned = test::PinTestFonts();

// A call context that records the call options set.
struct TOptionsContext : TInterfacedObject, TQuietDataPoolForTests {
  KUV_INTERFACED(TOptionsContext, IkuvDataPool)
  void SetCallOption(bool value) override { Options.push_back(value); }
  std::vector<bool> Options;
};

// An input that the host cancels after it has answered "go on" some times.
class TCancellingInput : public TTestInput {
 public:
  // goOn is the number of questions answered with "go on"; with 0 the first one already cancels.
  TCancellingInput(TTestValues values, int32_t goOn) : TTestInput("", std::move(values)), goOn_(goOn) {}
  bool StillRunning() override {
    // Counted before the comparison, so the refused question is in Asked as well: with goOn_ 1 the
    // first call gives 1 <= 1, true, and the second 2 <= 1, false.
    ++Asked;
    return Asked <= goOn_;
  }
  int32_t Asked = 0;

 private:
  int32_t goOn_;
};

struct TCallResult {
  int32_t code = 0;
  std::string error;
  TTestRows rows;
  std::vector<bool> options;
};

TCallResult Call(const std::string& method, IntfPtr<TTestInput> in) {
  // A function-local static registers the methods once, at the first call, however many tests
  // follow; the comma expression merely gives it a value to hold.
  static const bool started = (StartReportMethods(), true);
  (void)started;
  IntfPtr<TTestOutput> out(new TTestOutput);
  IntfPtr<TOptionsContext> context(new TOptionsContext);
  // The entry point writes its message into this buffer; the extra character leaves room for the
  // terminating zero after a text of full length.
  std::string error(kMaxErrorText + 1, '\0');
  TCallResult result;
  result.code = KuvLibEntry(method.c_str(), in.get(), out.get(), context.get(), error.data());
  // Going through c_str() cuts the text at the first zero, so the padding of the buffer does not
  // take part in comparisons.
  result.error = error.c_str();
  // The rows are moved out through the base class because the output object is released when this
  // function returns.
  result.rows = std::move(static_cast<TTestRows&>(*out));
  result.options = context->Options;
  return result;
}

TCallResult Call(const std::string& method, TTestValues values) {
  return Call(method, IntfPtr<TTestInput>(new TTestInput("", std::move(values))));
}

// Covers both ways through the method. A given PARAMETERS comes back even though it is no valid
// prompt information, which shows that it is not parsed; without it the value is built from the
// other inputs. No call option is set on the first way.
TEST(ReportMethods, EncodeParametersPassesAGivenValueUntouched) {
  const TCallResult given = Call("reports.encodeParameters", {{"PARAMETERS", Variant("not a prompt info")}});
  ASSERT_EQ(given.code, 0) << given.error;
  EXPECT_EQ(given.rows.At(0, "PARAMETERS").ToString(), "not a prompt info");
  EXPECT_TRUE(given.options.empty());

  const TCallResult built = Call("reports.encodeParameters", {{"UNIVERSE_NAME", Variant("quillomar")},
                                                              {"PARAMETERS_DESCRIPTION", Variant("UF=SP")}});
  ASSERT_EQ(built.code, 0) << built.error;
  // The built value holds the bytes of a stream, so it is checked by loading it back instead of
  // comparing text.
  TMemoryStream stream(built.rows.At(0, "PARAMETERS").ToString());
  TMDPromptInfo info;
  info.LoadFromStream(stream);
  EXPECT_EQ(info.Universe, "quillomar");
  EXPECT_EQ(info.Description, "UF=SP");
  EXPECT_EQ(info.ParamsModel, "") << "no model given";
}

// "MDA.REPORT" differs from the supported type in case alone and is still refused, so document
// types compare exactly. The empty type gives the message with nothing after its colon. The
// recorded options show that the call option was set once, to true, although the call failed.
TEST(ReportMethods, OtherDocumentTypesAreRefusedAfterTheCallOption) {
  struct TCase {
    const char* method;
    const char* type;
  };
  for (TCase c : {TCase{"reports.process", "mda.outro"}, TCase{"reports.prepare", "MDA.REPORT"},
                  TCase{"reports.process", ""}}) {
    const TCallResult r = Call(c.method, {{"REPORT_SCHEMA", Variant("<definition/>")}, {"REPORT_TYPE", Variant(c.type)}});
    EXPECT_EQ(r.code, 100) << c.method;
    EXPECT_EQ(r.error, std::string("Tipo de documento não suportado:"_w) + c.type);
    EXPECT_EQ(r.options, std::vector<bool>{true}) << "set before anything else";
  }
}

// The renderer under a cancellable call: a report of a few pages, its
// queries answered in process.
class ReportCancel : public ::testing::Test, private Testing::TProgramBesideHost {
 protected:
  // The universe is bound before the document is loaded, the order TReportRendererImpl follows
  // too. The member order matters as well: document is declared after universe and so is destroyed
  // before it.
  ReportCancel() {
    Testing::StartReportUnits();
    setenv("KUV_REGISTRY_FILE", "/nonexistent/kuv-registry", 1);
    document.SetUniverse(&universe);
    TMemoryStream stream(Testing::Report({"<flow><items>" + Testing::Dim("carteira.nome") + "</items></flow>"}));
    document.LoadFromStream(stream);
  }
  ~ReportCancel() override { unsetenv("KUV_REGISTRY_FILE"); }

  // Renders with the progress check of the report run installed, inside a call.
  static void RenderUnderCall(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
    // A registered method is a plain function without access to the fixture, so the renderer
    // reaches it through the static gRenderer, which RenderWith sets before the call.
    gRenderer->SetCallback(CheckReportCancelled);
    TMemoryStream result;
    gRenderer->Render(result);
    out->SetValue("BYTES", static_cast<int32_t>(result.GetSize()));
  }
  // Runs one render through the server entry, with the page queries answered in process. The
  // fixture keeps its own reference to the input, so a test can still read Asked after the call
  // has ended.
  TCallResult RenderWith(TMDDocRenderer& renderer, int32_t goOn) {
    renderer.PageDataSet().Runner = [](TMDPageSubDataSet& sub) { Testing::AnswerRows(sub, 120); };
    gRenderer = &renderer;
    KuvRegisterMethod("test.reports.render", RenderUnderCall);
    input = IntfPtr<TCancellingInput>(new TCancellingInput({}, goOn));
    return Call("test.reports.render", input);
  }

  static inline TMDDocRenderer* gRenderer = nullptr;
  MDModel::TSampleUniverse universe;
  TMDPagesLayout document;
  IntfPtr<TCancellingInput> input;
};

// With goOn 1 the check passes once and raises at the second question, for the native and the HTML
// renderer alike. The exception raised in the callback travels through Render and the entry point,
// which turns it into code 100 and the message.
TEST_F(ReportCancel, ACallCancelledAfterTheFirstPageStopsWithTheMessage) {
  for (bool html : {false, true}) {
    std::unique_ptr<TMDDocRenderer> renderer =
        html ? std::make_unique<TMDHTMLRenderer>(&document) : std::make_unique<TMDDocRenderer>(&document);
    // The native renderer stores its pages, as it does when CreateRenderer makes it; the HTML
    // renderer does not.
    renderer->SetStorePages(!html);
    const TCallResult r = RenderWith(*renderer, 1);
    EXPECT_EQ(r.code, 100) << html;
    EXPECT_EQ(r.error, std::string("Relatório cancelado"_w)) << html;
    EXPECT_EQ(input->Asked, 2) << "asked before each page; the second answer stopped it";
    // The exception must not leave the renderer marked as rendering.
    EXPECT_FALSE(renderer->IsRendering());
  }
}

// The limit of 1000 lies beyond what this document asks, since a refused question would have given
// code 100. At least two questions show that the check is repeated during the run and not made
// just once at its start.
TEST_F(ReportCancel, AnUncancelledCallRendersEveryPage) {
  TMDHTMLRenderer renderer(&document);
  const TCallResult r = RenderWith(renderer, 1000);
  ASSERT_EQ(r.code, 0) << r.error;
  EXPECT_GE(input->Asked, 2) << "asked before each of the pages";
  EXPECT_GT(r.rows.At(0, "BYTES").ToInt(), 0);
}

}  // namespace
}  // namespace kuv::Reports
