// The report document: loading a definition into the master page, the
// report's conditions, measures, prompt settings and end text, and the
// definitions it refuses before changing anything.
#include "reports/model/md_pages_layout.h"

#include <gtest/gtest.h>

#include <random>

#include "dimmod/md_measure_list.h"
#include "dimmod/md_model_test_util.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "reports/model/md_page_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

using Testing::ErrorOf;

// Records the names it is asked to load.
class TNamedUniverse : public MDModel::TTestUniverse {
 public:
  // Replaces the real loading, so the tests need no metadata storage and can tell from Loaded
  // whether a definition got as far as the universe.
  void LoadFromFile(const std::string& fileName) override { Loaded.push_back(fileName); }
  std::vector<std::string> Loaded;
};

// Holds every part once, with variations the tests rely on: the document element has a free name,
// the second measure's element is called "m" and has no displayformat, and the prompts mix
// attributes, blank text, an element and CDATA.
const char* const kDefinition =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<definicao>\n"
    " <report universe=\"vendas\" defaultperspective=\"Comercial\" guid=\"{1}\">\n"
    "  <conditions><condition leftmember=\"Cliente.UF\" compop=\"=\" rightmember=\"'SP'\"/></conditions>\n"
    "  <measures>\n"
    "   <measure name=\"margem\" expression=\"Venda.Valor - Venda.Custo\" caption=\"Margem\" displayformat=\"#,##0.00\"/>\n"
    "   <m name=\"quantas\" expression=\"count(Venda.Id)\" caption=\"Vendas\"/>\n"
    "  </measures>\n"
    "  <prompts a=\"1\" b=\"2\"> <p nome=\"uf\">SP<![CDATA[<x>]]></p></prompts>\n"
    "  <endtext><![CDATA[{\\rtf1 Fim}]]></endtext>\n"
    "  <page maxpages=\"7\" orientation=\"1\"><margins left=\"5\" top=\"6\" right=\"7\" bottom=\"8\"/></page>\n"
    " </report>\n"
    "</definicao>\n";

class PagesLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { Testing::RegisterPageTestFactories(); }

  void Load(TMDPagesLayout& document, const std::string& text) {
    TMemoryStream stream(text);
    document.LoadFromStream(stream);
  }
  // Reads one prompt setting as text; LateFailuresKeepWhatWasReadBeforeThem counts on an empty
  // string for a name that is not there.
  std::string Prompt(TMDPagesLayout& document, const char* name) {
    IntfPtr<IString> value;
    document.PromptRegistry()->ReadValue(name, value.Receive());
    return IStringToStr(value.get());
  }
  // The whole registry document as text, so that a comparison also catches leftovers and a changed
  // order of nodes.
  std::string RegistryText(TMDPagesLayout& document) {
    return dynamic_cast<TXMLRegistry&>(*document.PromptRegistry()).Document().SaveToString();
  }
  MDModel::TMDOMeasure* Measure(const char* name) { return universe.Measures->FindMeasure(name); }

  // Each test gets a new fixture and so a new universe. Documents local to a test body are
  // destroyed before it, which keeps their universe pointer valid to the end.
  TNamedUniverse universe;
};

TEST_F(PagesLayoutTest, ANewDocumentHoldsTheMasterPageAt15And15) {
  TMDPagesLayout document;
  TMDMasterPageLayout& page = document.MasterPage();
  EXPECT_EQ(page.Parent(), &document);
  EXPECT_EQ(page.Owner(), &document);
  EXPECT_EQ(page.Left(), 15);
  EXPECT_EQ(page.Top(), 15);
  EXPECT_EQ(page.BodyTable().GetRowCount(), 1);
  // The page answers the document's conditions and universe.
  EXPECT_EQ(page.GetDocument(), static_cast<IMDDocument*>(&document));
  // Compares addresses: the page hands out the document's own list, not a copy.
  EXPECT_EQ(page.GetConditions(), document.GetConditions());
  EXPECT_EQ(page.GetUniverse(), nullptr);
  document.SetUniverse(&universe);
  EXPECT_EQ(page.GetUniverse(), &universe);
  // A new registry already has the shape that ReadPrompts rebuilds on a load without prompts.
  EXPECT_EQ(RegistryText(document), "<?xml version=\"1.0\"?>\n<root><XMLRegistry/></root>\n");
}

