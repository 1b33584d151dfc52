#pragma once
// The package protocol on the wire. All integers little-endian; a block is a
// signed 32-bit length and that many bytes. The package reader and writer
// (package_reader.h, package_writer.h) are the only places that read and
// write these bytes.
//
// A conversation:  signature (4 bytes), then frames; a frame is a signed
// 32-bit marker and its content:
//
//   marker  content                                   meaning
//   1000    block                                     a text (error, notification, locator query or reply)
//   1001    recordset stream                          a recordset, uncompressed
//   1002    block of exactly 132 bytes, then 1003     a call header (call_header.h)
//   1003    block                                     context text (request) or result text (answer)
//   1004    -                                         end of the request; the receiver sends the receipt
//   1005    -                                         end of the answer's result items
//   1006    compressed pieces of a recordset stream   a recordset, compressed
//   1007    -                                         keep-alive (the answer to "KUVF")
//   1008    compressed pieces                         a file reply: value, size, then size bytes
//   -1      -                                         the sender aborts the request it began
//
// Compressed content: the stream is cut into pieces of at most 10240 bytes;
// each travels as a signed 32-bit length and one block of block_compression.h
// (so a length is never above 10241). A receiver decodes as it is read.
//
// Receipt: the six bytes "RECVOK", raw.
//
// File requests ("KVFT"): records of 268 bytes, the command an int32 at
// their start (the record's layout: loader/file_request.h). A request is one
// record, or a batch: records of command 4, ended by one of command 5.
//
// Signatures, with the numbers the receiver sees (others: 0; a broken link: 7):
//   "KUV1" 1 request / answer follows     "KVFT" 4 file requests follow
//   "KUVC" 2 end the call, no connection  "KVLS" 6 a locator query follows
//   "KUVF" 3 keep-alive probe              "KUVN" 13 a notification follows
//   "GET " 9, "POST" 10, "PUT " 11, "DELE" 12: recognised only
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kuv {

enum TPackageMarker : int32_t {
  pmText = 1000,
  pmRecordset = 1001,
  pmCommandHeader = 1002,
  pmCommandData = 1003,
  pmEndRequest = 1004,
  pmEndAnswer = 1005,
  pmCompressedRecordset = 1006,
  pmKeepAlive = 1007,
  pmFileReply = 1008,
  pmAbort = -1,
};

enum TPackageSignature : int32_t {
  psNone = 0,
  psRequest = 1,
  psCancelled = 2,
  psKeepAlive = 3,
  psFileTransfer = 4,
  psLocator = 6,
  psBroken = 7,
  psHttpGet = 9,
  psHttpPost = 10,
  psHttpPut = 11,
  psHttpDelete = 12,
  psNotification = 13,
};

// The bytes of a signature that is sent; empty for the numbers that are never sent.
std::string_view SignatureBytes(TPackageSignature signature);
// The number of four received bytes (0 for anything not in the table).
TPackageSignature SignatureOf(std::string_view bytes);

// The little-endian form of a signed 32-bit value.
inline void PutInt32(uint8_t* p, int32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
inline int32_t GetInt32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

inline constexpr std::string_view kReceipt = "RECVOK";
inline constexpr int32_t kCompressedPieceSize = 10240;
// A compressed piece never grows past its input and the flag byte.
inline constexpr int32_t kMaxCompressedBlock = kCompressedPieceSize + 1;
// File requests on the wire (the record's layout: loader/file_request.h).
enum TFileCommand : int32_t { fcGetFile = 2, fcListFiles = 3, fcBatchItem = 4, fcBatchEnd = 5 };
inline constexpr size_t kFileRequestSize = 268;
// The most items a batch may hold.
inline constexpr int kMaxFileBatch = 1000;
// The connection's output is gathered in a buffer of this size.
inline constexpr int32_t kPackageBufferSize = 65536;

}  // namespace kuv
