// Feeds arbitrary bytes to the trace file reader, into the live and the stored trace of a
// 300-point store: it must never crash and never touch a point beyond the trace. A trace it read
// in full is written again: every file the program writes must read back in full, and from the
// second write on the text must not change (the first may still differ where a value next to the
// largest double was rounded up to infinity on writing).
#include "storage/TraceCsv.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int points = 300;

QV::TraceStore EmptyStore()
{
    QV::TraceStore store;
    store.Measurement.points.resize(points);
    store.Storage.points.resize(points);
    return store;
}

QV::StorageResult Read(const QByteArray &bytes, QV::TraceStore &store, bool stored)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QV::ReadData(buffer, store, stored);
}

QByteArray Written(const QV::TraceStore &store, bool stored)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!QV::WriteData(buffer, store, stored).ok)
        std::abort();
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const bool stored : {false, true}) {
        QV::TraceStore store = EmptyStore();
        const auto result = Read(bytes, store, stored);
        if (store.size() != points || store.Storage.points.size() != points)
            std::abort();
        if (!result.ok && result.description.isEmpty())
            std::abort();
        if (!result.ok)
            continue;
        QV::TraceStore second = EmptyStore();
        if (!Read(Written(store, stored), second, stored).ok)
            std::abort();
        const QByteArray settled = Written(second, stored);
        QV::TraceStore third = EmptyStore();
        if (!Read(settled, third, stored).ok || Written(third, stored) != settled)
            std::abort();
    }
    return 0;
}