TEST_F(PagesLayoutTest, LoadingReadsEveryPartOfTheDefinition) {
  TMDPagesLayout document;
  document.SetUniverse(&universe);
  Load(document, kDefinition);
  EXPECT_EQ(universe.Loaded, std::vector<std::string>{"vendas"});
  EXPECT_EQ(document.DefaultPerspective(), "Comercial");
  ASSERT_EQ(document.GetConditions()->Count(), 1);
  EXPECT_EQ(document.GetConditions()->Item(0).Attribute(), "Cliente.UF");
  EXPECT_EQ(document.GetConditions()->Item(0).Value(), "'SP'");

  MDModel::TMDOMeasure* margem = Measure("margem");
  ASSERT_NE(margem, nullptr);
  EXPECT_TRUE(margem->AddedByReport);
  EXPECT_EQ(margem->Expression, "Venda.Valor - Venda.Custo");
  EXPECT_EQ(margem->Caption, "Margem");
  EXPECT_EQ(margem->DisplayFormat, "#,##0.00");
  ASSERT_NE(Measure("quantas"), nullptr);
  // An attribute that is absent reads as an empty format and does not fail the load.
  EXPECT_EQ(Measure("quantas")->DisplayFormat, "");

  EXPECT_EQ(Prompt(document, "a"), "1");
  EXPECT_EQ(Prompt(document, "b"), "2");
  // The blank before the p element is kept, and text and CDATA stay separate nodes.
  EXPECT_EQ(RegistryText(document),
            "<?xml version=\"1.0\"?>\n<root><XMLRegistry a=\"1\" b=\"2\"> <p nome=\"uf\">SP<![CDATA[<x>]]></p>"
            "</XMLRegistry></root>\n");
  EXPECT_EQ(document.EndText(), "{\\rtf1 Fim}");

  const TMDMasterPageLayout& page = document.MasterPage();
  EXPECT_EQ(page.MaxPages, 7);
  EXPECT_EQ(page.Orientation(), TMDOrientation::mdoLandscape);
  EXPECT_EQ(page.Margins().GetLeft(), 5);
  EXPECT_EQ(page.Margins().GetBottom(), 8);
}

TEST_F(PagesLayoutTest, AMissingPartLeavesItsDefault) {
  TMDPagesLayout document;
  document.SetUniverse(&universe);
  // The full definition goes in first, so the checks below prove that missing parts are reset, not
  // merely that they were never set.
  Load(document, kDefinition);
  // An empty endtext is accepted as an empty text, unlike one that starts with an element, which
  // raises in LateFailuresKeepWhatWasReadBeforeThem.
  Load(document, "<d><report universe=\"vendas\"><endtext/><page/></report></d>");
  EXPECT_EQ(document.DefaultPerspective(), "");
  EXPECT_EQ(document.GetConditions()->Count(), 0);
  EXPECT_EQ(Measure("margem"), nullptr);
  EXPECT_FALSE(document.PromptRegistry()->ValueExists("a"));
  EXPECT_EQ(RegistryText(document), "<?xml version=\"1.0\"?>\n<root><XMLRegistry/></root>\n");
  EXPECT_EQ(document.EndText(), "");
  EXPECT_EQ(document.MasterPage().MaxPages, 500);
}

