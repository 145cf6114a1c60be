/*
 * Times the decoding of one complete scan reply held in memory, without a port or a simulator
 * process. The reply is built once from simulated levels; each iteration replays it through a byte
 * source into the ring, and the decoder turns the ring's bytes into a batch of events. Ring,
 * decoder and batch are kept across iterations and emptied at the start of each one, so every pass
 * decodes the same bytes from the same state.
 */
#include "device/ScanDecoder.h"
#include "device/ScanRing.h"

#include "DeviceState.h"
#include "Scene.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The reply to "scanraw 0 350000000 100000" from the simulator's default scene.
std::vector<std::uint8_t> recordedReply()
{
    constexpr int kPoints = 100'000;
    sim::DeviceState state;
    state.SetSweep(0, 350'000'000, kPoints);
    std::vector<double> levels(kPoints);
    sim::Scene::Preset("default")->Levels(state, levels);
    const std::string_view echo = "scanraw 0 350000000 100000\r\n";
    std::vector<std::uint8_t> out(echo.begin(), echo.end());
    out.push_back('{');
    for (double l : levels) {
        const std::uint16_t raw = sim::RawFromDb(l);
        // Low byte first after the 'x': a raw value of 0x1234 goes out as 78 34 12, three bytes a
        // point.
        out.insert(out.end(),
                   {'x', static_cast<std::uint8_t>(raw & 0xFF), static_cast<std::uint8_t>(raw >> 8)});
    }
    const std::string_view tail = "}ch> ";
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Hands the reply out in port-sized reads, as the serial port does.
class Replay : public QV::ByteSource {
public:
    explicit Replay(const std::vector<std::uint8_t> &bytes) : bytes_(bytes) {}
    std::int64_t bytesAvailable() override { return static_cast<std::int64_t>(bytes_.size() - pos_); }
    std::int64_t read(std::uint8_t *out, std::int64_t maxSize) override
    {
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(maxSize), bytes_.size() - pos_);
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return static_cast<std::int64_t>(n);
    }

private:
    // Only a reference, so the reply has to outlive the Replay.
    const std::vector<std::uint8_t> &bytes_;
    std::size_t pos_ = 0;
};

void BM_DecodeScanReply(benchmark::State &state)
{
    const std::vector<std::uint8_t> reply = recordedReply();
    auto ring = std::make_unique<QV::ScanRing>();
    QV::ScanDecoder decoder;
    QV::ScanBatch events;
    events.reserve(100'002);
    for (auto _ : state) {
        Replay source(reply);
        ring->reset();
        decoder.reset();
        events.clear();
        // The last bytes read are still decoded, as each fill is followed by a decode. A reply is
        // 300,034 bytes: 28 of echo, the brace, 300,000 of points and 5 of tail.
        while (source.bytesAvailable() > 0) {
            ring->Buffer_Fill(source);
            decoder.decode(*ring, events, nullptr);
        }
        benchmark::DoNotOptimize(events.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(reply.size()));
}
BENCHMARK(BM_DecodeScanReply);

} // namespace
