#pragma once
// Tests only: picture files written by hand from the formats' tables.
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "client/ui/document_interfaces.h"
#include "server/common/objects/main_thread.h"

namespace kuv::test {

inline std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A width x 1 24-bit BMP file whose row is rowBytes (padded to 4 bytes with
// 0x40), or width pixels of 0x404040 when rowBytes is empty.
inline std::string OneRowBmp(int32_t width, std::string rowBytes = {}) {
  const int32_t stride = (width * 3 + 3) / 4 * 4;
  rowBytes.resize(static_cast<size_t>(stride), '\x40');
  return "BM" + Le32(uint32_t(54 + stride)) + Le32(0) + Le32(54) + Le32(40) + Le32(uint32_t(width)) + Le32(1) +
         std::string("\1\0\x18\0", 4) + std::string(24, '\0') + rowBytes;
}

// The settings registry and the image disk cache in a test's folder, for
// the scope's life.
class TImageSettingsScope {
 public:
  explicit TImageSettingsScope(const std::string& folder) {
    setenv("KUV_REGISTRY_FILE", (folder + "/registry").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  }
  ~TImageSettingsScope() {
    unsetenv("KUV_REGISTRY_FILE");
    unsetenv("XDG_CACHE_HOME");
  }
  TImageSettingsScope(const TImageSettingsScope&) = delete;
  TImageSettingsScope& operator=(const TImageSettingsScope&) = delete;
};

// Runs the main thread's calls until done answers true or 20 s passed;
// answers done().
inline bool PumpUntil(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < until) CheckSynchronize(5);
  return done();
}

// A loaded picture of a test's own, width x height, that draws nothing;
// tests override what they watch.
class TTestImage : public TInterfacedObject, public IImage {
 public:
  KUV_INTERFACED(TTestImage, IImage)
  TTestImage(int32_t width, int32_t height) : width_(width), height_(height) {}
  void Draw(TDeviceContext*, int32_t, int32_t) override {}
  void StretchDraw(TDeviceContext*, int32_t, int32_t, int32_t, int32_t) override {}
  void DrawFitted(TDeviceContext*, int32_t, int32_t, int32_t, int32_t) override {}
  void DrawPart(TDeviceContext*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  THandle DrawFrame(THandle animation, HWND, int32_t, int32_t, int32_t, int32_t) override { return animation; }
  void StopAnimation(THandle) override {}
  void BeforeScroll(THandle) override {}
  bool IsAnimated() override { return false; }
  int32_t GetWidth() override { return width_; }
  int32_t GetHeight() override { return height_; }
  void SaveToStream(IStream*, bool, bool, int32_t) override {}
  void SetTransparent(bool) override {}
  bool GetTransparent() override { return false; }
  void SetNaturalSize(bool) override {}
  bool GetNaturalSize() override { return false; }
  void CopyToClipboard() override {}
  void Reserved17() override {}

 private:
  int32_t width_, height_;
};

}  // namespace kuv::test
