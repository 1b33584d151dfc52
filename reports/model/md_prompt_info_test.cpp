// The prompt-information stream read from hand-written bytes and written
// back byte for byte, its refusals, damaged streams, and the window
// factory registries.
#include "reports/model/md_prompt_info.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "reports/model/md_ui_registry.h"
#include "server/common/streams/stream_test_util.h"

namespace kuv::Reports {
namespace {

// Six header bytes, then five little-endian 32-bit zeros: the lengths of the three strings, the
// filter count and the data area count. The header is the four letters, a 00 that belongs to the
// signature, and the version byte 01, so the whole is 6 + 5 * 4 = 26 bytes.
const char* const kEmpty = "4D44504900 01  00000000 00000000 00000000  00000000  00000000";
// Universe "q", one filter "A" = "1", no areas.
const char* const kOneFilter =
    "4D4450490001 01000000 71 00000000 00000000 01000000 01000000 41 02 01000000 01000000 31 00000000";
// Model "m", description "d", no filters; one area ("x", "") with the
// fields caption "C" of "E" (selected) and "D" of "F" (aux text "a", aux flag 7).
const char* const kOneArea =
    "4D4450490001  00000000  01000000 6D  01000000 64  00000000"
    "  01000000  01000000 78  00000000  02000000"
    "  01000000 43  00000000  01000000 45  01 00"
    "  01000000 44  01000000 61  01000000 46  00 07";

// Writes into a fresh stream, so the result holds one saved form and nothing of an earlier call.
std::string Saved(const TMDPromptInfo& info) {
  TMemoryStream stream;
  info.SaveToStream(stream);
  return stream.ToString();
}

// A raise from LoadFromStream passes on to the caller, while info keeps whatever had been read by
// then.
void LoadBytes(TMDPromptInfo& info, const std::string& bytes) {
  TMemoryStream stream(bytes);
  info.LoadFromStream(stream);
}

// One object serves all three forms, so each load must replace what the one before left: the
// filter of the second stream is gone after the third.
TEST(PromptInfoTest, HandWrittenStreamsReadAndWriteByteForByte) {
  TMDPromptInfo info;
  EXPECT_EQ(Saved(info), HexBytes(kEmpty));
  EXPECT_EQ(Saved(info).size(), 26u);

  LoadBytes(info, HexBytes(kOneFilter));
  EXPECT_EQ(info.Universe, "q");
  ASSERT_EQ(info.Filters.Count(), 1);
  EXPECT_EQ(info.Filters.Item(0).Variable, "A");
  EXPECT_EQ(info.Filters.Item(0).Operator, MDModel::sfoEqual);
  EXPECT_EQ(info.Filters.Item(0).Values, MDModel::TStringList{"1"});
  EXPECT_EQ(Saved(info), HexBytes(kOneFilter));
  // Header 6, universe 4 + 1, two empty strings 8, filter count 4, name 4 + 1, operator 1, value
  // count 4, value 4 + 1 and area count 4 make 42 bytes.
  EXPECT_EQ(Saved(info).size(), 42u);

  LoadBytes(info, HexBytes(kOneArea));
  EXPECT_EQ(info.Universe, "");
  EXPECT_EQ(info.ParamsModel, "m");
  EXPECT_EQ(info.Description, "d");
  EXPECT_EQ(info.Filters.Count(), 0);
  ASSERT_EQ(info.DataAreas.Count(), 1);
  const TMDDataAreaInfo& area = info.DataAreas.Item(0);
  EXPECT_EQ(area.FirstText, "x");
  ASSERT_EQ(area.Fields.Count(), 2);
  EXPECT_EQ(area.Fields.Item(0).Caption, "C");
  EXPECT_EQ(area.Fields.Item(0).Expression, "E");
  EXPECT_EQ(area.Fields.Item(0).Selected, 1);
  EXPECT_EQ(area.Fields.Item(1).AuxText, "a");
  EXPECT_EQ(area.Fields.Item(1).AuxFlag, 7);
  EXPECT_EQ(Saved(info), HexBytes(kOneArea));
}

TEST(PromptInfoTest, LaterVersionsReadAsTheFirst) {
  std::string bytes = HexBytes(kOneFilter);
  // Byte 5 is the version, after the four letters and the 00. Saving writes 1 again, so the result
  // equals the unpatched bytes.
  bytes[5] = 2;
  TMDPromptInfo info;
  LoadBytes(info, bytes);
  EXPECT_EQ(info.Universe, "q");
  EXPECT_EQ(Saved(info), HexBytes(kOneFilter));
}

// Each case starts from an object with old contents, so the values left afterwards show how far
// the read got. A string is replaced as soon as it is read, a list only once it is whole: with
// operator 7 the old filter stays, while a filter count of 0 empties the list before the bad area
// count raises.
TEST(PromptInfoTest, BadStreamsRaiseAndKeepWhatWasReadBefore) {
  const std::string size = "Invalid string size reading string in TkuvStream.ReadString";
  const struct {
    const char* Bytes;
    std::string Error;
    const char* Universe;  // after the failure
    int Filters;
  } cases[] = {
      {"4D44504901 01", "Invalid signature reading prompt info", "old", 1},
      {"4D445049", "Invalid signature reading prompt info", "old", 1},
      {"4D44504900 00", "Unsupported version reading prompt info (0)", "old", 1},
      {"4D44504900", "Stream read error", "old", 1},
      {"4D44504900 01  FFFFFFFF", size, "old", 1},
      {"4D44504900 01  01000000 71  05000000 6D", size, "q", 1},
      {"4D44504900 01  01000000 71 00000000 00000000  01000000 01000000 41 07 00000000", "Invalid simple filter operator: 7",
       "q", 1},
      {"4D44504900 01  01000000 71 00000000 00000000 00000000  FFFFFF7F", "Invalid data area count: 2147483647", "q", 0},
      {"4D44504900 01  01000000 71 00000000 00000000 00000000  01000000 00000000 00000000 10000000",
       "Invalid field count: 16", "q", 0},
  };
  for (const auto& c : cases) {
    TMDPromptInfo info;
    info.Universe = "old";
    info.Filters.AddFilter().Variable = "old";
    info.DataAreas.AddItem();
    EXPECT_EQ(ErrorOf([&] { LoadBytes(info, HexBytes(c.Bytes)); }), c.Error) << c.Bytes;
    EXPECT_EQ(info.Universe, c.Universe) << c.Bytes;
    EXPECT_EQ(info.Filters.Count(), c.Filters) << c.Bytes;
    // No case gets through its data areas, so the one old area must still be there.
    EXPECT_EQ(info.DataAreas.Count(), 1) << c.Bytes;
  }
}

TEST(PromptInfoTest, FuzzedStreamsLoadOrRaise) {
  const std::string valid = HexBytes(kOneArea);
  // The fixed seed gives each run the same sequence, so a failing round can be repeated.
  std::mt19937 random(4147);
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = test::MutateBytes(valid, random);
    TMDPromptInfo info;
    // Only Exception counts as a refusal; anything else thrown ends the test as a failure.
    try {
      LoadBytes(info, bytes);
    } catch (const Exception&) {
      continue;
    }
    // What reads whole writes back within the bytes it came from.
    EXPECT_LE(Saved(info).size(), bytes.size());
  }
}

class TNoPreview : public TInterfacedObject, public IMDPreviewUIFactory {
 public:
  // The factory interface has no GUID: only IInterface is answered.
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    *obj = iid == IID_IInterface ? static_cast<IInterface*>(this) : nullptr;
    // A refused query leaves the pointer null and takes no reference; a granted one is counted for
    // the caller, who must release it.
    if (!*obj) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  int32_t AddRef() override { return DoAddRef(); }
  int32_t Release() override { return DoRelease(); }
  IntfPtr<IMDPreviewUI> CreatePreviewUI() override { return {}; }
};

// A name registered twice keeps both entries, in the order of registration. Freeing at the end
// empties the preview and the prompt registries, so these factories do not reach a later test in
// the same process.
TEST(PreviewUIRegistryTest, KeepsEveryRegistrationAndFreesThemAtUnload) {
  const IntfPtr<IMDPreviewUIFactory> first(new TNoPreview());
  const IntfPtr<IMDPreviewUIFactory> second(new TNoPreview());
  RegisterPreviewUI("html", first);
  RegisterPreviewUI("html", second);
  const std::vector<TPreviewUIReg> entries = PreviewUIs();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "html");
  EXPECT_EQ(entries[0].Factory.get(), first.get());
  EXPECT_EQ(entries[1].Factory.get(), second.get());
  FreeUIRegistries();
  EXPECT_TRUE(PreviewUIs().empty());
  EXPECT_TRUE(PromptUIs().empty());
}

}  // namespace
}  // namespace kuv::Reports