TEST_F(PagesLayoutTest, ReportMeasuresOfAnEarlierLoadLeaveTheUniverse) {
  // Stands for a measure of the metadata itself: it is not marked as added by a report, so no load
  // may remove it.
  MDModel::TMDOAttribute& own = universe.Measures->AddAttribute("", "faturamento", true);
  own.Expression = "sum(Venda.Valor)";
  TMDPagesLayout first;
  TMDPagesLayout second;
  first.SetUniverse(&universe);
  second.SetUniverse(&universe);
  Load(first, kDefinition);
  // Reuses the name "faturamento" to check that a report cannot take over a metadata measure. The
  // load goes through another document, yet removes the measures of the first, since the list
  // belongs to the universe.
  Load(second,
       "<d><report universe=\"vendas\"><measures><m name=\"faturamento\" expression=\"0\"/>"
       "<m name=\"ticket\" expression=\"1\"/></measures><page/></report></d>");
  EXPECT_EQ(Measure("margem"), nullptr);
  EXPECT_EQ(Measure("quantas"), nullptr);
  ASSERT_NE(Measure("ticket"), nullptr);
  // The metadata's measure stays the one found by its name.
  EXPECT_EQ(Measure("faturamento"), &own);
  // No measures element at all still clears the report measures of the load before.
  Load(first, "<d><report><page/></report></d>");
  EXPECT_EQ(Measure("ticket"), nullptr);
  EXPECT_EQ(Measure("faturamento"), &own);
  // The count also rules out a second "faturamento" left in the list, which a search by name would
  // not reveal.
  EXPECT_EQ(universe.Measures->Count(), 1);
}

TEST_F(PagesLayoutTest, RefusedDefinitionsChangeNothing) {
  const std::string invalid(std::string_view("Definição de relatório inválida: "_w));
  const std::string missing = invalid + "elemento ";
  const std::string notFound(" não encontrado"_w);
  const struct {
    const char* Text;
    std::string Error;
  } cases[] = {
      {"<report universe=\"outro\"><page/></report>", missing + "report" + notFound},
      {"<d><report universe=\"outro\" defaultperspective=\"x\"/></d>", missing + "page" + notFound},
      {"<d><report universe=\"outro\"><page/><page/></report></d>", "Found more than one node with name:page"},
      {"<d><report universe=\"outro\"><page/></report><report><page/></report></d>",
       "Found more than one node with name:report"},
      {"<d><report universe=\"outro\"><page/></report>", "(parser)"},
      {"<d><report universe=\"outro\"><pa", "(parser)"},
      {"<!DOCTYPE d [<!ENTITY e \"x\">]><d><report universe=\"&e;\"><page/></report></d>",
       invalid + "DOCTYPE is not allowed"},
      {"", invalid + "Document is empty"},
  };
  // A definition is loaded first and each case tries to replace it, so every check after the
  // refusal compares with known earlier values.
  for (const auto& c : cases) {
    // One universe per case keeps Loaded down to the single good load; declared before the
    // document, it also outlives it.
    TNamedUniverse used;
    TMDPagesLayout document;
    document.SetUniverse(&used);
    Load(document, kDefinition);
    const std::string error = ErrorOf([&] { Load(document, c.Text); });
    // For broken XML only the common prefix is compared, so the parser's own wording stays free.
    if (c.Error == "(parser)")
      EXPECT_TRUE(error.starts_with(invalid)) << c.Text << ": " << error;
    else
      EXPECT_EQ(error, c.Error) << c.Text;
    // The refused texts that name a universe name "outro" or an entity, so a second entry here
    // would mean that the universe was loaded before the definition had been checked.
    EXPECT_EQ(used.Loaded, std::vector<std::string>{"vendas"}) << c.Text;
    EXPECT_EQ(document.DefaultPerspective(), "Comercial") << c.Text;
    EXPECT_NE(used.Measures->FindMeasure("margem"), nullptr) << c.Text;
    EXPECT_EQ(Prompt(document, "a"), "1") << c.Text;
    EXPECT_EQ(document.EndText(), "{\\rtf1 Fim}") << c.Text;
    EXPECT_EQ(document.MasterPage().MaxPages, 7) << c.Text;
  }
}

TEST_F(PagesLayoutTest, WithoutAUniverseNothingIsRead) {
  TMDPagesLayout document;
  TMemoryStream stream(kDefinition);
  EXPECT_EQ(ErrorOf([&] { document.LoadFromStream(stream); }), "No universe object is assigned");
  // The missing universe is noticed before the stream is read, so the caller can assign one and
  // load from the same stream.
  EXPECT_EQ(stream.Position(), 0);
  {
    // The inner scope frees the universe while the document still points to it; the document has
    // to forget it and raise the same error again, not follow a dead pointer.
    TNamedUniverse gone;
    document.SetUniverse(&gone);
  }
  EXPECT_EQ(document.GetUniverse(), nullptr);
  EXPECT_EQ(ErrorOf([&] { document.LoadFromStream(stream); }), "No universe object is assigned");
}

