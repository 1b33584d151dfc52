#include "reports/rendering/pages/gm_object_pool.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <thread>
#include <vector>

#include "reports/rendering/pages/gm_text_objects.h"

namespace kuv {
namespace {

TEST(GmObjectPoolTest, FreedBlocksServeTheNextObjectOfTheirSize) {
  void* first = AllocatePageObject(200);
  FreePageObject(first, 200);
  void* other = AllocatePageObject(400);
  void* again = AllocatePageObject(196);  // the same 16-byte class
  EXPECT_EQ(again, first);
  EXPECT_NE(other, first);
  FreePageObject(other, 400);
  FreePageObject(again, 196);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(again));  // a use after free still shows
#endif
}

// A page of objects made on one thread and freed on another, then the
// pool's thread ends: every block goes back once.
TEST(GmObjectPoolTest, ObjectsCrossThreads) {
  TGmResourceTable resources;
  std::vector<std::unique_ptr<TGmTextBoxObject>> page;
  std::thread([&] {
    for (int i = 0; i < 500; ++i) page.push_back(std::make_unique<TGmTextBoxObject>(resources));
    page[0]->SetText("kept after its thread ended");
  }).join();
  EXPECT_EQ(page[0]->Text(), "kept after its thread ended");
  std::thread([&] { page.clear(); }).join();
  auto made = std::make_unique<TGmTextBoxObject>(resources);
  EXPECT_EQ(made->ObjectID(), gmTextBox);
}

}  // namespace
}  // namespace kuv
