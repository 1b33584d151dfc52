#include "reports/rendering/md_page_container.h"

#include <algorithm>
#include <vector>

#include "platform/core/exception.h"
#include "reports/rendering/pages/gm_page_section_reader.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/zlib_streams.h"

namespace kuv::Reports {

namespace {

constexpr int64_t kChunk = 64 * 1024;
// Writes this large (a page record) cost the compressor little per call:
// they go to it straight, without a copy into the chunk.
constexpr int64_t kDirectWrite = 4 * 1024;

// Gathers the sections' many small writes into chunks before they reach
// the compressor, which costs far more per call than per byte.
class TChunkedWriter : public TStream {
 public:
  explicit TChunkedWriter(TStream& destination) : destination_(destination) { buffer_.reserve(kChunk); }
  int64_t Write(const void* buffer, int64_t count) override {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (count >= kDirectWrite || int64_t(buffer_.size()) + count > kChunk) Flush();
    if (count >= kDirectWrite) {
      destination_.WriteBuffer(bytes, count);
    } else {
      buffer_.insert(buffer_.end(), bytes, bytes + count);
    }
    written_ += count;
    return count;
  }
  void Flush() {
    if (buffer_.empty()) return;
    destination_.WriteBuffer(buffer_.data(), int64_t(buffer_.size()));
    buffer_.clear();
  }
  int64_t Read(void*, int64_t) override { throw Exception("Invalid stream operation"); }
  // Only the position is known: what was written.
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    if (offset != 0 || origin != SeekOrigin::Current) throw Exception("Invalid stream operation");
    return written_;
  }
  void SetSize(int64_t) override { throw Exception("Invalid stream operation"); }

 private:
  TStream& destination_;
  std::vector<uint8_t> buffer_;
  int64_t written_ = 0;
};

void Inflate(TStream& input, TMemoryStream& inflated) {
  TZDecompressionStream zlib(input);
  std::vector<uint8_t> chunk(kChunk);
  while (int64_t got = zlib.Read(chunk.data(), kChunk)) {
    if (inflated.GetSize() + got > kMaxContainerSize) throw Exception("Page stream is too large");
    inflated.WriteBuffer(chunk.data(), got);
  }
  inflated.SetPosition(0);
}

}  // namespace

void WritePageContainer(TStream& output, const TMDNavigationTree& tree, const TMDDrillMap& drillMap,
                        TGmPageList& pages, TkuvRecordset* data) {
  TZCompressionStream zlib(output, kContainerLevel);
  TChunkedWriter out(zlib);
  tree.SaveToStream(out);
  drillMap.SaveToStream(out);
  pages.SaveToStream(out);
  if (data) {
    data->SaveToStream(out, kContainerRecordsetOptions);
  } else {
    TkuvRecordset().SaveToStream(out, kContainerRecordsetOptions);
  }
  out.Flush();
  zlib.Finish();
}

void ReadPageContainer(TStream& input, TMDNavigationTree& tree, TMDDrillMap& drillMap, TGmPageList& pages,
                       TStream& data) {
  TMemoryStream inflated;
  Inflate(input, inflated);
  tree.LoadFromStream(inflated);
  drillMap.LoadFromStream(inflated);
  TGmPageSectionReader::Read(inflated, pages);
  // CopyFrom takes a count of 0 as the whole source.
  if (int64_t rest = inflated.GetSize() - inflated.Position()) data.CopyFrom(inflated, rest);
}

}  // namespace kuv::Reports
