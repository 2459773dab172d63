// One row type and one checker for the decoder tests: a row gives the input, the
// output size the decoder is given, and the status and bytes it must produce.
#pragma once

#include "storm/Decompress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvell::testing {

using DecoderFn = storm::DecompressResult (*)(const std::uint8_t*, std::size_t, std::uint8_t*,
                                              std::size_t);

struct DecoderCase {
    std::string name;
    std::vector<std::uint8_t> input;
    std::size_t outSize = 0;
    storm::DecompressStatus status = storm::DecompressStatus::ok;
    std::string output; // the bytes produced, when `status` is ok
};

// What a failed decode may report as written.
enum class OnFailure {
    anyProgress,   // the bytes produced before the failure
    reportsNothing // `written` is 0
};

// Runs `decode` on an exactly sized copy of the row's input (a read past it is a
// sanitizer error), into `outSize` bytes followed by guard bytes, and checks the
// status, the output, that `written` never exceeds `outSize`, and that no guard byte
// changed.
void checkDecoderCase(DecoderFn decode, const DecoderCase& row,
                      OnFailure onFailure = OnFailure::anyProgress);
void checkDecoderCases(DecoderFn decode, const std::vector<DecoderCase>& rows,
                       OnFailure onFailure = OnFailure::anyProgress);

} // namespace quorvell::testing
