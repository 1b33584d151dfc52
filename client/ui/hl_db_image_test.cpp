/*
 * Runs the control against an in-memory data set and checks the picture shown, the link's modified
 * state and the bytes stored. Each fixture picture has its own width, so the width tells which one
 * is on display. The tests act through the menu, keys, messages, mouse and direct calls, while
 * installed handlers stand in for the file dialog, the scanner and the user of a modal window. The
 * fixture wires data set, source and control together before each test and removes the handlers
 * after it.
 */
#include "client/ui/hl_db_image.h"

#include <gtest/gtest.h>

#include <atomic>

#include "client/ui/image_manager.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "platform/controls/input_events.h"
#include "platform/controls/modal_form.h"
#include "platform/controls/open_dialog.h"
#include "platform/data/data_source.h"
#include "platform/data/memory_data_set_for_tests.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/scanner_source.h"
#include "platform/graphics/screen.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"

// The broker bridge's routine, exported by this program: the tests run outside the server.
extern "C" __attribute__((visibility("default"))) bool GetInServerEnv() { return false; }

namespace kuv {
namespace {

// Rows of one blob column "FOTO"; an empty blob reads as null. A blob
// written goes into the record buffer when its stream closes.
class TBlobDataSet : public test::TMemoryDataSet<std::string> {
 public:
  explicit TBlobDataSet(std::vector<std::string> rows)
      : test::TMemoryDataSet<std::string>(std::move(rows), {"FOTO", TFieldType::ftBlob, 0, 1}) {}

  std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) override {
    if (mode == TBlobStreamMode::bmRead) return std::make_unique<TMemoryStream>(Of(ActiveBuffer()).Value);
    CheckEditMode();
    return std::make_unique<TWriteBack>(*this, field);
  }

 protected:
  // Commits on destruction: the bytes reach the record buffer only when the stream is destroyed,
  // which UpdateData does on return through its unique_ptr. The owner and field are held by
  // reference and must outlive the stream, and the active record must not change meanwhile.
  class TWriteBack : public TMemoryStream {
   public:
    TWriteBack(TBlobDataSet& owner, TField& field) : owner_(owner), field_(field) {}
    ~TWriteBack() override {
      Of(owner_.ActiveBuffer()).Value = ToString();
      owner_.DataChanged(field_);
    }

   private:
    TBlobDataSet& owner_;
    TField& field_;
  };
  // False means null, which is how an empty string in a row becomes a null blob.
  bool GetFieldData(TField&, void*) override { return !Of(ActiveBuffer()).Value.empty(); }
  void SetFieldData(TField&, const void*) override {}
};

// The tests recognise a picture by this width.
std::string Bmp(int32_t width) { return test::OneRowBmp(width); }

// An image control on the rows: the first with a 3-pixel picture, then an
// empty blob and a second picture.
class DbImage : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainThread();
    RegisterImageManager();
    form_.SetBounds(0, 0, 300, 300);
    image_.SetParent(&form_);
    other_.SetParent(&form_);
    other_.SetTabStop(true);
    source_.SetDataSet(&data_);
    image_.SetDataSource(&source_);
    image_.SetDataField("FOTO");
    // Opened last, with the control already wired up, so the first record's picture loads through
    // DataChange without a further call.
    data_.Open();
  }
  void TearDown() override {
    // These handlers outlive a test unless removed, and they capture locals of the test body by
    // reference, which are gone by now.
    SetOpenDialogAnswer(nullptr);
    SetScannerSource(nullptr);
    SetModalUser(nullptr);
    image_.SetDataSource(nullptr);
  }
  int32_t PictureWidth() { return image_.Image().Picture() ? image_.Image().Picture()->GetWidth() : 0; }
  // The record's blob after posting.
  std::string Posted() {
    // The row is read after posting because the pending picture is written only on the way to the
    // post.
    data_.Post();
    return data_.rows_[size_t(data_.current_)];
  }
  void ExpectCompressedBitmapContainer(const std::string& blob) {
    // An ASSERT, since byte 38 is read below. On failure it leaves only this helper; the calling
    // test goes on.
    ASSERT_GT(blob.size(), 43u);
    // The length is given because the literal holds a zero byte, at which a plain string
    // conversion would stop. The class name after it is read up to its own zero byte.
    EXPECT_EQ(blob.substr(0, 7), std::string("HLIMG\0\1", 7));
    EXPECT_EQ(std::string(blob.c_str() + 7), "TBitmap");
    EXPECT_NE(blob[38], 0);  // compressed
  }

  // Order matters: settings_ takes folder_'s path when it is built, and image_ is destroyed before
  // the form and source declared above it.
  ScratchFolder folder_;
  test::TImageSettingsScope settings_{folder_.Path()};
  TBlobDataSet data_{{Bmp(3), "", Bmp(5)}};
  TDataSource source_;
  TWinControl form_;
  ThlDBImage image_;
  TWinControl other_;
};

