// The import-table reader over an image laid out by hand, over images that
// are not images, and over damaged copies (linked with the allocation ceiling
// of the fuzz loops).
#include "server/system/image_imports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "server/system/image_for_tests.h"

namespace kuv {
namespace {

using Names = std::vector<std::string>;

TEST(ImageImports, ReadsLibraryNamesInTableOrder) {
  EXPECT_EQ(ReadImageImports(test::ImageImporting({"kernel32.dll", "Mine.DLL", "other.mfe"})),
            (Names{"kernel32.dll", "Mine.DLL", "other.mfe"}));
  EXPECT_EQ(ReadImageImports(test::ImageImporting({})), Names{});
}

TEST(ImageImports, PlusImageUsesItsOwnDirectoryOffset) {
  // The same image with a PE32+ optional header: the directories start 16 bytes later.
  std::string image = test::ImageImporting({"a.dll"});
  image[0x98] = 0x0B;
  image[0x99] = 0x02;
  std::string moved = image;
  std::memcpy(&moved[0x98 + 108], &image[0x98 + 92], 4);
  std::memcpy(&moved[0x98 + 120], &image[0x98 + 104], 8);
  EXPECT_EQ(ReadImageImports(moved), Names{"a.dll"});
  EXPECT_EQ(ReadImageImports(image), Names{}) << "PE32 offsets read as PE32+ find no table";
}

TEST(ImageImports, BytesThatAreNoImageGiveNoNames) {
  std::string image = test::ImageImporting({"a.dll"});
  std::string badPe = image, farPe = image, noSection = image;
  badPe[0x81] = 'X';
  farPe[0x3C] = '\xFF';
  farPe[0x3F] = '\x7F';
  noSection[0x86] = 0;
  for (const std::string& bytes : {std::string(), std::string("MZ"), std::string("ZM") + image.substr(2), badPe,
                                   farPe, noSection, image.substr(0, 0x1F0)})
    EXPECT_EQ(ReadImageImports(bytes), Names{});
}

TEST(ImageImports, UnterminatedNameIsSkipped) {
  std::string image = test::ImageImporting({"a.dll"});
  image.pop_back();  // the name's 0
  EXPECT_EQ(ReadImageImports(image), Names{});
}

TEST(ImageImports, DamagedImagesNeverFault) {
  std::mt19937 random(77);
  const std::string image = test::ImageImporting({"kernel32.dll", "lib!mod.dll", "x.mfe"});
  for (int i = 0; i < 4000; ++i) {
    Names names = ReadImageImports(test::MutateBytes(image, random));
    EXPECT_LE(names.size(), image.size() / 20);
    for (const std::string& name : names) EXPECT_LE(name.size(), 260u);
  }
}

// count descriptors that all name the first one's 260-character name: 20
// bytes of image for 261 bytes of names each. Past 4096 names the image is
// no real one.
TEST(ImageImports, MoreThanFourThousandNamesAreNoImage) {
  auto sharingOneName = [](size_t count) {
    const std::string name(260, 'n');
    std::string image = test::ImageImporting(Names(count, name));
    const size_t table = 0x200;
    for (size_t i = 1; i < count; ++i) std::memcpy(&image[table + i * 20 + 12], &image[table + 12], 4);
    image.resize(table + (count + 1) * 20 + name.size() + 1);  // the first name only
    return image;
  };
  EXPECT_EQ(ReadImageImports(sharingOneName(4096)).size(), 4096u);
  EXPECT_EQ(ReadImageImports(sharingOneName(4097)), Names{});
}

TEST(ImageImports, MissingFileGivesNoNames) { EXPECT_EQ(ReadImageImportsOfFile("/nonexistent/x.dll"), Names{}); }

}  // namespace
}  // namespace kuv