TEST_F(PagesLayoutTest, LateFailuresKeepWhatWasReadBeforeThem) {
  // PromptA shows how far each load came. With bad prompts the attributes are already copied,
  // giving "9"; with a bad endtext the absent prompts have emptied the registry, giving ""; with a
  // bad condition the prompts were not reached, leaving "1".
  const struct {
    const char* Report;
    std::string Error;
    const char* Perspective;
    const char* PromptA;
  } cases[] = {
      {"<report defaultperspective=\"novo\"><prompts a=\"9\"><p/><!-- nota --><q/></prompts><page/></report>",
       "Can not copy comment XML node", "novo", "9"},
      {"<report defaultperspective=\"novo\"><prompts a=\"9\"><?pi x?></prompts><page/></report>",
       "Can not copy processing instruction XML node", "novo", "9"},
      {"<report defaultperspective=\"novo\"><endtext><b/></endtext><page/></report>", "Invalid class typecast", "novo",
       ""},
      {"<report defaultperspective=\"novo\"><conditions><c compop=\"~\"/></conditions><page/></report>", "(any)",
       "novo", "1"},
  };
  for (const auto& c : cases) {
    TMDPagesLayout document;
    document.SetUniverse(&universe);
    Load(document, kDefinition);
    const std::string error = ErrorOf([&] { Load(document, std::string("<d>") + c.Report + "</d>"); });
    // For the bad condition only the fact of an error matters, not its text.
    if (c.Error == "(any)")
      EXPECT_NE(error, "(no error)") << c.Report;
    else
      EXPECT_EQ(error, c.Error) << c.Report;
    // The perspective is set before any part that fails here, so the new value stays in every
    // case.
    EXPECT_EQ(document.DefaultPerspective(), c.Perspective) << c.Report;
    EXPECT_EQ(Prompt(document, "a"), c.PromptA) << c.Report;
    // The page comes last: it keeps the earlier definition's.
    EXPECT_EQ(document.MasterPage().MaxPages, 7) << c.Report;
  }
}

TEST_F(PagesLayoutTest, PromptCopiesKeepElementsTextsAndCDataInOrder) {
  TMDPagesLayout document;
  document.SetUniverse(&universe);
  Load(document,
       "<d><report><prompts><a x=\"1\"><b>t</b><![CDATA[c]]></a>texto<![CDATA[fim]]></prompts><page/></report></d>");
  EXPECT_EQ(RegistryText(document),
            "<?xml version=\"1.0\"?>\n<root><XMLRegistry><a x=\"1\"><b>t</b><![CDATA[c]]></a>texto<![CDATA[fim]]>"
            "</XMLRegistry></root>\n");
  IntfPtr<IString> text;
  document.PromptRegistry()->GetData(text.Receive());
  // The element's data is the CDATA alone, without the text "texto" in front of it.
  EXPECT_EQ(IStringToStr(text.get()), "fim");
}

TEST_F(PagesLayoutTest, DamagedDefinitionsLoadOrRaise) {
  // The fixed seed makes the generator give the same sequence on each run, so a failing round can
  // be repeated.
  std::mt19937 random(8102);
  TMDPagesLayout document;
  document.SetUniverse(&universe);
  // One document takes all the rounds, so each damaged text meets whatever state the earlier ones
  // left. Only Exception is caught: another exception type fails the test.
  for (int round = 0; round < 400; ++round) {
    try {
      Load(document, test::MutateBytes(kDefinition, random));
    } catch (const Exception&) {
      // a message is the whole outcome
    }
  }
  // After all the damage an intact definition must load completely.
  Load(document, kDefinition);
  EXPECT_EQ(document.EndText(), "{\\rtf1 Fim}");
  EXPECT_EQ(Prompt(document, "b"), "2");
  ASSERT_NE(Measure("margem"), nullptr);
  // Exactly the two measures of kDefinition: none from a damaged round may remain in the shared
  // list.
  EXPECT_EQ(universe.Measures->Count(), 2);
}

}  // namespace
}  // namespace kuv::Reports
