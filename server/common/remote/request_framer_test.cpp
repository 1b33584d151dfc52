// The request framer over requests written by hand from the protocol's
// tables, fed whole and byte by byte.
#include "server/common/remote/request_framer.h"

#include <gtest/gtest.h>

#include "server/common/remote/transport_errors.h"

namespace kuv {
namespace {

std::string Int(int32_t v) {
  std::string b(4, '\0');
  PutInt32(reinterpret_cast<uint8_t*>(b.data()), v);
  return b;
}
std::string Block(const std::string& bytes) { return Int(static_cast<int32_t>(bytes.size())) + bytes; }

std::string Header() {
  std::string h(132, '\0');
  h[4] = 3;
  h.replace(5, 3, "a.b");
  return h;
}

// A recordset stream: version 1, flags 0, no tags, data "abc", one index entry.
const std::string kRecordset = std::string("\x01\x00", 2) + Int(0) + Block("abc") + Block(Int(0) + Int(3));

std::string Call(const std::string& context, const std::string& parameters) {
  return "KUV1" + Int(1002) + Block(Header()) + Int(1003) + Block(context) + parameters + Int(1004);
}

std::string BodyOf(TFramedRequest& r) {
  if (!r.Body) return {};
  std::string bytes(static_cast<size_t>(r.Body->GetSize()), '\0');
  r.Body->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

struct TFed {
  size_t Used;
  bool Done;
};

// All of wire at once, or byte by byte (not done before the last byte).
TFed Feed(TRequestFramer& framer, const std::string& wire, bool byByte) {
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(wire.data()), wire.size());
  if (!byByte) return {framer.Feed(bytes), framer.Done()};
  size_t used = 0;
  for (size_t i = 0; i < bytes.size() && !framer.Done(); ++i) used += framer.Feed(bytes.subspan(i, 1));
  return {used, framer.Done()};
}

TEST(RequestFramer, CallsEndWithTheirEndMarkerWhicheverWayTheBytesCome) {
  const std::string piece = std::string("\x80") + kRecordset;  // a stored piece
  // Kept in memory up to 64 KB, then in a temporary file: the bytes must
  // come through that change unchanged.
  std::string large(70000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  struct TCase {
    const char* name;
    std::string wire;
    bool parameters;
    std::string context = "ctx";
  };
  const TCase cases[] = {
      {"no parameters", Call("ctx", ""), false},
      {"empty context", Call("", ""), false, ""},
      {"plain recordset", Call("ctx", Int(1001) + kRecordset), true},
      {"compressed, one piece", Call("ctx", Int(1006) + Block(piece)), true},
      {"compressed, two pieces and an empty one",
       Call("ctx", Int(1006) + Int(0) + Block("\x80" + kRecordset.substr(0, 5)) + Block("\x80" + kRecordset.substr(5))),
       true},
      {"a context beyond the memory window", Call(large, Int(1001) + kRecordset), true, large},
  };
  for (const TCase& c : cases)
    for (bool byByte : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byByte ? ", byte by byte" : ""));
      TRequestFramer framer({});
      const std::string next = "KUV1";  // the start of the next request stays unread
      TFed fed = Feed(framer, c.wire + next, byByte);
      ASSERT_TRUE(fed.Done);
      EXPECT_EQ(fed.Used, c.wire.size());
      TFramedRequest r = framer.Take();
      EXPECT_EQ(r.Signature, psRequest);
      EXPECT_FALSE(r.Aborted);
      EXPECT_EQ(r.Header.MethodName(), "a.b");
      EXPECT_EQ(r.HasParameters, c.parameters);
      EXPECT_EQ(r.ContextSize, static_cast<int64_t>(c.context.size()));
      std::string body = BodyOf(r);
      EXPECT_TRUE(body == c.context + (c.parameters ? kRecordset : ""));  // no 70 KB dump when it fails
      EXPECT_EQ(r.Size, static_cast<int64_t>(body.size()));
      EXPECT_FALSE(framer.Started());  // ready for the next request
    }
}

TEST(RecordsetFraming, FlagsDecideTheChunksThatFollow) {
  struct TCase {
    const char* name;
    std::string stream;
  };
  const TCase cases[] = {
      {"definitions", std::string("\x01\x01", 2) + Block("t") + Block("defs") + Block("d") + Block("")},
      {"named files", std::string("\x01\x08", 2) + Int(0) + std::string("\x02\x00", 2) + "ab" +
                          std::string("\x01\x00", 2) + "c"},
      {"negative lengths are empty", std::string("\x01\x00", 2) + Int(-5) + Int(-1) + Int(0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordsetFraming framing;
    std::string wire = c.stream + "rest";
    size_t used = 0;
    while (!framing.Done())
      used += framing.Step(std::span(reinterpret_cast<const uint8_t*>(wire.data()) + used, wire.size() - used));
    EXPECT_EQ(used, c.stream.size());
    EXPECT_EQ(framing.Declared(), static_cast<int64_t>(c.stream.size()));
  }
}

TEST(RequestFramer, AbortsLocatorQueriesAndFileRequests) {
  TRequestFramer framer({});
  ASSERT_TRUE(Feed(framer, "KUV1" + Int(-1), false).Done);
  EXPECT_TRUE(framer.Take().Aborted);

  ASSERT_TRUE(Feed(framer, "KUV1" + Int(1002) + Block(Header()) + Int(1003) + Block("c") + Int(-1), true).Done);
  EXPECT_TRUE(framer.Take().Aborted);

  ASSERT_TRUE(Feed(framer, "KUV1" + Int(1002) + Block(Header()) + Int(1003) + Block("") + Int(1001) + kRecordset +
                               Int(-1), false)
                  .Done);
  EXPECT_TRUE(framer.Take().Aborted);

  ASSERT_TRUE(Feed(framer, "KVLS" + Int(1000) + Block("SERVER_IMPLEMENTS_LIBRARY_3 x"), true).Done);
  TFramedRequest query = framer.Take();
  EXPECT_EQ(query.Signature, psLocator);
  EXPECT_EQ(query.Text, "SERVER_IMPLEMENTS_LIBRARY_3 x");

}

// A file request record: the command, then 264 bytes the framer does not read.
std::string FileRecord(int32_t command) { return Int(command) + std::string(264, static_cast<char>(command)); }

TEST(RequestFramer, FileRequestsAreFramedWholeBatchesIncluded) {
  std::string items;
  for (int i = 0; i < 3; ++i) items += FileRecord(4);
  std::string full;  // the most a batch may hold, and one more
  for (int i = 0; i <= 1000; ++i) full += FileRecord(4);
  struct TCase {
    const char* name;
    std::string records;
    std::string after;  // left for the next request
  } cases[] = {
      {"one file", FileRecord(2), ""},
      {"a list", FileRecord(3), "KVFT"},
      {"a batch", items + FileRecord(5), FileRecord(2)},
      {"a batch ended by another command", items + FileRecord(2), FileRecord(5)},
      {"a batch past the most it may hold", full, FileRecord(4)},
  };
  for (const TCase& c : cases) {
    for (bool byByte : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byByte ? ", byte by byte" : ""));
      TRequestFramer framer({});
      TFed fed = Feed(framer, "KVFT" + c.records + c.after, byByte);
      ASSERT_TRUE(fed.Done);
      EXPECT_EQ(fed.Used, 4 + c.records.size());
      TFramedRequest r = framer.Take();
      EXPECT_EQ(r.Signature, psFileTransfer);
      EXPECT_TRUE(r.Text == c.records);
    }
  }
  TRequestFramer framer({});
  EXPECT_FALSE(Feed(framer, "KVFT" + items, false).Done);  // a batch without its end goes on
  EXPECT_TRUE(framer.Started());
}

TEST(RequestFramer, TheReceiptOfAnAnswerComesBeforeTheNextRequest) {
  const std::string call = Call("c", "");
  TRequestFramer framer({});
  framer.ExpectReceipt();
  ASSERT_TRUE(framer.ReceiptDue());
  Feed(framer, "RECV", false);
  EXPECT_TRUE(framer.ReceiptDue());
  EXPECT_FALSE(framer.Started());  // a receipt is no request
  Feed(framer, "OK", false);
  EXPECT_FALSE(framer.ReceiptDue());
  EXPECT_FALSE(framer.Started());
  TFed fed = Feed(framer, call, true);
  ASSERT_TRUE(fed.Done);
  TFramedRequest request = framer.Take();
  EXPECT_EQ(BodyOf(request), "c");
  EXPECT_FALSE(framer.ReceiptDue());  // only after an answer

  for (const std::string& wrong : {std::string("RECVNO"), call}) {
    TRequestFramer expecting({});
    expecting.ExpectReceipt();
    EXPECT_THROW(Feed(expecting, wrong, false), EPackageError);
  }
}

TEST(RequestFramer, ARequestBeyondTheLimitIsFollowedToItsEndAndNothingKept) {
  TRequestLimits limits;
  limits.MaxRequestBytes = 20;
  const std::string big(21, 'x');
  struct TCase {
    const char* name;
    std::string wire;
  };
  const TCase cases[] = {
      {"context", Call(big, "")},
      {"parameters", Call("ctx", Int(1001) + kRecordset)},
      {"compressed parameters", Call("ctx", Int(1006) + Block("\x80" + kRecordset))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRequestFramer framer(limits);
    ASSERT_TRUE(Feed(framer, c.wire, true).Done);
    TFramedRequest r = framer.Take();
    EXPECT_TRUE(r.TooLarge);
    EXPECT_EQ(r.Body, nullptr);
    EXPECT_GE(r.Size, 21);
  }
}

TEST(RequestFramer, FramesThatBreakTheProtocolAreRefused) {
  const std::string start = "KUV1" + Int(1002) + Block(Header()) + Int(1003) + Block("c");
  struct TCase {
    const char* name;
    std::string wire;
  };
  const TCase cases[] = {
      {"unknown signature", "ABCD"},
      {"answer signature", "KUVF"},
      {"header marker", "KUV1" + Int(1001)},
      {"header length", "KUV1" + Int(1002) + Int(131)},
      {"data marker", "KUV1" + Int(1002) + Block(Header()) + Int(1000)},
      {"negative context", "KUV1" + Int(1002) + Block(Header()) + Int(1003) + Int(-1)},
      {"end of answer as parameters", start + Int(1005)},
      {"recordset version", start + Int(1001) + "\x02"},
      {"piece too long", start + Int(1006) + Int(kMaxCompressedBlock + 1)},
      {"negative piece", start + Int(1006) + Int(-2)},
      {"corrupt piece", start + Int(1006) + Block(std::string("\x40\x80\x00\x00\x01", 5))},
      {"bytes after the recordset in its piece", start + Int(1006) + Block("\x80" + kRecordset + "z")},
      {"end marker", start + Int(1001) + kRecordset + Int(1007)},
      {"locator marker", "KVLS" + Int(1001)},
      {"locator text too long", "KVLS" + Int(1000) + Int(65)},
  };
  TRequestLimits limits;
  limits.MaxTextLength = 64;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRequestFramer framer(limits);
    try {
      Feed(framer, c.wire, false);
      ADD_FAILURE() << "accepted";
    } catch (const EPackageError& e) {
      EXPECT_EQ(e.what(), std::string(kProtocolErrorText));
    }
  }
}

}  // namespace
}  // namespace kuv
