/*
 * Checks the palette through its text form, its list of repeated colours and its drawn picture.
 * The tests cover the starting entries, loading from text, refused text, loading from the halftone
 * palette, and the swatches with their crosses. Most expected values follow from the split between
 * fixed system entries and free ones.
 */
#include "client/ui/color_palette.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"

namespace kuv {
namespace {

TEST(ColorPalette, StartsWithTheSystemColoursAndGreys) {
  TColorPalette palette;
  std::vector<std::string> lines = palette.PaletteEntries();
  ASSERT_EQ(lines.size(), 256u);
  EXPECT_EQ(lines[0], "0,0,0,0");
  EXPECT_EQ(lines[9], "166,202,240,0");
  // The first free entry: grey 10, with the no-collapse flag as its last field.
  EXPECT_EQ(lines[10], "10,10,10,4");
  EXPECT_EQ(lines[245], "245,245,245,4");
  EXPECT_EQ(lines[246], "255,251,240,0");
  EXPECT_EQ(lines[255], "255,255,255,0");
  EXPECT_EQ(palette.LogPalette().Version, 0x300);
  // Grey 192 repeats the seventh system colour (silver).
  EXPECT_EQ(palette.BadEntries(), std::vector<std::string>{"192"});
  EXPECT_FALSE(palette.IdentityPalette());
}

TEST(ColorPalette, EntriesFromTextKeepTheSystemOnesAndTakeTheFlag) {
  TColorPalette palette;
  std::vector<std::string> lines(256, "1,2,3,0");
  lines[20] = "128,0,0,9";   // repeats entry 1
  lines[30] = "0,128,128,0";  // repeats entry 6
  // Must come before the lines are set, since the flag is stored into the entries as they are
  // read; the 9 and 0 in the text are dropped for it.
  palette.SetPalEntryFlag(TPalEntryFlag::pcReserved);
  palette.SetPaletteEntries(lines);
  std::vector<std::string> now = palette.PaletteEntries();
  EXPECT_EQ(now[0], "0,0,0,0");  // the system entries stay
  EXPECT_EQ(now[20], "128,0,0,1");
  EXPECT_EQ(now[100], "1,2,3,1");
  EXPECT_EQ(palette.BadEntries(), (std::vector<std::string>{"20", "30"}));
  EXPECT_EQ(palette.Palette()->Entries[100], (TPaletteEntry{1, 2, 3, PC_RESERVED}));

  TColorPalette copy;
  copy.Assign(palette);
  EXPECT_EQ(copy.PaletteEntries(), now);
  EXPECT_EQ(copy.PalEntryFlag(), TPalEntryFlag::pcReserved);
}

TEST(ColorPalette, BadTextFailsAndLeavesThePalette) {
  TColorPalette palette;
  std::vector<std::string> before = palette.PaletteEntries();
  palette.SetPaletteEntries({});  // nothing
  try {
    palette.SetPaletteEntries(std::vector<std::string>(255, "1,2,3,0"));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Exactly 256 entries must exist");
  }
  std::vector<std::string> lines(256, "1,2,3,0");
  // Entries 10 to 199 have been read by the time this line fails, so an unchanged palette shows
  // that the partial result was thrown away.
  lines[200] = "1,x,3,0";
  EXPECT_THROW(palette.SetPaletteEntries(lines), Exception);
  EXPECT_EQ(palette.PaletteEntries(), before);
}

TEST(ColorPalette, ImagePaletteAndHalftone) {
  TColorPalette palette;
  palette.SetImagePalette(HalftonePalette());
  // The last field is 0, not 4, because a picture's entries bring their own flags.
  EXPECT_EQ(palette.PaletteEntries()[10], "0,0,0,0");  // the cube's first colour
  // Entry 241 is the sixteenth grey after the cube, 16 * 12 = 192.
  EXPECT_EQ(palette.BadEntries(), (std::vector<std::string>{"10", "241"}));  // black and silver again
  EXPECT_EQ(HalftonePalette().Entries.size(), 256u);
  // The cube's last colour, at 10 + 215.
  EXPECT_EQ(HalftonePalette().Entries[225], (TPaletteEntry{255, 255, 255, 0}));
}

// Swatches of 10 pixels: entry i at (10 (i mod 16), 10 (i div 16)); a
// crossed swatch shows its cross at the centre.
TEST(ColorPalette, DrawsItsEntriesAndCrossesOutTheBadOnes) {
  TColorPalette palette;
  // The filler colour repeats no system colour, so just the two entries set below are crossed out.
  std::vector<std::string> lines(256, "250,240,20,0");
  lines[20] = "128,0,0,0";  // dark red again: crossed in white
  lines[21] = "192,192,192,0";  // silver again: crossed in black
  palette.SetPaletteEntries(lines);
  TCairoDC dc(160, 160);
  palette.Draw(dc, {0, 0, 160, 160});
  struct {
    int32_t Entry;
    TColor Centre, Frame;
  } cases[] = {{0, clBlack, clBlack}, {1, RGB(128, 0, 0), clBlack}, {19, RGB(250, 240, 20), RGB(128, 128, 128)},
               {20, clWhite, RGB(128, 128, 128)}, {21, clBlack, RGB(128, 128, 128)}, {255, clWhite, clBlack}};
  for (const auto& c : cases) {
    // Entry 21, for example, is in column 5 of row 1, so its corner is at (50, 10).
    const int x = 10 * (c.Entry % 16), y = 10 * (c.Entry / 16);
    EXPECT_EQ(dc.GetPixel(x + 5, y + 5), c.Centre) << c.Entry;
    // Swatches are drawn in ascending order, so each one paints over the shared edge of those
    // above and to the left: entry 20 shows grey although entry 4 above it is framed in black.
    EXPECT_EQ(dc.GetPixel(x + 5, y), c.Frame) << c.Entry;  // a swatch's top and left frame are its own
  }
  test::ExpectSamplePictures(PaletteSamples());
}

}  // namespace
}  // namespace kuv
