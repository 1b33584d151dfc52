#pragma once
// The session of a call over the network: the client logs in once per
// server ("kuvsystem.session.login" with NAME, PASSWORD and WORKSTATION,
// answered with SESSIONKEY, USER and GROUP) and names the session key in
// every later call's context, a tag bag, under kContextSessionTag. The
// server takes the tag out before anything else sees the context.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/cp1252.h"

namespace kuv {

inline constexpr std::string_view kContextSessionTag = "KUVCONTEXT/SESSION/1.0";
inline constexpr std::string_view kLoginMethod = "kuvsystem.session.login";
inline constexpr std::string_view kChangePasswordMethod = "kuvsystem.session.changepassword";
inline constexpr std::string_view kLogoutMethod = "USERS.LogAccess";
// The longest a server holds back a login's answer (failures in a row of
// its name or address); a client waits longer than that for the answer,
// whatever its TIMEOUT says.
inline constexpr int32_t kLongestLoginHold = 60000;
inline constexpr int32_t kLoginAnswerWait = kLongestLoginHold + 30000;
// A call without a live session, other than the login, is refused with it.
inline constexpr std::string_view kInvalidSessionText = "Sessão inválida ou expirada"_w;
// A call of a session that the user's session cap ended (a login of the same
// user beyond the cap) is refused with it; a client does not log in again
// on it, which would end another of the user's sessions in turn.
inline constexpr std::string_view kSessionCappedText = "sessão encerrada: limite de sessões do usuário"_w;

// The context with the session key in its tag bag (a new bag when the
// context is empty); raises when the context is no tag bag.
std::string WithSessionKey(const std::string& contextText, const std::string& key);
// Takes the session key out of the context (left without the tag, or empty
// when no other tag remains); empty when it names none.
std::string TakeSessionKey(std::string& contextText);

}  // namespace kuv
