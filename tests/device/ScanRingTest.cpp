/*
 * Checks the ring buffer between the port and the decoder: how Buffer_Fill() splits its reads at
 * the end of the storage, when it counts as full, and that bytes come out in order. The table sets
 * the two indexes directly, so the edge cases need no long run-up. ByteTable supplies the bytes
 * and records the requested sizes, which show where each read was split.
 */
#include "device/ScanRing.h"
#include "ByteTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace QV::test {
namespace {

constexpr int kLast = ScanRing::size - 1;

struct FillCase {
    const char *name;
    int readIndex;
    int writeIndex;
    int waiting;
    int expectedWriteIndex;
    std::vector<std::int64_t> expectedReads; // sizes asked of the source, in order
    bool expectedFull;
};

class ScanRingFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ScanRingFill, MovesWaitingBytesWithoutEverWrappingAMultiByteRead)
{
    const FillCase &c = GetParam();
    auto ring = std::make_unique<ScanRing>();
    // The read index comes first, then the write index.
    ring->reset(c.readIndex, c.writeIndex);
    ByteTable source(std::vector<std::uint8_t>(static_cast<std::size_t>(c.waiting), 0x55));

    ring->Buffer_Fill(source);

    EXPECT_EQ(ring->writeIndex(), c.expectedWriteIndex);
    EXPECT_EQ(ring->readIndex(), c.readIndex);
    EXPECT_EQ(ring->Buffer_Full(), c.expectedFull);
    EXPECT_EQ(source.requests, c.expectedReads);
    // The mask undoes the wrap: from the last slot, 131071, to slot 2 is -131069, which masked
    // gives 3 bytes.
    const int moved = (c.expectedWriteIndex - c.writeIndex) & ScanRing::mask;
    EXPECT_EQ(source.bytesAvailable(), c.waiting - moved) << "bytes that did not fit stay on the port";
}

// One slot stays free, because equal indexes mean an empty ring. From 131000 with the read index
// at 5, 71 bytes reach up to the last slot, 1 fills it and 4 go to slots 0 to 3. With the read
// index at 0 the last slot must stay free, or the write index would wrap onto it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanRingFill,
    ::testing::Values(FillCase{"wrapThreeBytes", 5, kLast, 3, 2, {1, 4}, false},
                      FillCase{"wrapOneByte", 5, kLast, 1, 0, {1}, false},
                      FillCase{"fullWithReadAtZero", 0, 0, 200'000, kLast, {kLast}, true},
                      FillCase{"lastSlotWaitsForReadAboveZero", 0, kLast, 10, kLast, {}, true},
                      FillCase{"runUpToLastSlotThenWrap", 5, 131'000, 200, 4, {71, 1, 4}, true},
                      FillCase{"stopsOneShortOfReadIndex", 10, 3, 100, 9, {6}, true},
                      FillCase{"nothingWaiting", 7, 7, 0, 7, {}, false}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ScanRing, BytesComeOutInArrivalOrderAcrossTheWrap)
{
    auto ring = std::make_unique<ScanRing>();
    // An empty ring two slots before the end: "ab" fills those, "cde" goes to the front.
    ring->reset(kLast - 1, kLast - 1);
    ByteTable source(bytes("abcde"));

    ring->Buffer_Fill(source);

    ASSERT_EQ(ring->bytesHeld(), 5);
    EXPECT_EQ(ring->Buffer_Peek(), 'a');
    std::string out;
    while (ring->Buffer_Filled())
        out.push_back(static_cast<char>(ring->Buffer_Read()));
    EXPECT_EQ(out, "abcde");
    EXPECT_EQ(ring->Buffer_Peek(), 0) << "an empty ring peeks as 0";
}

TEST(ScanRing, SourceThatReportsBytesButYieldsNoneDoesNotHang)
{
    // A fill that loops on bytesAvailable() alone would never return here; a read of 0 bytes has
    // to end it.
    struct Liar : ByteSource {
        std::int64_t bytesAvailable() override { return 10; }
        std::int64_t read(std::uint8_t *, std::int64_t) override { return 0; }
    } liar;
    auto ring = std::make_unique<ScanRing>();
    ring->Buffer_Fill(liar);
    EXPECT_EQ(ring->Buffer_Filled(), 0);
}

} // namespace
} // namespace QV::test
