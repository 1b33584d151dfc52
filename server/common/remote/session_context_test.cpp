// The session key in a call's context: added to the caller's tag bag and
// taken out of it, read and written in the bag's byte form.
#include "server/common/remote/session_context.h"

#include <gtest/gtest.h>

#include "server/common/remote/package_test_util.h"

namespace kuv {
namespace {

using package_test::I32;

// A tag in the bag's byte form: the name and the value, each after its length.
std::string Tag(const std::string& name, const std::string& value) {
  return I32(static_cast<int32_t>(name.size())) + name + I32(static_cast<int32_t>(value.size())) + value;
}

const std::string kKey = "00112233445566778899AABBCCDDEEFF";

TEST(SessionContext, TheKeyGoesIntoTheCallersBagOrANewOne) {
  EXPECT_EQ(WithSessionKey({}, kKey), I32(1) + Tag("KUVCONTEXT/SESSION/1.0", kKey));
  // Names in the bag's order: "KUVCONTEXT/S..." after "KUVCONTEXT/G...", before "X".
  const std::string bag = I32(2) + Tag("KUVCONTEXT/GROUP/1.0", "ADMIN") + Tag("X", "1");
  EXPECT_EQ(WithSessionKey(bag, kKey),
            I32(3) + Tag("KUVCONTEXT/GROUP/1.0", "ADMIN") + Tag("KUVCONTEXT/SESSION/1.0", kKey) + Tag("X", "1"));
  for (const std::string& notABag : {std::string("usuario=maria"), bag + "x", bag.substr(0, bag.size() - 1)})
    EXPECT_THROW(WithSessionKey(notABag, kKey), Exception) << notABag;
}

TEST(SessionContext, TheKeyIsTakenOutAndTheRestKept) {
  struct Case {
    std::string Context, Key, Rest;
  };
  const std::string other = Tag("X", "1");
  const Case cases[] = {
      {I32(1) + Tag("KUVCONTEXT/SESSION/1.0", kKey), kKey, ""},
      {I32(2) + Tag("KUVCONTEXT/SESSION/1.0", kKey) + other, kKey, I32(1) + other},
      {I32(1) + Tag("kuvcontext/session/1.0", kKey), kKey, ""},  // names ignore case
      {I32(1) + other, "", I32(1) + other},
      {"", "", ""},
      {"KUVCONTEXT/SESSION/1.0=" + kKey, "", "KUVCONTEXT/SESSION/1.0=" + kKey},  // no bag: no key
      {I32(2) + Tag("KUVCONTEXT/SESSION/1.0", kKey), "", I32(2) + Tag("KUVCONTEXT/SESSION/1.0", kKey)},  // cut short
  };
  for (const Case& c : cases) {
    std::string context = c.Context;
    EXPECT_EQ(TakeSessionKey(context), c.Key) << c.Context;
    EXPECT_EQ(context, c.Rest) << c.Context;
  }
}

}  // namespace
}  // namespace kuv
