// Feeds arbitrary bytes to the settings reader: it must never crash, read out of bounds or allocate
// beyond the input, and the fields it reports must come in file order. A record it read in full
// writes bytes that read back to the very same bytes (its points text may be any text: the sweep
// start is what refuses one that is no count).
#include "storage/SettingsCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QV::SettingsRecord record;
    int expected = 2;
    const auto result = QV::DecodeSettings(QByteArrayView(data, static_cast<qsizetype>(size)), record,
                                           [&](QV::SettingsField field, const QV::SettingsRecord &) {
                                               if (static_cast<int>(field) != expected++)
                                                   std::abort();
                                               return true;
                                           });
    // Whatever was read must encode again without trouble.
    const QByteArray written = QV::EncodeSettings(record);
    if (!result.ok())
        return 0;
    if (expected != QV::settingsFieldCount + 1)
        std::abort();
    QV::SettingsRecord again;
    if (!QV::DecodeSettings(written, again).ok() || QV::EncodeSettings(again) != written)
        std::abort();
    return 0;
}
