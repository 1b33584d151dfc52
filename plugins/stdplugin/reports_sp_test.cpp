/*
 * Checks how report catalogue entries become access records and how legacy reports pass an access
 * checker. The first test feeds handmade entries to AddReportItems through a TRowListBuilder on a
 * fake context, then compares the records, flattened to text, in order. The second runs
 * TLegacyOnly on canned business answers and keeps one catalogue through loading, filtering and
 * detail reading, so the calls recorded at the end cover the whole sequence.
 */
#include <gtest/gtest.h>

#include "plugins/stdplugin/name_crc.h"
#include "plugins/stdplugin/plugin_settings.h"
#include "plugins/stdplugin/qr_md_catalog.h"
#include "plugins/stdplugin/reports_sp.h"
#include "plugins/stdplugin/sp_fakes_for_tests.h"

namespace kuv {
namespace {

using Reports::TMDOCatalogItem;
using sp_test::Row;

// The last two arguments matter for legacy reports: id goes to AuxText1, which becomes the key and
// the preview's ID, and module goes to AuxText2, which becomes the record's parent key.
TMDOCatalogItem Entry(const char* type, const char* category, const char* name, const char* guid,
                      const char* id = "", const char* module = "") {
  TMDOCatalogItem item;
  item.DocType = type;
  item.Category = category;
  item.Name = name;
  item.Guid = guid;
  item.AuxText1 = id;
  item.AuxText2 = module;
  return item;
}

TEST(ReportsSP, ItemsByEntryType) {
  const TPluginSettings& forms = PluginSettings();
  const std::string guid = "{A}";
  // Entries without a legacy id are keyed by the CRC of their Guid, so the rows below that share
  // "{A}" also share one key and differ in caption and action.
  const std::string crc = NameCrcText(guid);
  const std::vector<TMDOCatalogItem> entries = {
      Entry("qr.report", "Vendas", "Curva", "qr.report:5", "5", "vendas"),
      Entry("mda.dashboard", "Painel", "Metas", "{A}"),
      Entry("mda.dashboard", "", "Metas", "{A}"),
      Entry("mda.dashboard", "Painel", "  ", "{A}"),  // a blank name: listed as a report
      Entry("mda.portal", "Portal", "Inicio", "{A}"),
      Entry("mda.viewlet", "Painel", "Item", "{A}"),
      Entry("mda.report", "", "Sem pasta", "{A}"),
      Entry("mda.report", "Pasta", "", "{A}"),
      Entry("mda.report", "Pasta", "Resumo", "{A}"),
  };
  IntfPtr<sp_test::TFakeContext> context(new sp_test::TFakeContext);
  int32_t counter = 3;
  // The builder keeps a reference to counter, so counter must outlive it. The parent key "ignored"
  // must not turn up in any record, because each entry's module replaces it, even when that module
  // is empty.
  TRowListBuilder items(context.get(), counter, "ignored");
  AddReportItems(items, entries);
  IntfPtr<IAccessList> list;
  items.Take(list.Receive());
  std::vector<std::string> shapes;
  for (const TAccessRec& r : sp_test::Records(*list)) {
    EXPECT_EQ(r.Kind, 7);
    EXPECT_EQ(r.Marked, 1);
    shapes.push_back(std::to_string(r.Number) + "|" + r.Caption + "|" + r.Key + "|" + r.Action + "|" + r.ParentKey);
  }
  // Nine entries give six records. The viewlet and the two reports lacking a category or a name
  // are skipped without using up a number, so numbering runs 3 to 8 and counter ends at 9. The
  // dashboard named with two blanks goes to the report runner and keeps its blanks in the caption.
  const std::vector<std::string> expected = {
      "3|Vendas\\(5) Curva|cad.5|_blank," + forms.ReportPreview + "&ID=\"5\"|vendas",
      "4|Painel\\Metas|cad." + crc + "|_blank," + forms.DashboardRunner + "&GUID=\"{A}\"|",
      "5|Metas|cad." + crc + "|_blank," + forms.DashboardRunner + "&GUID=\"{A}\"|",
      "6|Painel\\  |cad." + crc + "|_blank," + forms.ReportRunner + "&GUID=\"{A}\"|",
      "7|Portal\\Inicio|cad." + crc + "|_blank," + forms.PortletRunner + "&GUID=\"{A}\"|",
      "8|Pasta\\Resumo|cad." + crc + "|_blank," + forms.ReportRunner + "&GUID=\"{A}\"|",
  };
  EXPECT_EQ(shapes, expected);
  EXPECT_EQ(counter, 9);
}

// The legacy part of the catalogue, without the server's catalogue rows.
class TLegacyOnly : public TkuvQRMDOCatalog {
 public:
  using TkuvQRMDOCatalog::AppendLegacyItems;
  using TkuvQRMDOCatalog::LoadItemDetails;
  using TkuvQRMDOCatalog::TkuvQRMDOCatalog;
};

// Restricts a single access key, the one the catalogue asks about for legacy report 7, so any
// other report stays visible.
class DenySeven : public Reports::ICatalogAccessRights {
 public:
  bool IsRestricted(const std::string& key) override { return key == "138.7"; }
  std::pair<std::string, std::string> CurrentIdentity() override { return {}; }
};

TEST(QRMDOCatalog, LegacyReportsThroughTheChecker) {
  // Declared before the catalogue because the routine it hands out captures its address; it has to
  // live as long as the catalogue can make calls.
  sp_test::TFakeCalls calls;
  auto report = [](int id, const char* name, int category, const char* categoryDesc) {
    return Row({{"Id", id}, {"Name", name}, {"Desc", ""}, {"CategoryId", category}, {"CategoryDesc", categoryDesc},
                {"Library", "lib"}, {"Module", "mod"}});
  };
  calls.Answers["kuvreports.catalog.ListLegacy"] = {report(5, "Curva", 1, "Vendas"), report(7, "Oculto", 2, "Compras"),
                                                    report(9, "Saldo", 1, "Vendas")};
  calls.Answers["kuvreports.catalog.ReadLegacyHelp"] = {Row({{"HelpContent", "Ajuda"}})};
  TLegacyOnly catalog(calls.Routine());
  // The checker has to be in place before RefreshLegacy, since the next assertion already expects
  // report 7 to be gone.
  catalog.Access = std::make_shared<DenySeven>();
  catalog.RefreshLegacy();
  ASSERT_EQ(catalog.LegacyReports().size(), 2u);  // 7 is denied

  catalog.AppendLegacyItems("", "", "", false);
  ASSERT_EQ(catalog.Count(), 2);
  EXPECT_EQ(catalog.Items[0]->Item.Guid, "qr.report:5");
  EXPECT_EQ(catalog.Items[0]->Item.AuxText1, "5");
  EXPECT_EQ(catalog.Items[0]->Item.AuxText2, "mod");
  EXPECT_EQ(catalog.Items[1]->Item.Guid, "qr.report:9");

  // Each case sets one filter and leaves the others empty, which means no restriction. "vendas%"
  // shows that % is a wildcard and that letter case is ignored, and "9" picks a report by its id.
  struct {
    const char* category;
    const char* key;
    const char* type;
    bool categoriesOnly;
    std::vector<std::string> listed;  // names, or categories of folders
  } cases[] = {
      {"vendas%", "", "", false, {"Curva", "Saldo"}},
      {"Compras", "", "", false, {}},
      {"", "9", "", false, {"Saldo"}},
      {"", "", "qr.report", false, {"Curva", "Saldo"}},
      {"", "", "mda.report", false, {}},
      {"", "", "", true, {"Vendas"}},  // Compras holds only the denied report
  };
  for (const auto& c : cases) {
    // AppendLegacyItems adds to Items, so without clearing, the results of earlier cases would be
    // counted again.
    catalog.Items.clear();
    catalog.AppendLegacyItems(c.category, c.key, c.type, c.categoriesOnly);
    std::vector<std::string> listed;
    // With categoriesOnly the items are folders and carry their text in Category. The two reports
    // in Vendas give one folder.
    for (const auto& item : catalog.Items) listed.push_back(c.categoriesOnly ? item->Item.Category : item->Item.Name);
    EXPECT_EQ(listed, c.listed) << c.category << "|" << c.key << "|" << c.type;
  }

  catalog.Items.clear();
  catalog.AppendLegacyItems("", "5", "", false);
  // Loading the same item twice must ask for the help text once; the recorded calls below show a
  // single ReadLegacyHelp. They also show a single ListLegacy, so the filters above worked on the
  // reports already loaded.
  catalog.LoadItemDetails(*catalog.Items[0]);
  catalog.LoadItemDetails(*catalog.Items[0]);
  EXPECT_EQ(catalog.Items[0]->Item.Description, "Ajuda");
  EXPECT_EQ(calls.Calls, (std::vector<std::string>{"kuvreports.catalog.ListLegacy()",
                                                   "kuvreports.catalog.ReadLegacyHelp(ReportId=5)"}));
}

}  // namespace
}  // namespace kuv
