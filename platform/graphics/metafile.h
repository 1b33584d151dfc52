#pragma once
// TMetafile: the vector picture, kept and saved as enhanced-metafile records
// (emf_format.h), so that outside programs read the pictures of page
// streams. Metafiles saved by earlier versions of this system ("KMF1",
// kmf_reader.h) are read too and saved in the new form.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/device_context.h"
#include "platform/graphics/graphic.h"

namespace kuv {

class TMetafile : public TGraphic {
 public:
  const char* ClassName() const override { return "TMetafile"; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Raises "Invalid image size (W x H)" beyond the pictures' limits.
  void SetSize(int width, int height);

  // Reads an enhanced metafile (its records are checked) or a "KMF1" one;
  // anything else raises "Metafile is not valid: ...".
  void LoadFromStream(TStream& stream) override;
  // The header, the records and the end-of-file record; a metafile read
  // from an enhanced metafile writes back the bytes it was read from.
  void SaveToStream(TStream& stream) override;
  // The bytes SaveToStream writes, made once and kept with the picture.
  const std::string& SavedBytes();
  // Their hash (std::hash of the bytes), made once and kept with them: a
  // page's picture list knows its pictures by it, and a table's cells add
  // copies of a few kept pictures row after row.
  size_t SavedBytesHash();
  // Replays the records into a raster of the picture's size, stretched into dest.
  void Draw(TDeviceContext& dc, const TRect& dest) override;
  // Another metafile's records; any other picture: its size, and the
  // picture drawn at (0, 0) as one picture record.
  void Assign(TGraphic& source) override;
  std::unique_ptr<TCairoDC> Rasterize() override;

  // Replays the records into dc at its origin.
  void Play(TDeviceContext& dc) const;
  // A context whose drawing is appended to this metafile's records.
  std::unique_ptr<TDeviceContext> NewCanvas();
  // The drawing records, without the header and the end-of-file record.
  size_t RecordCount() const { return count_; }

 private:
  void AddRecord(uint32_t type, std::string_view fields);
  void LoadEnhanced(std::string bytes);
  void LoadKmf(const std::string& bytes);

  int width_ = 0;
  int height_ = 0;
  std::string records_;
  size_t count_ = 0;
  std::string encoded_;  // the bytes read, written back unchanged
  size_t encodedHash_ = 0;
  bool hashed_ = false;  // encodedHash_ is the hash of encoded_
};

// True when the bytes start as an enhanced metafile (its header record and
// at least the first three bytes of its signature).
bool IsEnhancedMetafile(std::string_view head);

}  // namespace kuv
