// The document item: the query its link asks for, navigation with the
// current row's values through the document container, its XML, and links
// kept to the frame they were written for.
#include "reports/dashboards/items/dash_document_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/ui/document_host_for_tests.h"
#include "dimmod/kuv_xml_dom.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using Testing::ErrorOf;
using TDocumentRunner = Testing::TRunnerOf<TMDODashDocumentView>;

// The dashboard lies on a document shown in a document container of a
// hosting window, whose loaders write down the addresses they are sent to.
class DocumentViewTest : public Testing::DataViewTest {
 protected:
  // The order matters: the factory must be registered before Navigate asks for the document, and
  // Pump must finish the load so that host is set before the dashboard is placed on it.
  DocumentViewTest() {
    window.SetBounds(0, 0, 300, 200);
    container = window.Own(std::make_unique<TdmDocument>());
    container->SetBounds(0, 0, 300, 200);
    container->SetParent(&window);
    window.Application->Factories["sales.tsalesdocument"] = [this](IFrame* holder) {
      host = TCustomCOMForm::CreateCOMForm<test::TSalesDocument>(holder, nullptr);
      return static_cast<IDocument*>(host);
    };
    container->Navigate("sales.TSalesDocument");
    test::Pump();
    dashboard.SetParent(host);
    view = dashboard.Own(std::make_unique<TDocumentRunner>(&dashboard));
    view->SetName("Doc");
    view->SetParent(&dashboard);
    // Forgets the loads made while setting up, so that Loaded sees only those of the test itself.
    window.Log.clear();
  }
  // The window is a member of this class and is destroyed before the inherited dashboard. The
  // dashboard therefore leaves the hosted document first, and only then is that document cleared
  // away.
  ~DocumentViewTest() override {
    dashboard.SetParent(nullptr);
    container->Clear();
    test::Pump();
  }
  // Exactly one load counts; navigating twice to the same address fails as well.
  bool Loaded(const std::string& address) const {
    return std::count(window.Log.begin(), window.Log.end(), "load " + address) == 1;
  }
  test::TTestWindow window;
  TdmDocument* container = nullptr;
  test::TSalesDocument* host = nullptr;
  TDocumentRunner* view;
};

TEST_F(DocumentViewTest, TheLinkAsksForItsPlaceholdersAndGoesToTheCurrentRow) {
  view->SetNavigateLink("cliente.ficha&UF=${carteira.uf}");
  EXPECT_EQ(view->LinkFields(), std::vector<std::string>{"carteira.uf"});
  EXPECT_EQ(view->QueryText(), "select carteira.uf");
  view->Rows = {{{"carteira.uf", Variant("SP")}}};
  view->Open();
  EXPECT_EQ(view->Runs, 1);
  EXPECT_TRUE(Loaded("cliente.ficha&UF=SP")) << ::testing::PrintToString(window.Log);
}

// The address must load although the runner never ran, which shows that DoOpen rendered it without
// waiting for data.
TEST_F(DocumentViewTest, ALinkWithoutPlaceholdersNeedsNoDataAndIsShownAtOpen) {
  view->SetNavigateLink("cliente.lista");
  EXPECT_EQ(view->QueryText(), "");
  view->Open();
  EXPECT_EQ(view->Runs, 0);
  EXPECT_TRUE(Loaded("cliente.lista")) << ::testing::PrintToString(window.Log);
}

// Render is called without opening, so the query has no members yet and the lookup of the name
// raises before any navigation.
TEST_F(DocumentViewTest, APlaceholderTheQueryLacksIsRefusedAtRender) {
  view->SetNavigateLink("cliente.ficha&UF=${carteira.uf}");
  EXPECT_EQ(ErrorOf([&] { view->Render(); }), "Member carteira.uf not found");
}

TEST_F(DocumentViewTest, TheLinkIsReadFromNavigateAndWrittenOnlyWhenThere) {
  EXPECT_EQ(SaveToXMLText(*view, "dash.document").find("navigate"), std::string::npos);
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(R"(<dash.document name="Doc"><navigate link="cliente.ficha&amp;UF=${carteira.uf}"/></dash.document>)");
  view->LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(view->NavigateLink(), "cliente.ficha&UF=${carteira.uf}");
  EXPECT_EQ(view->QueryText(), "select carteira.uf");
  const std::string saved = SaveToXMLText(*view, "dash.document");
  // The closing tag is part of the searched text, so this also checks that navigate is written
  // last.
  EXPECT_NE(saved.find(R"(<navigate link="cliente.ficha&amp;UF=${carteira.uf}"/></dash.document>)"), std::string::npos)
      << saved;
}

// A target stands before a comma in the address part, as in "main,cliente.ficha"; after "&" a
// comma is just part of a value. So "1,_blank" passes as a parameter, while "outra,cliente.ficha"
// in the address place is refused for naming the target "outra". A value may still choose the
// document, as "cliente.${C}" shows.
TEST(DocumentLinkTest, RowValuesFillTheLinkButNeverChangeItsTarget) {
  struct Case {
    const char* link;
    const char* value;
    const char* filled;  // nullptr: refused
  };
  const Case cases[] = {
      {"cliente.ficha&CLIENTE=${C}", "42", "cliente.ficha&CLIENTE=42"},
      {"cliente.ficha&CLIENTE=${C}", "1,_blank", "cliente.ficha&CLIENTE=1,_blank"},  // after "&": a value
      {"main,cliente.ficha&CLIENTE=${C}", "x", "main,cliente.ficha&CLIENTE=x"},
      {"${C}", "_blank", nullptr},
      {"${C}&CLIENTE=1", "outra,cliente.ficha", nullptr},
      {"${C}&CLIENTE=1", "pointer", nullptr},
      {"cliente.${C}", "ficha", "cliente.ficha"},
  };
  for (const Case& c : cases) {
    if (c.filled) {
      EXPECT_EQ(FillDocumentLink(c.link, {c.value}), c.filled) << c.link;
    } else {
      // rfind from position 0 tests for a prefix. The prefix stops before the accented letter, so
      // its encoding plays no part.
      EXPECT_EQ(ErrorOf([&] { FillDocumentLink(c.link, {c.value}); }).rfind("Link inv", 0), 0u) << c.link;
    }
  }
}

}  // namespace
}  // namespace kuv::Reports
