// Damaged template documents and rendered results: each reads or raises
// kuv::Exception, never crashes, reads out of bounds or over-allocates.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "reports/model/md_drag_source_for_tests.h"
#include "reports/rendering/template/md_html_document.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv::Reports {
namespace {

// A template document and two result rows, laid out as the renderer writes them.
std::string ValidResult(Testing::TClientsUniverse& universe) {
  TMDHtmlLayout layout;
  layout.SetUniverse(&universe);
  // The text, condition and measure give the damage something to hit in each part of the XML, and
  // \x80 adds a byte outside ASCII.
  layout.SetText("<p>{$clientes.nome} \x80 {$sum(venda.valor)}</p>");
  layout.Conditions().AddCondition().SetAttribute("clientes.uf");
  layout.Measures().push_back({"m", "M", "count(x)"});
  const std::string xml = layout.SaveToBytes();
  auto rows = test::MakeRecordset({{"CLIENTES_NOME", 'A', 20}, {"VALOR", 'M', 8}});
  for (const char* name : {"Ana", "Bia"}) {
    rows->Append();
    rows->SetValue("CLIENTES_NOME", Variant(std::string(name)));
    rows->SetValue("VALOR", Variant(2.5));
    rows->PostNew();
  }
  TMemoryStream out;
  // The XML is preceded by its length in four bytes, and the recordset follows directly.
  out.WriteBuffer(test::LE<int32_t>(static_cast<int32_t>(xml.size())).data(), 4);
  out.WriteBuffer(xml.data(), static_cast<int64_t>(xml.size()));
  rows->SaveToStream(out, 0x11);
  return out.ToString();
}

void Read(const std::string& bytes, Testing::TClientsUniverse& universe) {
  // Layout and document are new for each input, so nothing they hold carries over; only the
  // universe is shared.
  TMDHtmlLayout layout;
  layout.SetUniverse(&universe);
  TMDHtmlDocument document(&layout, nullptr);
  TMemoryStream stream(bytes);
  document.LoadFromStream(stream);
  // The empty loop still steps through the rows, so moving over damaged records is exercised as
  // well as loading them.
  for (document.First(); !document.Eof(); document.Next()) {
  }
}

TEST(HtmlTemplateFuzz, DamagedResultsAndDocumentsReadOrRaise) {
  Testing::TClientsUniverse universe;
  const std::string valid = ValidResult(universe);
  // If the undamaged bytes did not read, the loop below could pass on exceptions alone and prove
  // nothing.
  ASSERT_NO_THROW(Read(valid, universe)) << "the undamaged result must read";
  // The fixed seed repeats the same damage on each run.
  std::mt19937 random(72);
  for (int i = 0; i < 3000; ++i) {
    try {
      Read(test::MutateBytes(valid, random), universe);
    } catch (const Exception&) {
    }
  }
}

}  // namespace
}  // namespace kuv::Reports
