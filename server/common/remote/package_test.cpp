#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/os/threads.h"
#include "server/common/remote/block_compression.h"
#include "server/common/remote/package.h"
#include "server/common/remote/package_call.h"
#include "server/common/remote/package_reader.h"
#include "server/common/remote/package_test_util.h"
#include "server/common/remote/package_writer.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {
namespace {

using namespace package_test;

std::string Bytes(std::string_view text) { return std::string(text); }

template <class E, class F>
void ExpectError(F&& f, std::string_view message) {
  try {
    f();
    FAIL() << "no error, expected " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST(CallHeaderTest, ReadsTheFieldsOfAHandBuiltHeader) {
  TkuvCallHeader h = HeaderOf(HandHeader(0x01020304, "kuvsystem.echo", 7, 2, 3, 30, 45, true));
  EXPECT_EQ(h.RequestNumber(), 0x01020304);
  EXPECT_EQ(h.MethodName(), "kuvsystem.echo");
  EXPECT_EQ(h.Version(), 7);
  EXPECT_EQ(h.ResultKind(), 2);
  EXPECT_EQ(h.Mode(), 3);
  EXPECT_EQ(h.RecordCount(), 30);
  EXPECT_EQ(h.Total(), 45);
  EXPECT_TRUE(h.Compression());

  TkuvCallHeader built;
  built.SetRequestNumber(0x01020304);
  built.SetMethodName("kuvsystem.echo");
  built.SetVersion(7);
  built.SetResultKind(2);
  built.SetMode(3);
  built.SetRecordCount(30);
  built.SetTotal(45);
  built.SetCompression(true);
  EXPECT_EQ(built, h);

  built.SetMethodName(std::string(150, 'm'));
  EXPECT_EQ(built.MethodName(), std::string(100, 'm'));
  built.Bytes()[4] = 200;  // a forged length byte reads no further than the field
  EXPECT_EQ(built.MethodName().size(), 100u);
}

TEST(TkuvPackageTest, RequestFollowsTheLayout) {
  TDuplexStream link(Bytes(kReceipt));
  TkuvPackage package(link);
  std::string header = HandHeader(77, "vendas.pedidos", 3, 0, 0, 0, 0, false);
  {
    TkuvPackageWriter writer(package);
    writer.WriteCommand(HeaderOf(header), "");
    EXPECT_EQ(package.State(), pkRequestBegun);
    writer.WriteRecordset([](TStream& s) { s.WriteBuffer("abc", 3); });
    writer.EndCommand();
  }
  package.EndRequest(20000);
  EXPECT_EQ(package.State(), pkIdle);
  EXPECT_EQ(link.Output,
            "KUV1" + I32(1002) + I32(132) + header + I32(1003) + I32(0) + I32(1001) + "abc" + I32(1004));

  for (const char* receipt : {"RECVNO", "RECV", ""}) {
    TDuplexStream bad{std::string(receipt)};
    TkuvPackage p(bad);
    p.Open();
    ExpectError<EPackageError>([&] { p.EndRequest(50); }, kNoReceiptText);
  }
}

TEST(TkuvPackageTest, OpenAbortsARequestLeftOpen) {
  TDuplexStream link;
  TkuvPackage package(link);
  package.Open();
  EXPECT_EQ(link.Output, "");  // gathered until a flush
  package.Open();
  EXPECT_EQ(link.Output, "KUV1" + I32(-1));  // the abort is flushed
  package.Flush();
  EXPECT_EQ(link.Output, "KUV1" + I32(-1) + "KUV1");
  package.Abort();
  EXPECT_EQ(package.State(), pkAborted);
  EXPECT_EQ(link.Output, "KUV1" + I32(-1) + "KUV1" + I32(-1));
}

TEST(TkuvPackageTest, LargeWritesPassWholeAndInOrder) {
  TDuplexStream link;
  TkuvPackage package(link);
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  package.WriteRaw("x", 1);
  package.WriteRaw(big.data(), static_cast<int64_t>(big.size()));
  package.WriteRaw("y", 1);
  package.Flush();
  EXPECT_EQ(link.Output, "x" + big + "y");
}

TEST(TkuvPackageTest, CompressedFrameTravelsInPiecesOf10240) {
  std::mt19937 random(5);
  std::string data(25000, '\0');
  for (char& c : data) c = static_cast<char>(random() % 4);  // compresses a little
  TDuplexStream link;
  TkuvPackage package(link);
  TkuvPackageWriter writer(package);
  writer.SetCompress(true);
  writer.WriteRecordset([&](TStream& s) {
    for (size_t at = 0; at < data.size(); at += 7) s.WriteBuffer(data.data() + at, std::min<size_t>(7, data.size() - at));
  });
  package.Flush();

  const std::string& out = link.Output;
  ASSERT_EQ(out.substr(0, 4), I32(1006));
  std::vector<size_t> pieces;
  std::string decoded;
  for (size_t at = 4; at < out.size();) {
    int32_t length = GetInt32(reinterpret_cast<const uint8_t*>(out.data() + at));
    ASSERT_LE(length, kMaxCompressedBlock);
    std::vector<uint8_t> piece(kCompressedPieceSize);
    size_t n = DecompressBlock({reinterpret_cast<const uint8_t*>(out.data() + at + 4), static_cast<size_t>(length)}, piece);
    pieces.push_back(n);
    decoded.append(reinterpret_cast<char*>(piece.data()), n);
    at += 4 + static_cast<size_t>(length);
  }
  EXPECT_EQ(pieces, (std::vector<size_t>{10240, 10240, 4520}));
  EXPECT_EQ(decoded, data);

  // And back, with reads that cross the pieces.
  TDuplexStream in(out);
  TkuvPackage reading(in);
  TkuvPackageReader reader(reading);
  std::string back(data.size(), '\0');
  reader.ReadRecordset([&](TStream& s) {
    for (size_t at = 0; at < back.size(); at += 3000) s.ReadBuffer(back.data() + at, std::min<size_t>(3000, back.size() - at));
  });
  EXPECT_EQ(back, data);
}

TEST(TkuvPackageReaderTest, ReadsAHandWrittenAnswer) {
  std::string header = HandHeader(9, "vendas.pedidos", 3, 1, 0, 2, 2, true);
  // Two stored pieces: flag 0x80, then the bytes.
  std::string answer = I32(1002) + I32(132) + header + I32(1003) + I32(2) + "ok" + I32(1006) + I32(4) + "\x80" "abc" +
                       I32(3) + "\x80" "de" + I32(1005);
  TDuplexStream link(answer);
  TkuvPackage package(link);
  TkuvPackageReader reader(package);
  ASSERT_TRUE(reader.HasCommand());
  TkuvCallHeader got;
  std::string text;
  reader.ReadCommand(got, text);
  EXPECT_EQ(got, HeaderOf(header));
  EXPECT_EQ(text, "ok");
  EXPECT_EQ(reader.LastHeader().MethodName(), "vendas.pedidos");
  std::string rows(5, '\0');
  reader.ReadRecordset([&](TStream& s) { s.ReadBuffer(rows.data(), 5); });
  EXPECT_EQ(rows, "abcde");
  reader.EndCommand();
  EXPECT_FALSE(reader.HasCommand());
  EXPECT_EQ(link.Unread(), 0u);

  TDuplexStream empty(I32(1005));
  TkuvPackage p(empty);
  EXPECT_FALSE(TkuvPackageReader(p).HasCommand());
}

TEST(TkuvPackageReaderTest, RefusesBrokenFramesBeforeAllocating) {
  const std::string header = HandHeader(1, "m", 0, 1, 0, 0, 0, false);
  const std::string item = I32(1002) + I32(132) + header + I32(1003) + I32(0);
  auto read_all = [](TkuvPackageReader& reader, int64_t want) {
    TkuvCallHeader h;
    std::string text;
    while (reader.HasCommand()) {
      reader.ReadCommand(h, text);
      std::string rows(static_cast<size_t>(want), '\0');
      reader.ReadRecordset([&](TStream& s) { s.ReadBuffer(rows.data(), want); });
      reader.EndCommand();
    }
  };
  struct Case {
    const char* what;
    std::string bytes;
    int64_t want;
    std::string_view message;
  };
  const std::vector<Case> cases{
      {"unknown marker", I32(999), 0, kProtocolErrorText},
      {"header of 131 bytes", I32(1002) + I32(131) + header, 0, kProtocolErrorText},
      {"no 1003 after the header", I32(1002) + I32(132) + header + I32(1000) + I32(0), 0, kProtocolErrorText},
      {"forged text length", I32(1002) + I32(132) + header + I32(1003) + I32(0x7FFFFFFF), 0, kProtocolErrorText},
      {"negative text length", I32(1002) + I32(132) + header + I32(1003) + I32(-4), 0, kProtocolErrorText},
      {"piece above its maximum", item + I32(1006) + I32(kMaxCompressedBlock + 1), 4, kProtocolErrorText},
      {"negative piece", item + I32(1006) + I32(-1), 4, kProtocolErrorText},
      {"piece that copies before its start", item + I32(1006) + I32(5) + std::string("\x40\x80\x00\x10\x00", 5), 4,
       kProtocolErrorText},
      {"piece that decodes past 10240 bytes", item + I32(1006) + I32(7) + std::string("\x40\x80\x00\x00\x2F\xF0\x41", 7),
       4, kProtocolErrorText},
      {"decoded bytes left over", item + I32(1006) + I32(4) + "\x80" "abc" + I32(1005), 2, kProtocolErrorText},
      {"not a recordset frame", item + I32(1000) + I32(0), 0, kProtocolErrorText},
      {"truncated", item + I32(1001) + "ab", 4, kTransferErrorText},
  };
  for (const Case& c : cases) {
    TDuplexStream link(c.bytes);
    TkuvPackage package(link);
    package.SetMaxTextLength(1 << 20);
    TkuvPackageReader reader(package);
    ExpectError<EPackageError>([&] { read_all(reader, c.want); }, c.message);
  }
}

TEST(PackageCallTest, RecordCountsAddingUpPastARecordsetAreAProtocolError) {
  auto item = [](int32_t count) {
    return I32(1002) + I32(132) + HandHeader(1, "m", 0, 3, 0, count, 0, false) + I32(1003) + I32(0);
  };
  struct Case {
    const char* what;
    std::string items;
    bool refused;
  };
  const Case cases[] = {
      {"just what a recordset holds", item(INT32_MAX - 1) + item(1), false},
      {"one record more", item(INT32_MAX) + item(1), true},
      {"two full counts", item(INT32_MAX) + item(INT32_MAX), true},
  };
  for (const Case& c : cases) {
    TDuplexStream link("RECVOK" + Bytes(SignatureBytes(psRequest)) + c.items + I32(1005));
    TkuvPackage package(link);
    TPackageCallRequest request;
    if (!c.refused) {
      EXPECT_EQ(CallOverPackage(package, request).Header.Total(), INT32_MAX) << c.what;
      continue;
    }
    ExpectError<EPackageError>([&] { CallOverPackage(package, request); }, kProtocolErrorText);
    EXPECT_TRUE(link.Output.ends_with("RECVOK")) << c.what << ": the server still gets its receipt";
  }
}

TEST(TkuvPackageReaderTest, FileReplies) {
  TDuplexStream refused(I32(1000) + I32(6) + "negado");
  TkuvPackage p1(refused);
  TMemoryStream file;
  ExpectError<ERemoteFileError>([&] { TkuvPackageReader(p1).ReadFile(file); }, "negado");

  // value 9, size 6, "abcdef" in one stored piece, appended to what the file holds.
  std::string content = I32(9) + I32(6) + "abcdef";
  TDuplexStream reply(I32(1008) + I32(static_cast<int32_t>(content.size() + 1)) + "\x80" + content);
  TkuvPackage p2(reply);
  TkuvPackageReader reader(p2);
  std::vector<int32_t> progress;
  reader.SetOnProgress([&](TkuvPackageReader* sender, int32_t percent, bool&) {
    EXPECT_EQ(sender, &reader);
    progress.push_back(percent);
  });
  file.WriteBuffer("xy", 2);
  TFileReply got = reader.ReadFile(file);
  EXPECT_EQ(got.Value, 9);
  EXPECT_EQ(got.Size, 6);
  EXPECT_EQ(file.ToString(), "xyabcdef");
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 100);

  std::string negative = I32(9) + I32(-6);
  TDuplexStream bad(I32(1008) + I32(static_cast<int32_t>(negative.size() + 1)) + "\x80" + negative);
  TkuvPackage p3(bad);
  ExpectError<EPackageError>([&] { TkuvPackageReader(p3).ReadFile(file); }, kProtocolErrorText);
}

TEST(TkuvPackageTest, SignaturesNotificationsAndReceipts) {
  struct Case {
    std::string bytes;
    TPackageSignature number;
  };
  for (const Case& c : {Case{"KUV1", psRequest}, Case{"KUVC", psCancelled}, Case{"KUVF", psKeepAlive},
                        Case{"KVFT", psFileTransfer}, Case{"KVLS", psLocator}, Case{"GET ", psHttpGet},
                        Case{"POST", psHttpPost}, Case{"PUT ", psHttpPut}, Case{"DELE", psHttpDelete},
                        Case{"KUVN", psNotification}, Case{"KUVX", psNone}, Case{"", psNone}, Case{"KU", psBroken}}) {
    TDuplexStream link(c.bytes);
    TkuvPackage package(link);
    EXPECT_EQ(package.ReceiveSignature(50), c.number) << c.bytes;
  }

  TPackageNotification sent{"aviso", -5, 7};
  TDuplexStream out;
  TkuvPackage writer(out);
  writer.SendNotification(sent);
  writer.SendKeepAlive();
  writer.SendReceipt();
  EXPECT_EQ(out.Output, "KUVN" + I32(1000) + I32(5) + "aviso" + I32(-5) + "\x07" + I32(1007) + "RECVOK");

  TDuplexStream in(out.Output);
  TkuvPackage reader(in);
  ASSERT_EQ(reader.ReceiveSignature(), psNotification);
  TPackageNotification got = reader.ReadNotification();
  EXPECT_EQ(got.Text, "aviso");
  EXPECT_EQ(got.Value, -5);
  EXPECT_EQ(got.Flag, 7);
  reader.ExpectMarker(1007);
  reader.ExpectReceipt(50);
}

// Bytes waiting to be read do not carry a conversation past its deadline.
TEST(TkuvPackageTest, APassedDeadlineFailsReadsAndSendsWithBytesWaiting) {
  TDuplexStream link(I32(7) + I32(8));
  TkuvPackage package(link);
  package.SetDeadline(GetTickCount64() + 60000);
  EXPECT_EQ(package.ReadInt(), 7);
  package.SetDeadline(GetTickCount64() - 1);
  ExpectError<EPackageError>([&] { package.ReadInt(); }, kTransferErrorText);
  ExpectError<EPackageError>([&] { package.SendAll("x", 1, 0); }, kTransferErrorText);
  package.SetDeadline(0);
  EXPECT_EQ(package.ReadInt(), 8);
}

TEST(TkuvPackageWriterTest, FileRequestsLocatorQueriesAndDirections) {
  TDuplexStream link;
  TkuvPackage package(link);
  TkuvPackageWriter writer(package);
  std::array<uint8_t, kFileRequestSize> one{}, two{};
  one.fill('1');
  two.fill('2');
  writer.BeginFileSection();
  writer.WriteFileRequest(one);
  writer.WriteFileRequest(two);
  EXPECT_EQ(link.Output, "");  // gathered until the section ends
  writer.EndFileSection();
  EXPECT_EQ(link.Output, "KVFT" + std::string(268, '1') + std::string(268, '2'));
  writer.WriteLocatorQuery("consulta");
  EXPECT_EQ(link.Output.substr(4 + 2 * 268), "KVLS" + I32(1000) + I32(8) + "consulta");

  char b;
  ExpectError<Exception>([&] { writer.Read(&b, 1); }, "Cant read from this stream (TkuvPackageWriter.Read)");
  TkuvPackageReader reader(package);
  ExpectError<Exception>([&] { reader.Write(&b, 1); }, "Can't write to this stream (TkuvPackageWriter.Read)");
  ExpectError<Exception>([&] { writer.WriteRecordset({}); }, "Recordset needed at TkuvPackageWriter.WriteCommandAsRecordset");
  EXPECT_EQ(PackageSaveFlags(true, false, false), 5);
  EXPECT_EQ(PackageSaveFlags(false, true, true), 13);
  EXPECT_EQ(PackageSaveFlags(false, false, true), 8);
}

TEST(TkuvPackageWriterTest, FileReplyRoundTrip) {
  std::string data(30000, 'z');
  TMemoryStream source(data);
  TDuplexStream link;
  TkuvPackage package(link);
  TkuvPackageWriter writer(package);
  writer.WriteFileReply(42, source, static_cast<int32_t>(data.size()));
  writer.WriteFileRefusal("sem arquivo");
  package.Flush();

  TDuplexStream in(link.Output);
  TkuvPackage reading(in);
  TkuvPackageReader reader(reading);
  TMemoryStream file;
  TFileReply got = reader.ReadFile(file);
  EXPECT_EQ(got.Value, 42);
  EXPECT_EQ(file.ToString(), data);
  ExpectError<ERemoteFileError>([&] { reader.ReadFile(file); }, "sem arquivo");
}

}  // namespace
}  // namespace kuv
