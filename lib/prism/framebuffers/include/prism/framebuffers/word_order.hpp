#pragma once
// Game memory holds each 32-bit word in host order; the console's byte order, in which the
// framebuffer uploads and write-backs move their rows, is big-endian. Console byte a of game
// memory therefore lies at host offset a ^ 3. The swap runs over 32 bytes at a time with vector
// shuffles; write-backs do their unaligned ends byte by byte. Uploads read game memory through
// Rdram::readConsoleBytes, the interpreter's own reader.
#include <cstddef>
#include <cstdint>

namespace Prism {

// Reverses the four bytes of every 32-bit word of [source, source + bytes) into destination
// (the two may be the same); bytes must be a multiple of 4.
void swapWordOrder(uint8_t* destination, const uint8_t* source, size_t bytes);

// Writes bytes in console order to game memory at address: only those bytes change, so a span
// of one to three bytes leaves the rest of its word as it was. Bytes past the usable extent are
// dropped.
void writeConsoleBytes(uint8_t* rdram, uint32_t rdramSize, uint32_t address, const uint8_t* source, uint32_t bytes);

// The plain forms of the above, one byte at a time: the reference the vector forms are tested
// and measured against.
namespace plain {
void swapWordOrder(uint8_t* destination, const uint8_t* source, size_t bytes);
} // namespace plain

} // namespace Prism
