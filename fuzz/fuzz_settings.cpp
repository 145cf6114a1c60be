// Feeds arbitrary bytes to the settings reader: it must never crash, read out of bounds or allocate
// beyond the input, and the fields it reports must come in file order.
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
    if (result.ok() && expected != QV::settingsFieldCount + 1)
        std::abort();
    // Whatever was read must encode again without trouble.
    (void)QV::EncodeSettings(record);
    return 0;
}
