#include "server/common/security/value_holder.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"

namespace kuv {
namespace {

std::string Serialized(std::string_view body) { return std::string("%%01", 4) + std::string(body); }

TEST(ValueHolderTest, SavesInTheSerializedLayout) {
  TkuvValueHolder holder;
  std::string text;
  holder.SaveToString(text);
  EXPECT_EQ(text, Serialized(std::string("\0\0\0\0", 4)));

  holder.WriteValue("s", "n", "v");
  holder.SaveToString(text);
  EXPECT_EQ(text, Serialized(std::string("\1\0\0\0" "\1\0\0\0n" "\1\0\0\0s" "\1\0\0\0v", 19)));
  TMemoryStream stream;
  holder.SaveToStream(stream);
  EXPECT_EQ(stream.ToString(), text);
}

TEST(ValueHolderTest, LoadsTheSerializedFormWrittenByHand) {
  TkuvValueHolder holder;
  // Two values; the two characters after "%%" are not checked.
  holder.LoadFromString(std::string("%%zz" "\2\0\0\0" "\1\0\0\0x" "\3\0\0\0Sec" "\0\0\0\0"
                                    "\1\0\0\0y" "\0\0\0\0" "\2\0\0\0\0\x81", 40));
  EXPECT_EQ(holder.Count(), 2u);
  EXPECT_TRUE(holder.ValueExists("SEC", "X"));
  EXPECT_EQ(holder.ReadValue("sec", "x", "d"), "");
  EXPECT_EQ(holder.ReadValue("", "y", "d"), std::string("\0\x81", 2));
  EXPECT_EQ(holder.ReadValue("sec", "z", "d"), "d");
}

TEST(ValueHolderTest, LoadsIniText) {
  TkuvValueHolder holder;
  holder.LoadFromString("[a]\r\nx=1\r\n[b]\r\nx=2\r\ny=1=2\r\n");
  EXPECT_EQ(holder.Count(), 3u);
  EXPECT_EQ(holder.ReadValue("a", "x", ""), "1");
  EXPECT_EQ(holder.ReadValue("b", "x", ""), "2");
  EXPECT_EQ(holder.ReadValue("b", "y", ""), "1=2");
  holder.LoadFromString("");
  EXPECT_EQ(holder.Count(), 0u);
}

TEST(ValueHolderTest, WritesReplaceIgnoringCaseAndKeepTheFirstOrder) {
  TkuvValueHolder holder;
  holder.WriteValue("s", "b", "1");
  holder.WriteValue("s", "a", "2");
  holder.WriteValue("S", "B", "3");
  std::string text;
  holder.SaveToString(text);
  TkuvValueHolder copy;
  copy.LoadFromString(text);
  EXPECT_EQ(copy.ReadValue("s", "b", ""), "3");
  std::string again;
  copy.SaveToString(again);
  EXPECT_EQ(again, text);
  EXPECT_LT(text.find('b'), text.find('a'));
}

TEST(ValueHolderTest, DamagedSerializedFormsRaiseStreamReadError) {
  const std::string damaged[] = {
      Serialized(std::string("\1\0\0", 3)),                         // cut count
      Serialized(std::string("\1\0\0\0" "\5\0\0\0n", 9)),           // name beyond the end
      Serialized(std::string("\xff\xff\xff\x7f" "\0\0\0\0", 8)),    // huge count
      Serialized(std::string("\1\0\0\0" "\xff\xff\xff\xff" "\0\0\0\0\0\0\0\0", 16)),  // negative length
  };
  for (const std::string& text : damaged) {
    TkuvValueHolder holder;
    try {
      holder.LoadFromString(text);
      FAIL() << text.size();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
  }
  TkuvValueHolder holder;
  for (int i = 0; i < 20; ++i) holder.WriteValue("s" + std::to_string(i), "n", std::string(i, 'v'));
  std::string valid;
  holder.SaveToString(valid);
  std::mt19937 random(3);
  for (int n = 0; n < 2000; ++n) {
    try {
      holder.LoadFromString(test::MutateBytes(valid, random));
    } catch (const Exception&) {
    }
  }
}

}  // namespace
}  // namespace kuv
