// Feeds arbitrary bytes to the trace file reader, into the live and the stored trace of a
// 300-point store: it must never crash and never touch a point beyond the trace.
#include "storage/TraceCsv.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr int points = 300;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const bool stored : {false, true}) {
        QV::TraceStore store;
        store.Measurement.points.resize(points);
        store.Storage.points.resize(points);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const auto result = QV::ReadData(buffer, store, stored);
        if (store.size() != points || store.Storage.points.size() != points)
            std::abort();
        if (!result.ok && result.description.isEmpty())
            std::abort();
    }
    return 0;
}
