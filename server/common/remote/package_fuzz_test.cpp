// Damaged package conversations, read as the client reads an answer and as
// the server reads a request: frames truncated, bit-flipped and given forged
// markers, lengths and counts, with the recordsets in them loaded as streams
// from outside and read through. Each must raise the system's errors or
// read other values: never crash, read out of bounds or take a large block
// of memory (the program is linked with the allocation ceiling of the fuzz
// loops).
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_test_util.h"
#include "server/common/remote/package_call.h"
#include "server/common/remote/package_server.h"
#include "server/common/remote/package_test_util.h"

namespace kuv {
namespace {

using package_test::HeaderOf;
using package_test::HandHeader;
using package_test::TDuplexStream;

constexpr int kMutations = 600;

const TkuvCallHeader kHeader = HeaderOf(HandHeader(7, "teste.eco", 1, 0, 0, 0, 0, false));

std::unique_ptr<TkuvRecordset> Rows() {
  auto rows = test::MakeRecordset({{"NOME", 'A', 20}, {"VALOR", 'N'}, {"TEXTO", 'A'}});
  for (int i = 0; i < 3; ++i) rows->AppendValues(std::vector<Variant>{Variant("ana"), Variant(i), Variant("texto")});
  return rows;
}

TRecordsetSaver SaverOf(TkuvRecordset& rows) {
  return [&rows](TStream& stream) { rows.SaveToStream(stream, 0x05); };
}

TRecordsetSaver RawSaver(std::string bytes) {
  return [bytes = std::move(bytes)](TStream& stream) {
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  };
}

// What a server sends after the request: its receipt, a probe, then rows,
// an error and no data, compressed or not.
std::string Answer(const TRecordsetSaver& rows, bool compress) {
  TDuplexStream sink;
  TkuvPackage package(sink);
  package.WriteRaw("RECVOK", 6);
  package.WriteRaw(SignatureBytes(psKeepAlive).data(), 4);
  package.WriteRaw(SignatureBytes(psRequest).data(), 4);
  TkuvPackageWriter writer(package);
  writer.SetCompress(compress);
  TkuvPackageAnswer answer(writer, kHeader);
  answer.WriteRows(3, rows);
  answer.WriteError("falhou");
  answer.WriteNoData();
  writer.WriteEndAnswer();
  package.Flush();
  return sink.Output;
}

// What a client sends: the request with its parameters.
std::string Request(const TRecordsetSaver& parameters, bool compress) {
  TDuplexStream sink;
  TkuvPackage package(sink);
  TkuvPackageWriter writer(package);
  writer.SetCompress(compress);
  writer.WriteCommand(kHeader, "contexto");
  writer.WriteRecordset(parameters);
  writer.EndCommand();
  package.WriteMarker(pmEndRequest);
  package.Flush();
  return sink.Output;
}

void ReadThrough(TStream& stream) {
  TkuvRecordset recordset;
  recordset.LoadFromStream(stream, true, TkuvRecordset::TStreamOrigin::Outside);
  for (int32_t row = 0; row < std::min(recordset.RecordCount(), 10); ++row) {
    recordset.GoTo(row);
    for (int32_t i = 0; i < recordset.FieldCount(); ++i) recordset.GetValueByIndex(i).ToString();
  }
}

void ReadAnswer(TDuplexStream& link) {
  TkuvPackage package(link);
  TPackageCallRequest request;
  request.Header = kHeader;
  request.AnswerTimeout = 0;
  request.LoadRows = ReadThrough;
  CallOverPackage(package, request);
}

// The server's reading of one request (TkuvPackageServer::ServeCall).
void ReadRequest(TDuplexStream& link) {
  TkuvPackage package(link);
  if (package.ReceiveSignature() != psRequest) return;
  TkuvPackageReader reader(package);
  if (!reader.HasCommand()) return;
  TkuvCallHeader header;
  std::string context;
  reader.ReadCommand(header, context);
  reader.EndCommand();
  int32_t marker = package.ReadInt();
  if (marker != pmEndRequest) reader.ReadRecordsetFrame(marker, ReadThrough);
}

TEST(PackageFuzz, DamagedConversationsRaiseOrReadOtherValues) {
  std::unique_ptr<TkuvRecordset> rows = Rows();
  struct TBase {
    std::string Bytes;
    void (*Read)(TDuplexStream& link);
  };
  // The last two are hostile already: their rows claim 2 GB.
  const TBase bases[] = {
      {Answer(SaverOf(*rows), false), ReadAnswer},
      {Answer(SaverOf(*rows), true), ReadAnswer},
      {Request(SaverOf(*rows), false), ReadRequest},
      {Request(SaverOf(*rows), true), ReadRequest},
      {Answer(RawSaver(test::OversizedRecordStream()), false), ReadAnswer},
      {Request(RawSaver(test::OversizedRecordStream()), true), ReadRequest},
  };
  std::mt19937 random(20261213);
  int read = 0;
  int refused = 0;
  for (const TBase& base : bases) {
    for (int n = 0; n < kMutations; ++n) {
      TDuplexStream link(n == 0 ? base.Bytes : test::MutateBytes(base.Bytes, random));
      try {
        base.Read(link);
        ++read;
      } catch (const Exception&) {
        ++refused;
      }
    }
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kuv