TEST_F(DbImage, ControlMenuAndInnerImage) {
  EXPECT_EQ(image_.Width(), 105);
  EXPECT_EQ(image_.Height(), 105);
  EXPECT_TRUE(image_.TabStop());
  EXPECT_EQ(image_.Image().BoundsRect(), (TRect{2, 2, 103, 103}));  // inside the client edge
  EXPECT_TRUE(image_.Image().Stretch());
  image_.SetBorderStyle(TBorderStyle::bsNone);
  EXPECT_EQ(image_.Image().BoundsRect(), (TRect{0, 0, 105, 105}));
  const char* expected[][2] = {{"MenuItem0", "Abrir..."}, {"MenuItem1", "Capturar"}, {"", "-"},
                               {"MenuItem2", "Cortar"},   {"MenuItem3", "Copiar"},   {"MenuItem4", "Colar"},
                               {"MenuItem5", "Apagar"},   {"MenuItem6", "Zoom"}};
  ASSERT_EQ(image_.PopupMenu().Count(), 8);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(image_.PopupMenu().Items(i)->Name(), expected[i][0]);
    EXPECT_EQ(image_.PopupMenu().Items(i)->Caption, expected[i][1]);
  }
  EXPECT_EQ(image_.PopupMenu().DefaultItem(), image_.PopupMenu().Items(0));
  EXPECT_EQ(image_.Perform(CM_GETDATALINK), reinterpret_cast<intptr_t>(&image_.DataLink()));
  // A double click over the picture reaches the control and opens the dialog.
  std::string title, filter;
  // Returning nullopt plays a user who cancels, so only the dialog's title and filter are
  // recorded.
  SetOpenDialogAnswer([&](const TOpenDialog& d) -> std::optional<std::string> {
    title = d.Title;
    filter = d.Filter;
    return std::nullopt;
  });
  int dblClicks = 0;
  image_.OnDblClick = [&](TControl*) { ++dblClicks; };
  MouseDoubleClick(form_, {50, 50});
  EXPECT_EQ(title, "Abrir imagem");
  EXPECT_EQ(filter, "Imagens |*.BMP;*.JPG;*.GIF;*.IMG;*.WMF;*.ICO");
  EXPECT_EQ(dblClicks, 1);
  EXPECT_TRUE(image_.Focused());
}

TEST_F(DbImage, NullAndEmptyBlobsShowNothing) {
  EXPECT_EQ(PictureWidth(), 3);
  EXPECT_TRUE(image_.PictureLoaded());
  data_.Next();
  EXPECT_FALSE(image_.Image().Picture());
  // Loaded means that the record has been read, even when it held no picture.
  EXPECT_TRUE(image_.PictureLoaded());
  data_.Next();
  EXPECT_EQ(PictureWidth(), 5);
}

TEST_F(DbImage, TheFirstChangeMarksTheRecordModifiedOnlyWithAutoDisplay) {
  image_.Delete();  // the record's picture was loaded: this is a change
  EXPECT_TRUE(image_.DataLink().IsModified());
  data_.Cancel();
  image_.SetAutoDisplay(false);
  data_.Next();
  EXPECT_FALSE(image_.PictureLoaded());
  // Moving on with automatic display off left the flag down, so this first change only raises it;
  // the second Delete below is the one that marks the record modified.
  image_.Delete();
  EXPECT_FALSE(image_.DataLink().IsModified());
  EXPECT_TRUE(image_.PictureLoaded());
  image_.Delete();
  EXPECT_TRUE(image_.DataLink().IsModified());
  image_.SetAutoDisplay(true);  // loads at once
}

TEST_F(DbImage, AnOpenedBmpIsStoredAsACompressedContainer) {
  const std::string path = folder_ / "foto.bmp";
  folder_.Put("foto.bmp", Bmp(4));
  SetOpenDialogAnswer([&](const TOpenDialog&) -> std::optional<std::string> { return path; });
  image_.PopupMenu().Items(ThlDBImage::maOpen)->Click();
  EXPECT_EQ(data_.State(), TDataSetState::dsEdit);
  // The file is not read by the time the click returns; messages must be pumped until loading
  // ends, before the width is checked and the record posted.
  ASSERT_TRUE(test::PumpUntil([&] { return !image_.Image().Loading(); }));
  EXPECT_EQ(PictureWidth(), 4);
  std::string blob = Posted();
  ExpectCompressedBitmapContainer(blob);
  EXPECT_EQ(image_.DataLink().IsModified(), false);
  EXPECT_EQ(PictureWidth(), 4);  // read back from the stored container
}

TEST_F(DbImage, AScannedPictureIsStoredTheSameWay) {
  SetScannerSource([] {
    auto bitmap = std::make_unique<TBitmap>();
    TMemoryStream bytes(Bmp(6));
    bitmap->LoadFromStream(bytes);
    return bitmap;
  });
  image_.Capture();
  EXPECT_EQ(PictureWidth(), 6);
  EXPECT_TRUE(image_.DataLink().IsModified());
  ExpectCompressedBitmapContainer(Posted());
  SetScannerSource(nullptr);  // no device: nothing
  // Emptied first, so that a picture after the next Capture could only have come from the scanner.
  image_.Delete();
  image_.Capture();
  EXPECT_FALSE(image_.Image().Picture());
}

