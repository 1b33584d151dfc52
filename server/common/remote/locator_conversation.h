#pragma once
// A locator query to a locator server over a connection, in the package
// protocol (package.h, package_format.h):
//
//   client -> server   signature "KVLS", then a text frame (marker 1000, a
//                      block) with the query text (locator_texts.h)
//   server -> client   a text frame with the reply text; empty when the
//                      server offers nothing for the query
//
// A text is at most 65536 bytes. The package's transfers apply: the query
// is flushed within 15000 ms, each read takes at most 30000 ms; a link that
// breaks raises ENoConnectionError, running out of time EPackageError with
// the transfer text, a wrong signature, marker or length EPackageError
// "Inconsistent package communication", and every failure of the link
// first asks the connection to reconnect (5000). The connection's time-out
// is given back as it was.
#include <cstdint>
#include <string>

#include "server/common/remote/custom_conn.h"

namespace kuv {

inline constexpr int32_t kMaxLocatorText = 65536;

// Client side.
void SendLocatorQuery(TCustomConn& conn, const std::string& text);
std::string ReceiveLocatorReply(TCustomConn& conn);

// Server side: the query with its signature, and the reply.
std::string ReceiveLocatorQuery(TCustomConn& conn);
void SendLocatorReply(TCustomConn& conn, const std::string& text);

}  // namespace kuv
