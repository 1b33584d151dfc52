/*
 * Keeps a picture as a run of enhanced-metafile records, without header or end-of-file record, and
 * replays or saves them. Records arrive by loading, by copying from another metafile, or through a
 * canvas that hands each one to AddRecord. The full file is built on demand by SavedBytes and kept
 * in encoded_, with its hash beside it. Whatever changes the size or the records must drop both,
 * so an empty encoded_ means that the file has to be built again.
 */
#include "platform/graphics/metafile.h"

#include <cmath>

#include "platform/core/stream_rest.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/emf_canvas.h"
#include "platform/graphics/emf_format.h"
#include "platform/graphics/emf_player.h"
#include "platform/graphics/kmf_reader.h"
#include "platform/graphics/picture_bytes.h"

namespace kuv {

namespace {

constexpr const char* kMetafileWhat = "Metafile";
// Object handles the canvas uses: two each for pens, brushes and fonts, and 0.
constexpr uint16_t kHandles = 7;
constexpr int32_t kHundredthsOfMmPerInch = 2540, kPixelsPerInch = 96;

// The header gives the frame in hundredths of a millimetre. 100 pixels become 2646, and PixelsOf
// turns 2646 back into 100; a pixel is over 26 units, so rounding to whole units does not lose
// one.
int32_t FrameOf(int pixels) { return int32_t(std::lrint(double(pixels) * kHundredthsOfMmPerInch / kPixelsPerInch)); }
int PixelsOf(int64_t frame) { return int(std::lrint(double(frame) * kPixelsPerInch / kHundredthsOfMmPerInch)); }

}  // namespace

bool IsEnhancedMetafile(std::string_view head) {
  // Readers that sniff a fixed head may hold only the first bytes of the
  // signature (at 40): three of them do.
  constexpr size_t kSignatureAt = 40, kEnough = 3;
  if (head.size() < kSignatureAt + kEnough) return false;
  TPictureReader in(head, kMetafileWhat);
  if (in.U32() != emf::kHeader) return false;
  std::string_view signature = head.substr(kSignatureAt, 4);
  // Compares as many signature bytes as the head holds: a 43-byte head is matched against \" EM\"
  // alone.
  return std::string_view(" EMF").substr(0, signature.size()) == signature;
}

// Changes the size only and leaves the records; callers that start a new picture clear those
// themselves.
void TMetafile::SetSize(int width, int height) {
  CheckPictureSize(width, height);
  width_ = width;
  height_ = height;
  encoded_.clear();
  hashed_ = false;
}

void TMetafile::AddRecord(uint32_t type, std::string_view fields) {
  TPictureWriter out;
  out.U32(type);
  // The record size counts the type and size fields too: 12 bytes of fields make a record of 20.
  out.U32(uint32_t(8 + fields.size()));
  out.Bytes(fields);
  records_ += out.Out();
  ++count_;
  encoded_.clear();
  hashed_ = false;
}

void TMetafile::LoadFromStream(TStream& stream) {
  std::string bytes = ReadRestOfStream(stream);
  if (bytes.compare(0, 4, "KMF1") == 0) return LoadKmf(bytes);
  if (!IsEnhancedMetafile(bytes)) throw Exception("Metafile is not valid: not an enhanced metafile");
  LoadEnhanced(std::move(bytes));
}

void TMetafile::LoadEnhanced(std::string bytes) {
  TPictureReader in(bytes, kMetafileWhat);
  in.U32();
  uint32_t headerSize = in.U32();
  if (headerSize < 88 || headerSize % 4 != 0 || headerSize > bytes.size()) in.Truncated();
  in.Seek(24);
  // 64-bit, because the difference of two i32 sides can exceed 32 bits.
  int64_t frameLeft = in.I32(), frameTop = in.I32(), frameRight = in.I32(), frameBottom = in.I32();
  int width = PixelsOf(frameRight - frameLeft), height = PixelsOf(frameBottom - frameTop);
  std::string_view body = std::string_view(bytes).substr(headerSize);
  // Without a context the records are checked, not drawn. This and the size check in SetSize come
  // before any member changes, so a file that fails them leaves the metafile as it was.
  TEmfRecordsRead read = PlayEmfRecords(body, nullptr);
  SetSize(width, height);
  records_ = std::string(body.substr(0, read.Bytes));
  count_ = read.Count;
  // Comes last: body points into bytes, and SetSize has just cleared encoded_. Keeping the
  // original bytes lets an unedited file be saved unchanged.
  encoded_ = std::move(bytes);
}

void TMetafile::LoadKmf(const std::string& bytes) {
  TKmfContent content = ReadKmf(bytes);
  SetSize(content.Width, content.Height);
  records_.clear();
  count_ = 0;
  auto canvas = NewCanvas();
  for (const TKmfRecord& record : content.Records) {
    // A record sets only the state it needs, so each is played between a save and a restore to
    // keep its pen, brush or font from reaching the next.
    canvas->SaveDC();
    PlayKmfRecord(record, canvas.get());
    canvas->RestoreDC();
  }
}

void TMetafile::SaveToStream(TStream& stream) {
  const std::string& bytes = SavedBytes();
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

const std::string& TMetafile::SavedBytes() {
  if (encoded_.empty()) {
    TPictureWriter eof;
    eof.U32(emf::kEof);
    eof.U32(20);
    eof.U32(0);
    eof.U32(16);
    eof.U32(20);
    // The header states the size of the whole file, so the end-of-file record is built first to be
    // counted.
    const uint32_t fileBytes = uint32_t(emf::kHeaderSize + records_.size() + eof.Out().size());
    TPictureWriter out;
    out.U32(emf::kHeader);
    out.U32(emf::kHeaderSize);
    // The bounds are inclusive pixels, so a width of 100 ends at 99; the frame below uses the full
    // width.
    for (int32_t side : {0, 0, width_ - 1, height_ - 1}) out.I32(side);
    for (int32_t side : {0, 0, FrameOf(width_), FrameOf(height_)}) out.I32(side);
    out.U32(emf::kSignature);
    out.U32(0x10000);
    out.U32(fileBytes);
    // The header and the end-of-file record count as records too, but count_ leaves them out.
    out.U32(uint32_t(count_ + 2));
    out.U16(kHandles);
    out.U16(0);
    for (int i = 0; i < 3; ++i) out.U32(0);  // no description, no palette
    out.I32(emf::kDevicePixels);
    out.I32(emf::kDevicePixels);
    out.I32(emf::kDeviceMillimetres);
    out.I32(emf::kDeviceMillimetres);
    for (int i = 0; i < 3; ++i) out.U32(0);  // no pixel format, no OpenGL
    out.I32(emf::kDeviceMillimetres * 1000);
    out.I32(emf::kDeviceMillimetres * 1000);
    out.Bytes(records_);
    out.Bytes(eof.Out());
    encoded_ = std::move(out.Out());
  }
  return encoded_;
}

size_t TMetafile::SavedBytesHash() {
  // Taken before hashed_ is looked at, so that the hash is made from the current bytes.
  const std::string& bytes = SavedBytes();
  if (!hashed_) {
    encodedHash_ = std::hash<std::string_view>()(bytes);
    hashed_ = true;
  }
  return encodedHash_;
}

void TMetafile::Play(TDeviceContext& dc) const {
  // Puts the caller's state back after the replay, whatever the records selected.
  dc.SaveDC();
  PlayEmfRecords(records_, &dc);
  dc.RestoreDC();
}

std::unique_ptr<TCairoDC> TMetafile::Rasterize() {
  auto raster = NewPictureRaster(width_, height_);
  Play(*raster);
  return raster;
}

void TMetafile::Draw(TDeviceContext& dc, const TRect& dest) {
  if (Empty()) return;
  auto raster = Rasterize();
  dc.AlphaBlend(*raster, {0, 0, width_, height_}, dest, 255);
}

void TMetafile::Assign(TGraphic& source) {
  // Another metafile's records copy as they are: the picture stays vector,
  // and no raster of its size is made.
  if (auto* metafile = dynamic_cast<TMetafile*>(&source)) {
    if (metafile == this) return;
    width_ = metafile->width_;
    height_ = metafile->height_;
    records_ = metafile->records_;
    count_ = metafile->count_;
    // The finished file and its hash go along, so a copy neither encodes nor hashes again.
    encoded_ = metafile->encoded_;
    encodedHash_ = metafile->encodedHash_;
    hashed_ = metafile->hashed_;
    return;
  }
  SetSize(source.Width(), source.Height());
  // SetSize keeps the old records, and the canvas appends; without this the new picture would be
  // drawn over the old one.
  records_.clear();
  count_ = 0;
  auto canvas = NewCanvas();
  source.Draw(*canvas, {0, 0, width_, height_});
}

std::unique_ptr<TDeviceContext> TMetafile::NewCanvas() {
  // The canvas calls back through this, so the metafile must outlive it and stay at its address.
  return std::make_unique<TEmfCanvas>([this](uint32_t type, const std::string& fields) { AddRecord(type, fields); });
}

}  // namespace kuv
