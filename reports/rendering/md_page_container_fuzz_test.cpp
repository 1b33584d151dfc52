// Damaged containers: each reads or raises kuv::Exception, never crashes,
// reads out of bounds or over-allocates. The damage is done to the
// inflated sections (then compressed again), where the counts and lengths
// lie, and to the compressed bytes.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "reports/rendering/md_page_container.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/zlib_streams.h"

using namespace kuv;
using namespace kuv::Reports;

namespace {

std::string ValidSections() {
  TMDNavigationTree tree;
  tree.OpenNode(nkBodyItem, "Vendas", 10, 1);
  tree.OpenNode(nkTableGroup, "Sul", 20, 1);
  TMDDrillMap drillMap;
  drillMap.BeginWrite();
  drillMap.AddEntry("ROOT", {1, 2}, 3);
  drillMap.AddEntry("ROOTXSUBRS_1", {4}, 0);
  TGmPageList pages;
  pages.NewPage();
  pages.Canvas().TextBox("Caixa", gmMillimeters, 10, 20, 60, 0);
  TMemoryStream container;
  WritePageContainer(container, tree, drillMap, pages, nullptr);
  return Testing::Inflated(container.ToString());
}

// The number of pages read.
int32_t ReadContainer(const std::string& container) {
  TMemoryStream input(container);
  TMDNavigationTree tree;
  TMDDrillMap drillMap;
  TGmPageList pages;
  TMemoryStream data;
  ReadPageContainer(input, tree, drillMap, pages, data);
  data.SetPosition(0);
  TkuvRecordset recordset;
  recordset.LoadFromStream(data, true, TkuvRecordset::TStreamOrigin::Outside);
  return pages.Count();
}

}  // namespace

TEST(PageContainerFuzz, DamagedContainersReadOrRaise) {
  const std::string sections = ValidSections();
  ASSERT_EQ(ReadContainer(Testing::Deflated(sections)), 1) << "the undamaged container must read whole";
  std::mt19937 random(93);
  for (int i = 0; i < 1500; ++i) {
    try {
      ReadContainer(Testing::Deflated(test::MutateBytes(sections, random)));
    } catch (const Exception&) {
    }
    try {
      ReadContainer(test::MutateBytes(Testing::Deflated(sections), random));
    } catch (const Exception&) {
    }
  }
}
