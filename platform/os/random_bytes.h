#pragma once
// Bytes from the kernel's random source, for keys, seeds and unguessable names.
#include <cstddef>

namespace kuv {

// Fills size bytes at buffer; waits for the source to be ready, retries
// interrupted and partial reads, and raises the system error otherwise.
void RandomBytes(void* buffer, std::size_t size);

}  // namespace kuv
