// Loading and saving a report body of 200 cells holding 2,000 layout items
// with styles and conditional styles, groups and conditions, against
// libxml2 on the same bytes: parsing them and walking every node and
// attribute (the peer of loading), and serialising the parsed tree (the
// peer of saving). Both loads free what they built; the model's save streams
// its text, building no tree.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "reports/model/md_test_items.h"

namespace {

using kuv::MDModel::TxpObjModelEx;
using kuv::Reports::Testing::TTestPage;

constexpr int kRows = 20;
constexpr int kCellsPerRow = 10;
constexpr int kItemsPerCell = 10;

std::string SaveBody(TTestPage& page) { return kuv::Reports::SaveToXMLText(*page.Body, "bodytable"); }

const std::string& Fragment() {
  static const std::string bytes = [] {
    kuv::Reports::Testing::RegisterTestFactories();
    TTestPage page;
    kuv::Reports::Testing::FillBody(page, kRows, kCellsPerRow, kItemsPerCell);
    return SaveBody(page);
  }();
  return bytes;
}

void BM_ReportBodyLoad(benchmark::State& state) {
  const std::string& bytes = Fragment();
  for (auto _ : state) {
    TTestPage page;
    TxpObjModelEx xml;
    xml.LoadMemory(bytes);
    page.Body->LoadFromXML(xml.DocumentElement());
    benchmark::DoNotOptimize(page.Body->GetRowCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_ReportBodySave(benchmark::State& state) {
  TTestPage page;
  TxpObjModelEx xml;
  xml.LoadMemory(Fragment());
  page.Body->LoadFromXML(xml.DocumentElement());
  for (auto _ : state) benchmark::DoNotOptimize(SaveBody(page));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Fragment().size()));
}

// Visits every element and reads every attribute's value.
int64_t Walk(xmlNode* node) {
  int64_t seen = 0;
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
      xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
      seen += value ? xmlStrlen(value) : 0;
      xmlFree(value);
    }
    seen += 1 + Walk(node->children);
  }
  return seen;
}

void BM_LibxmlParseAndWalk(benchmark::State& state) {
  const std::string& bytes = Fragment();
  for (auto _ : state) {
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(Walk(xmlDocGetRootElement(doc)));
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_LibxmlSerialise(benchmark::State& state) {
  const std::string& bytes = Fragment();
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
  for (auto _ : state) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(doc, &text, &size, 0);
    benchmark::DoNotOptimize(size);
    xmlFree(text);
  }
  xmlFreeDoc(doc);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_ReportBodyLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlParseAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportBodySave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlSerialise)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
