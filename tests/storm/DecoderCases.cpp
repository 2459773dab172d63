/*
 * Runs one decoder row. The input goes into an exactly sized heap buffer, and the decoder writes
 * into outSize bytes followed by 64 guard bytes of 0xA5. Then the status, the bound on written,
 * the output on success and, when asked, a zero written on failure are checked, along with every
 * guard byte. checkDecoderCases applies this to each row in order.
 */
#include "tests/storm/DecoderCases.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvell::testing {
namespace {

constexpr std::size_t kGuardBytes = 64;
constexpr std::uint8_t kGuardValue = 0xA5;

} // namespace

void checkDecoderCase(DecoderFn decode, const DecoderCase& row, OnFailure onFailure) {
    SCOPED_TRACE(row.name);
    // Exactly sized on the heap, so that a read one byte past the input is reported.
    const std::size_t inSize = row.input.size();
    // An empty input still gets a one-byte allocation, but the decoder is told its size is 0.
    const auto input = std::make_unique<std::uint8_t[]>(inSize == 0 ? 1 : inSize);
    std::copy(row.input.begin(), row.input.end(), input.get());
    std::vector<std::uint8_t> out(row.outSize + kGuardBytes, kGuardValue);

    const auto result = decode(input.get(), inSize, out.data(), row.outSize);
    EXPECT_EQ(result.status, row.status);
    EXPECT_LE(result.written, row.outSize);
    // Output is compared only when ok was both expected and returned. The min keeps the comparison
    // inside the buffer, even if written exceeds outSize.
    if (row.status == storm::DecompressStatus::ok && result.status == row.status) {
        const std::size_t shown = std::min(result.written, row.outSize);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(shown)),
                  row.output);
    }
    if (row.status != storm::DecompressStatus::ok && onFailure == OnFailure::reportsNothing) {
        EXPECT_EQ(result.written, 0u);
    }
    // ASSERT stops the row at the first changed guard byte and reports its index.
    for (std::size_t i = row.outSize; i < out.size(); ++i) {
        ASSERT_EQ(out[i], kGuardValue) << "byte written past outSize at " << i;
    }
}

void checkDecoderCases(DecoderFn decode, const std::vector<DecoderCase>& rows,
                       OnFailure onFailure) {
    for (const DecoderCase& row : rows) {
        checkDecoderCase(decode, row, onFailure);
    }
}

} // namespace quorvell::testing
