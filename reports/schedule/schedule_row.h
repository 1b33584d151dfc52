#pragma once
// One due schedule, as the host's list of due schedules gives it:
//
// | field              | use                                                      |
// |--------------------|----------------------------------------------------------|
// | relatorios_agenda  | key; first argument of every state call (required)      |
// | GUID               | catalogue GUID of the report (required)                 |
// | ENTREGA            | integer: 1 PDF e-mail, 2 PDF file, 3 HTML e-mail, other |
// |                    | values store the result (required)                      |
// | TIPO_RELATORIO     | "2": each recipient of a template document its own page |
// | PARAMETROS         | prompt information of the parameters, may be empty      |
// | filtros            | extra simple filters as text                            |
// | EXPRESSION_RECEIVER| per-record recipient address of a template document     |
// | usuarios           | nested: tipo_gu (integer), grupo_usuario (text)         |
// | ANEXOS             | nested: CONTEUDO (blob), DESCRICAO (plain file name)    |
// | BODYTEXT           | e-mail body (ENTREGA 1, 3) or target folder (ENTREGA 2) |
// | DESCRICAO          | subject (3), file name (2), default subject part (1)    |
// | MENSAGEM           | subject (1, template mailing); the finishing message    |
// | USUARIO_INICIADOR  | when set, the result is also stored for that user       |
// | IMEDIATO           | Boolean: one-off run, suspended instead of finished     |
//
// Field names compare ignoring case, so "MENSAGEM" and "mensagem" are one field.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mail/mime_message.h"
#include "platform/values/variant.h"
#include "reports/schedule/recipient_groups.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

enum TScheduleDelivery : int32_t { kDeliverPdfMail = 1, kDeliverPdfFile = 2, kDeliverHtmlMail = 3 };

struct TSchedule {
  Variant Key;
  std::string Guid;
  int32_t Delivery = 0;
  bool PerRecipientHtml = false;
  std::string Parameters;
  std::string Filters;
  std::string Receiver;
  std::vector<TRecipient> Recipients;
  std::vector<TMailAttachment> Attachments;
  std::string BodyText;
  std::string Description;
  std::string Message;
  std::string Initiator;
  bool Immediate = false;
};

// The key of the current row; raises when it is missing or null.
Variant ScheduleKey(TkuvRecordset& row);
// The current row; raises for a missing or wrongly typed field and for an
// attachment whose name is empty or holds a path.
TSchedule ReadSchedule(TkuvRecordset& row);

}  // namespace kuv::Reports