TEST_F(DbImage, WithoutEditingOnlyCopyAndZoomWork) {
  // Each pass blocks editing in one way and leaves the other open, so neither can hide a failure
  // of the other.
  for (bool linkReadOnly : {true, false}) {
    SCOPED_TRACE(linkReadOnly ? "read-only link" : "read-only field");
    image_.SetReadOnly(linkReadOnly);
    image_.Field()->ReadOnly = !linkReadOnly;
    // Counts dialog and scanner requests together; zero shows that the edit check comes before
    // either is asked.
    int asked = 0;
    SetOpenDialogAnswer([&](const TOpenDialog&) -> std::optional<std::string> {
      ++asked;
      return std::nullopt;
    });
    SetScannerSource([&]() -> std::unique_ptr<TBitmap> {
      ++asked;
      return nullptr;
    });
    for (int32_t item : {ThlDBImage::maOpen, ThlDBImage::maCapture, ThlDBImage::maCut, ThlDBImage::maPaste,
                         ThlDBImage::maDelete})
      image_.PopupMenu().Items(item)->Click();
    KeyDown(form_, VK_DELETE);
    image_.Perform(WM_CUT);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(PictureWidth(), 3);
    EXPECT_EQ(data_.State(), TDataSetState::dsBrowse);
    // Copy works.
    int owner = 0;
    TClipboard& clipboard = TClipboard::Instance();
    // The clipboard is emptied first, so a bitmap found after the click must come from this copy.
    ASSERT_TRUE(clipboard.Open(&owner));
    clipboard.Clear(&owner);
    clipboard.Close(&owner);
    image_.PopupMenu().Items(ThlDBImage::maCopy)->Click();
    ASSERT_TRUE(clipboard.Open(&owner));
    EXPECT_TRUE(clipboard.HasFormat(&owner, TClipboardFormat::cfBitmap));
    clipboard.Close(&owner);
    // Zoom works: a stay-on-top window of two thirds of the desktop with a copy of the picture.
    int shown = 0;
    SetModalUser([&](TCustomForm& window) {
      ++shown;
      EXPECT_EQ(window.Caption(), "Zoom de imagem");
      EXPECT_EQ(window.FormStyle(), TFormStyle::fsStayOnTop);
      // Two thirds of a 1280 by 800 screen is 853 by 533 in whole numbers; half of the remaining
      // 427 and 267 gives 213 and 133.
      EXPECT_EQ(window.BoundsRect(), (TRect{213, 133, 213 + 853, 133 + 533}));
      ASSERT_EQ(window.ControlCount(), 1);
      auto* zoomed = dynamic_cast<TdmImage*>(window.Controls(0));
      ASSERT_TRUE(zoomed && zoomed->Picture());
      EXPECT_EQ(zoomed->Picture()->GetWidth(), 3);
      EXPECT_EQ(zoomed->BoundsRect(), window.ClientRect());
    });
    image_.PopupMenu().Items(ThlDBImage::maZoom)->Click();
    // Without this count the checks inside the handler could be skipped unnoticed, as they run
    // only if a window is shown.
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(DbImage, KeysAndClipboardMessages) {
  image_.SetFocus();
  KeyDown(form_, VK_DELETE, ssShift);  // cut: copy, then delete
  EXPECT_FALSE(image_.Image().Picture());
  // Getting the 3-pixel picture back proves that the cut copied before it deleted.
  image_.Perform(WM_PASTE);
  EXPECT_EQ(PictureWidth(), 3);
  TypeChar(form_, 27);  // Esc: the link resets the record's picture state
  EXPECT_FALSE(image_.DataLink().IsModified());
  KeyDown(form_, VK_DELETE);
  EXPECT_FALSE(image_.Image().Picture());
  KeyDown(form_, VK_INSERT, ssShift);
  EXPECT_EQ(PictureWidth(), 3);
}

TEST_F(DbImage, AnUnreadableBlobIsAnInvalidPicture) {
  data_.rows_[1] = "not a picture at all";
  // With automatic display on, moving to the row would already try to load it; off, the error
  // comes from the explicit call below.
  image_.SetAutoDisplay(false);
  data_.Next();
  try {
    image_.LoadPicture();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Imagem inválida!"_w));
  }
  // The exception left LoadPicture before PictureChanged, so the record still counts as not
  // loaded.
  EXPECT_FALSE(image_.PictureLoaded());
}

TEST_F(DbImage, LeavingWritesTheRecordAndKeepsTheFocusWhenThatFails) {
  image_.SetFocus();
  image_.Delete();
  // Replaces the control's own handler. The Delete above marked the record modified, so leaving
  // makes the link call this one, and its exception passes through DoExit to the SetFocus call.
  image_.DataLink().OnUpdateData = [](TFieldDataLink&) { throw Exception("falhou"); };
  EXPECT_THROW(other_.SetFocus(), Exception);
  EXPECT_TRUE(image_.Focused());
}

}  // namespace
}  // namespace kuv
