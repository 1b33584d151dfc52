#include "server/common/streams/copy_streams.h"

#include <gtest/gtest.h>

#include <vector>

#include "server/common/streams/remote_stream.h"
#include "server/common/streams/stream_checksum.h"
#include "server/common/streams/stream_test_util.h"

namespace kuv {
namespace {

// A remote end over memory that records what a copy asks of it.
class TRecordingRemote : public TkuvRemoteStream {
 public:
  explicit TRecordingRemote(std::string bytes = {}) : memory(std::move(bytes)) {}
  int64_t Read(void* b, int64_t n) override {
    reads.push_back(n);
    return memory.Read(b, n);
  }
  int64_t Write(const void* b, int64_t n) override { return memory.Write(b, n); }
  int64_t Seek(int64_t o, SeekOrigin s) override { return memory.Seek(o, s); }
  void SetSize(int64_t n) override { memory.SetSize(n); }
  void BeginTransfer() override { ++begins; }
  void EndTransfer() override { ++ends; }
  int32_t TransferBlockSize() override { return 1000; }

  TMemoryStream memory;
  std::vector<int64_t> reads;
  int begins = 0;
  int ends = 0;
};

TEST(CopyStreamsTest, CopiesTheWholeSourceOrACount) {
  TMemoryStream source(std::string(200000, 'a'));
  source.SetPosition(5000);
  TMemoryStream whole;
  EXPECT_EQ(CopyStreams(source, whole, 0), 200000);
  EXPECT_EQ(whole.GetSize(), 200000);

  source.SetPosition(10);
  TMemoryStream part;
  std::vector<int32_t> percents;
  CopyStreams(source, part, 150000, [&](int32_t percent, bool&) { percents.push_back(percent); });
  EXPECT_EQ(part.GetSize(), 150000);
  EXPECT_EQ(percents, (std::vector<int32_t>{40, 81, 100}));  // pieces of 61 440 bytes
}

TEST(CopyStreamsTest, CountsThatTheSourceCannotHoldRaise) {
  TMemoryStream source(std::string(100000, 'a'));
  source.SetPosition(50000);
  TMemoryStream target;
  EXPECT_EQ(ErrorOf([&] { CopyStreams(source, target, 70000); }), "Stream copy error at kuvStreams.CopyStreams");
  EXPECT_EQ(target.GetSize(), 0);  // refused before anything moved

  TMemoryStream small(std::string(10, 'a'));
  EXPECT_EQ(ErrorOf([&] { CopyStreams(small, target, 20); }), "Stream copy error at kuvStreams.CopyStreams");
}

TEST(CopyStreamsTest, RemoteEndsSizeSmallCopiesAndHearOfTheTransfer) {
  TRecordingRemote source(std::string(3000, 'r'));
  TMemoryStream target;
  CopyStreams(source, target, 3000);
  EXPECT_EQ(source.reads, (std::vector<int64_t>{1000, 1000, 1000}));

  TRecordingRemote remote;
  TMemoryStream from(std::string(10, 'a'));
  CopyStreams(from, remote, 10);
  EXPECT_EQ(remote.begins, 1);
  EXPECT_EQ(remote.ends, 1);
  EXPECT_ANY_THROW(CopyStreams(from, remote, 5));  // the source is used up
  EXPECT_EQ(remote.ends, 2);
}

// Local streams of a type of their own each, more of them than the copy
// keeps as known to be local.
template <int N>
class TLocalStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
};

// Copies on one thread between local streams of many types and remote ones,
// in turn: each remote end is still sized and told of its transfer however
// many local types came before it.
TEST(CopyStreamsTest, RemoteEndsAreKnownAmongLocalStreamsOfManyTypes) {
  TMemoryStream plain(std::string(3000, 'a'));
  TLocalStream<1> one(std::string(3000, 'b'));
  TLocalStream<2> two(std::string(3000, 'c'));
  TLocalStream<3> three(std::string(3000, 'd'));
  TLocalStream<4> four(std::string(3000, 'e'));
  TLocalStream<5> five(std::string(3000, 'f'));
  std::vector<TStream*> locals{&plain, &one, &two, &three, &four, &five};
  for (int round = 0; round < 3; ++round) {
    for (TStream* local : locals) {
      SCOPED_TRACE(round);
      TRecordingRemote source(std::string(3000, 'r'));
      TLocalStream<6> target;
      CopyStreams(source, target, 3000);
      EXPECT_EQ(source.reads, (std::vector<int64_t>{1000, 1000, 1000}));
      TRecordingRemote destination;
      local->SetPosition(0);
      CopyStreams(*local, destination, 3000);
      EXPECT_EQ(destination.begins, 1);
      EXPECT_EQ(destination.ends, 1);
      EXPECT_EQ(destination.memory.GetSize(), 3000);
      TMemoryStream copy;
      local->SetPosition(0);
      CopyStreams(*local, copy, 3000);
      EXPECT_EQ(copy.ToString(), static_cast<TMemoryStream*>(local)->ToString());
    }
  }
}

TEST(StreamChecksumTest, CoversTheWholeStreamAndKeepsThePosition) {
  TMemoryStream empty;
  EXPECT_EQ(StreamChecksum(empty), 0xFFFFFFFFu);
  TMemoryStream abc(std::string("abc"));
  abc.SetPosition(2);
  EXPECT_EQ(StreamChecksum(abc), 0xCADBBE3Du);
  EXPECT_EQ(abc.Position(), 2);
}

}  // namespace
}  // namespace kuv
