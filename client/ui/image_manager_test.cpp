/*
 * Drives the image manager through its interface with a notifier that records what it is told.
 * Loads end on the main thread, so a test starts one, pumps main-thread calls until Completed
 * rises, and then compares the recorded events. The fixture gives each test its own scratch
 * folder, and the picture widths (3, 5, 7, 9, 400) show which picture arrived.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "client/ui/image.h"
#include "client/ui/image_cache.h"
#include "client/ui/image_manager.h"
#include "client/ui/picture_fixtures_for_tests.h"
#include "platform/core/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/metafile.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/main_thread.h"
#include "server/common/objects/object_runtime.h"
#include "server/common/objects/stream_istream_adapter.h"

using namespace kuv;

namespace {

// The notifier of a test: what it was told, in order; Fetch as the test says.
class TTestNotifier : public TInterfacedObject, public ILoadNotifier {
 public:
  KUV_INTERFACED(TTestNotifier, ILoadNotifier, INotifier)
  std::function<void(const std::string& location, const std::string& name, IString* path, bool& done)> OnFetch;
  // Answers IsCurrent: true lets a loader use a cached file without fetching.
  bool Current = true;

  void Reserved1() override {}
  void Loaded(IInterface* object) override {
    Image = Supports<IImage>(object);
    Events.push_back(Image ? "Loaded " + std::to_string(Image->GetWidth()) : "Loaded none");
    // Only Loaded counts as completion. A failed fetch sends Failed first and Loaded after it, so
    // waiting for this count sees both events.
    ++Completed;
  }
  void Failed(IString* message, int32_t code) override {
    Events.push_back("Failed " + IStringToStr(message) + " " + std::to_string(code));
  }
  void GetLoadHandle(IntfPtr<IInterface>& handle) override { handle = handle_; }
  // Replacing the handle releases the old one; if that was its last reference, the loader behind
  // it is stopped here.
  void SetLoadHandle(IInterface* handle) override { handle_ = handle; }
  void Progress(int32_t, int32_t) override {}
  void IsCurrent(const char*, const char*, double, int32_t, bool& current) override { current = Current; }
  void Fetch(const char* location, const char* name, IString* path, bool& done) override {
    // Atomic because Fetch is called on the loader's thread while the test reads the count on its
    // own.
    ++Fetches;
    if (OnFetch) OnFetch(location, name, path, done);
  }

  std::vector<std::string> Events;
  IntfPtr<IImage> Image;
  std::atomic<int> Fetches{0};
  int Completed = 0;

 private:
  IntfPtr<IInterface> handle_;
};

class ImageManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's thread has to be the main thread, since it is the one that runs the loaders'
    // queued calls.
    SetMainThread();
    RegisterImageManager();
    manager_ = CreateCOMObjectAs<IImageManager>(kImageManagerModule, kImageManagerClassId);
    ASSERT_TRUE(manager_);
  }

  IntfPtr<TTestNotifier> Notifier() { return IntfPtr<TTestNotifier>(new TTestNotifier); }
  // Fetch that puts a picture file of width w in the scratch folder.
  std::function<void(const std::string&, const std::string&, IString*, bool&)> FetchBmp(int32_t w) {
    return [this, w](const std::string&, const std::string& name, IString* path, bool& done) {
      // The running number keeps two fetches of one name apart. "pics/x.bmp" becomes
      // "fetched-1-x.bmp"; for a name without a slash npos + 1 is 0, so the whole name is kept.
      std::string file = folder_ / ("fetched-" + std::to_string(++fetched_) + "-" + name.substr(name.rfind('/') + 1));
      WriteFileAtomic(file, test::OneRowBmp(w));
      path->SetText(file.c_str());
      done = true;
    };
  }
  void Pump(const std::function<bool()>& done) { ASSERT_TRUE(test::PumpUntil(done)); }

  // Declared before settings_, which takes its path, and so also destroyed after it.
  ScratchFolder folder_;
  test::TImageSettingsScope settings_{folder_.Path()};
  IntfPtr<IImageManager> manager_;
  std::atomic<int> fetched_{0};
};

}  // namespace

TEST_F(ImageManager, FetchedPictureIsCachedAndTheNextLoadHitsTheCacheAtOnce) {
  auto first = Notifier();
  first->OnFetch = FetchBmp(3);
  manager_->Load("srv1", "fotos/a.bmp", first.get());
  Pump([&] { return first->Completed == 1; });
  EXPECT_EQ(first->Events, std::vector<std::string>{"Loaded 3"});
  // The cache file's name is the location followed by the picture's name, with the slash turned
  // into a dot.
  EXPECT_TRUE(FileExists(ImageCacheFolder() + "/srv1fotos.a.bmp"));
  auto second = Notifier();
  manager_->Load("srv1", "fotos/a.bmp", second.get());
  // There is no Pump before this check: a cache hit must have called Loaded by the time Load
  // returns.
  EXPECT_EQ(second->Events, std::vector<std::string>{"Loaded 3"});  // on the caller's thread, at once
  EXPECT_EQ(second->Fetches, 0);
}

// In the first case no OnFetch is set, so done stays false and the load fails. In the second the
// file is fetched, but its 54 + 400 x 3 = 1254 bytes exceed the limit of 1000. The empty location
// keeps both out of the disk cache.
TEST_F(ImageManager, FailuresReachTheNotifierBeforeAnEmptyLoaded) {
  struct Case {
    int32_t MaxSize;
    bool Fetches;
    std::string Failure;
  } cases[] = {
      {0, false, std::string("Failed Não foi possível carregar arquivo 0"_w)},
      {1000, true, std::string("Failed Tamanho não suportado (1 Kb) 0"_w)},
  };
  for (const Case& c : cases) {
    manager_->SetMaxSize(c.MaxSize);
    auto notifier = Notifier();
    if (c.Fetches) notifier->OnFetch = FetchBmp(400);  // 1254 bytes
    manager_->Load("", (folder_ / "nowhere.bmp").c_str(), notifier.get());
    Pump([&] { return notifier->Completed == 1; });
    EXPECT_EQ(notifier->Events, (std::vector<std::string>{c.Failure, "Loaded none"}));
  }
  EXPECT_EQ(manager_->GetMaxSize(), 1000);
}

// The first load is held inside Fetch until the second is about to be asked for, so it is
// certainly running when it gets stopped.
TEST_F(ImageManager, ASecondLoadOnOneNotifierStopsTheFirst) {
  auto notifier = Notifier();
  std::atomic<bool> inFetch{false}, secondAsked{false};
  notifier->OnFetch = [&](const std::string&, const std::string& name, IString* path, bool& done) {
    if (name == "first.bmp") {
      inFetch = true;
      while (!secondAsked) std::this_thread::yield();
      return;  // not done: its failure must reach nobody
    }
    FetchBmp(5)("", name, path, done);
  };
  manager_->Load("", "first.bmp", notifier.get());
  while (!inFetch) std::this_thread::yield();
  // Must be set before the second Load. That call stops the first loader and waits for the lock
  // held around its Fetch, which returns only once this flag is true.
  secondAsked = true;
  manager_->Load("", "second.bmp", notifier.get());
  Pump([&] { return notifier->Completed == 1; });
  // The first load leaves neither a Failed nor an empty Loaded, because its notifier was detached
  // before it ended.
  EXPECT_EQ(notifier->Events, std::vector<std::string>{"Loaded 5"});
}

TEST_F(ImageManager, TwoLoadsOfOnePictureFetchOnceAndLiveImagesAreShared) {
  auto a = Notifier(), b = Notifier(), c = Notifier();
  std::atomic<int> fetches{0};
  // Counts across all the notifiers, unlike Fetches, so a fetch made through any of them shows.
  auto fetch = [&](const std::string& l, const std::string& n, IString* p, bool& d) {
    ++fetches;
    FetchBmp(7)(l, n, p, d);
  };
  for (TTestNotifier* n : {a.get(), b.get(), c.get()}) {
    n->OnFetch = fetch;
  }
  // Without a location nothing is cached: the second load finds the live image.
  manager_->Load("", "pics/x.bmp", a.get());
  // Both loaders use the same mutex name, so the later one waits and then finds the image the
  // earlier one made.
  manager_->Load("", "pics/x.bmp", b.get());
  Pump([&] { return a->Completed == 1 && b->Completed == 1; });
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(a->Image.get(), b->Image.get());
  // Live images match ignoring the case of ASCII letters.
  manager_->Load("", "PICS/X.BMP", c.get());
  Pump([&] { return c->Completed == 1; });
  EXPECT_EQ(fetches, 1);
  // The image is still live because the notifiers a and b hold references to it.
  EXPECT_EQ(c->Image.get(), a->Image.get());
  // Empty location and name find a picture read from a stream.
  TMemoryStream bytes(test::OneRowBmp(9));
  IntfPtr<IImage> streamed;
  manager_->LoadFromStream(StreamToIStream(bytes).get(), streamed);
  auto d = Notifier();
  manager_->Load("", "", d.get());
  Pump([&] { return d->Completed == 1; });
  // Pictures read from a stream are made with an empty location and name, so this load finds that
  // very object as long as streamed holds it.
  EXPECT_EQ(d->Image.get(), streamed.get());
  EXPECT_EQ(d->Fetches, 0);
}

TEST_F(ImageManager, PasteKeepsToMaxSizeAndCopyPutsBitmapsOrMetafiles) {
  TClipboard& clipboard = TClipboard::Instance();
  // Only the address matters: it identifies who has the clipboard open.
  int owner = 0;
  ASSERT_TRUE(clipboard.Open(&owner));
  clipboard.Clear(&owner);
  TBitmap big;
  big.SetPixels(NewPictureRaster(400, 400));  // a 640 KB bitmap
  clipboard.SetBitmap(&owner, big);
  IntfPtr<IImage> image;
  // The clipboard is still held by owner, so the manager's own attempt to open it must fail. The
  // inner handler checks the text and throws again for EXPECT_THROW to see.
  EXPECT_THROW(
      try { manager_->PasteFromClipboard(image); } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Could not open clipboard");
        throw;
      },
      Exception);
  clipboard.Close(&owner);
  IntfPtr<IString> error;
  // The 400 x 400 x 4 = 640,000 bytes of pixels alone are above this limit.
  manager_->SetMaxSize(500000);
  manager_->PasteFromClipboard(image);
  EXPECT_FALSE(image);
  manager_->GetLastError(error);
  EXPECT_EQ(IStringToStr(error.get()), std::string("Tamanho não suportado (500 Kb)"_w));
  manager_->SetMaxSize(0);
  manager_->PasteFromClipboard(image);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 400);
  manager_->GetLastError(error);
  // Each paste clears the last error at its start, so the earlier refusal must not show after a
  // paste that worked.
  EXPECT_EQ(IStringToStr(error.get()), "");

  // A JPEG goes to the clipboard as a bitmap, a metafile as itself.
  auto jpeg = std::make_unique<TJpegImage>();
  jpeg->Assign(big);
  NewImage(std::move(jpeg), "", "")->CopyToClipboard();
  auto metafile = std::make_unique<TMetafile>();
  metafile->Assign(big);
  ASSERT_TRUE(clipboard.Open(&owner));
  EXPECT_TRUE(clipboard.HasFormat(&owner, TClipboardFormat::cfBitmap));
  EXPECT_EQ(clipboard.GetBitmap(&owner)->Width(), 400);
  clipboard.Close(&owner);
  NewImage(std::move(metafile), "", "")->CopyToClipboard();
  ASSERT_TRUE(clipboard.Open(&owner));
  EXPECT_TRUE(clipboard.HasFormat(&owner, TClipboardFormat::cfMetafile));
  // Copying replaces what was there: the bitmap put by the JPEG must be gone, not left beside the
  // metafile.
  EXPECT_FALSE(clipboard.HasFormat(&owner, TClipboardFormat::cfBitmap));
  // The clipboard is one shared instance, so it is emptied for whatever runs next.
  clipboard.Clear(&owner);
  clipboard.Close(&owner);
}
