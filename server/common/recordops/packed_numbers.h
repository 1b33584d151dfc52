#pragma once
// Packed numbers: a batch of numbers kept in the fewest bytes that give every
// one of them back exactly. Integers, and decimals of up to four places (as
// integers of tenths, hundredths, ...), within the range of a 4-byte integer
// are kept as 1, 2, 3 or 4-byte distances from the batch's least one; any other
// batch as doubles.
#include <cstddef>
#include <cstdint>

namespace kuv {

struct TPackedForm {
  // Bytes per number: 1 to 4 for distances, 8 for doubles.
  uint8_t Width = 8;
  // Decimal places of the integers kept (0 to 4).
  uint8_t Places = 0;
  // The least integer: each number is (Least + distance) / 10^Places.
  int32_t Least = 0;
};

// A distance of 3 bytes, least significant first: 4 bytes would take a third
// more memory for distances up to 2^24 (prices in cents up to 167772.15).
struct TDistance3 {
  uint8_t Bytes[3];
  TDistance3() = default;
  // Converts as the integer types do (NOLINTs: implicit on purpose).
  TDistance3(uint32_t distance)  // NOLINT(google-explicit-constructor)
      : Bytes{static_cast<uint8_t>(distance), static_cast<uint8_t>(distance >> 8), static_cast<uint8_t>(distance >> 16)} {}
  operator uint32_t() const {  // NOLINT(google-explicit-constructor)
    return Bytes[0] | uint32_t{Bytes[1]} << 8 | uint32_t{Bytes[2]} << 16;
  }
};
static_assert(sizeof(TDistance3) == 3);

// The form that keeps the n numbers in the fewest bytes. Unless it keeps
// doubles, integers (room for n) gets the numbers as integers at its places,
// for Pack.
TPackedForm PackedFormOf(const double* numbers, size_t n, int32_t* integers);
// The same for n numbers known to be 4-byte integers (a field of integers),
// from their least and greatest alone: none is checked.
TPackedForm IntegerFormOf(const double* numbers, size_t n, int32_t* integers);
// Writes the n numbers (those the form was made for, with the integers it
// gave; numbers may be null unless it keeps doubles) in the form: Width x n
// bytes.
void Pack(const TPackedForm& form, const double* numbers, const int32_t* integers, size_t n, uint8_t* to);
// Reads n numbers packed in the form back into to.
void Unpack(const TPackedForm& form, const uint8_t* from, size_t n, double* to);
// The least distance of the form (not one of doubles) whose number is at
// least bound, or with strictly greater than it; one past the greatest
// distance the form can hold when none is. The numbers of a form grow with
// their distances, so this parts its distances by order to bound.
uint64_t LeastDistanceFrom(const TPackedForm& form, double bound, bool strictly);

// A batch of a field's numbers, with a null flag each: as doubles, or
// packed in a form of distances when Numbers is null.
struct TFieldNumbers {
  const double* Numbers = nullptr;
  const uint8_t* Packed = nullptr;
  TPackedForm Form;
  const uint8_t* Nulls = nullptr;
};

}  // namespace kuv
