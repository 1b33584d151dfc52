#pragma once
// The host's "QUILLOMAR!MAIL.EMAIL.TOEMAIL": a stored MIME message (DADOS)
// as an e-mail rowset, since no script can read MIME. One row with the
// nested rowset EMAIL, whose one row holds:
//
// | field       | content                                              |
// |-------------|------------------------------------------------------|
// | FROM        | rows NAME, EMAIL: the sender                          |
// | TO, CC      | rows NAME, EMAIL                                      |
// | SUBJECT     | text                                                  |
// | DATE        | the Date header as a date-time (null without one)     |
// | BODY        | the HTML body, else the plain text; only when         |
// |             | CARREGAR_CORPO is true (null otherwise)               |
// | ATTACHMENTS | rows NAME, STREAM (the bytes); rows only when         |
// |             | CARREGAR_ANEXOS is true                               |
//
// A DADOS that is no MIME message raises the reader's error.
#include "host/host_output.h"
#include "host/host_request.h"

namespace kuv {

IntfPtr<THostOutput> EmailToRowset(THostRequest& request);

}  // namespace kuv
