#pragma once
// The XML form of a condition list, under an element the caller names:
//
//   child element (written "condition"; read whatever its name), one per condition
//     logiop       "AND" / "OR"; not written on the first condition; missing or empty reads none
//     leftmember   left member, as stored          (simple conditions)
//     compop       " in ", "<=", ...; read trimmed and lower-cased
//     rightmember  right member, as stored
//     conditions   child element holding the nested list (compound conditions;
//                  its member attributes are ignored)
#include "dimmod/md_condition.h"
#include "reports/model/md_serializable.h"

namespace kuv::Reports {

// Clears the list, then appends one condition per child element of element
// (none when element is absent). A failure leaves what was appended.
void ReadConditions(MDModel::TMDConditionList& list, TXmlElement element);
// Appends one "condition" element per condition to element.
void WriteConditions(const MDModel::TMDConditionList& list, TXmlElement element);

}  // namespace kuv::Reports
