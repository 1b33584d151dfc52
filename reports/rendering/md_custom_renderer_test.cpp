/*
 * Checks the base renderer through a subclass that adds nothing but a record of its destruction.
 * The tests cover the default answers, the errors of the abstract operations, the stored callback
 * and window handle, and a lifetime that depends on the owner and not on interface references.
 */
#include "reports/rendering/md_custom_renderer.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace kuv::Reports {
namespace {

// A renderer that overrides nothing but its format, and knows when it goes.
class TBareRenderer : public TMDCustomRenderer {
 public:
  explicit TBareRenderer(bool* freed) : TMDCustomRenderer(nullptr), freed_(freed) {}
  // Writes through the pointer, so the flag must outlive the renderer; the tests declare it first
  // for that reason.
  ~TBareRenderer() override { *freed_ = true; }

 private:
  bool* freed_;
};

TEST(CustomRenderer, AnswersTheDefaults) {
  bool freed = false;
  TBareRenderer renderer(&freed);
  IntfPtr<IMDRenderer> contract = Supports<IMDRenderer>(static_cast<IMDRenderer*>(&renderer));
  ASSERT_TRUE(contract);
  EXPECT_FALSE(contract->GetRawData());
  EXPECT_FALSE(renderer.IsRendering());
  EXPECT_EQ(renderer.GetPromptObject(), &renderer);
  EXPECT_EQ(renderer.GetDocument(), nullptr);
  EXPECT_FALSE(contract->GetCallback()) << "no callback before one is set";
  EXPECT_TRUE(renderer.Filters().Count() == 0);
  TMemoryStream stream;
  // Both calls leave the stream untouched, which the size of 0 confirms.
  contract->SetParameters(stream);
  contract->GetParameterModel(stream, true);
  EXPECT_EQ(stream.GetSize(), 0);
}

TEST(CustomRenderer, AbstractOperationsRaiseTheAbstractError) {
  bool freed = false;
  TBareRenderer renderer(&freed);
  TMemoryStream stream;
  IMDRenderer& contract = renderer;
  for (auto call : std::initializer_list<std::function<void()>>{
           [&] { contract.Render(stream); }, [&] { contract.GetFormatName(); }, [&] { renderer.Execute(stream); },
           [&] { renderer.Reserve(); }}) {
    try {
      call();
      // Reached only when the call returned without raising; it ends the test at that operation.
      FAIL();
    } catch (const EAbstractError& e) {
      EXPECT_STREQ(e.what(), "Abstract Error");
    }
  }
}

TEST(CustomRenderer, KeepsTheCallbackItWasGiven) {
  bool freed = false;
  TBareRenderer renderer(&freed);
  int calls = 0;
  renderer.SetCallback([&calls] { ++calls; });
  // The callback counts through a captured reference, so calling what GetCallback returns must
  // raise the test's own counter.
  TMDRenderCallback back = renderer.GetCallback();
  ASSERT_TRUE(back);
  back();
  EXPECT_EQ(calls, 1) << "the same code with the same object";
  renderer.SetUIParent(42);
  EXPECT_EQ(renderer.GetUIParent(), 42u);
}

TEST(CustomRenderer, OnlyItsOwnerFreesIt) {
  bool freed = false;
  auto owner = std::make_unique<TComponent>();
  auto* renderer = owner->Own(std::make_unique<TBareRenderer>(&freed));
  {
    // Leaving the block releases the reference, but Release merely answers -1 and counts nothing.
    IntfPtr<IMDRenderer> held(renderer);
  }
  EXPECT_FALSE(freed) << "the last interface reference does not free it";
  // Own handed the renderer to this component, whose destruction frees it.
  owner.reset();
  EXPECT_TRUE(freed);
}

}  // namespace
}  // namespace kuv::Reports
