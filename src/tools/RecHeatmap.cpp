#include "tools/HeatmapBins.h"
#include "tools/HeatmapPicture.h"
#include "tools/ProgressLine.h"
#include "tools/RecCommands.h"

#include <QSaveFile>

#include <limits>

namespace QV {

namespace {
// More rows than this become time bins: a picture of a day's sweeps is still one screen high.
constexpr int maxRows = 1000;
constexpr int minWidth = HeatmapLayout::left + HeatmapLayout::right + 16;
} // namespace

int RunHeatmap(RecordingReader &reader, const ToolOptions &options, QString &why)
{
    if (options.output.isEmpty()) {
        why = QStringLiteral("heatmap needs -o FILE.png");
        return ExitBadArguments;
    }
    if (options.width < minWidth || options.width > 20000) {
        why = QStringLiteral("--width must be %1 to 20000 pixels").arg(minWidth);
        return ExitBadArguments;
    }
    const auto s = reader.summary(options.filter);
    if (!s) {
        why = reader.errorString();
        return ExitBadInput;
    }
    if (s->sweeps == 0) {
        why = QStringLiteral("%1: no sweeps in the range").arg(options.input);
        return ExitBadInput;
    }
    std::int64_t lowHz = std::numeric_limits<std::int64_t>::max();
    std::int64_t highHz = std::numeric_limits<std::int64_t>::min();
    for (const RecordingGrid &g : s->grids) {
        lowHz = std::min(lowHz, g.startHz);
        highHz = std::max(highHz, g.stopHz);
    }
    HeatmapBins bins(options.width - HeatmapLayout::left - HeatmapLayout::right, maxRows, lowHz, highHz,
                     s->firstMs, s->lastMs, s->sweeps);
    if (!reader.begin(options.filter)) {
        why = reader.errorString();
        return ExitBadInput;
    }
    ProgressLine progress(QStringLiteral("heatmap"), s->sweeps);
    SweepRecord r;
    while (reader.next(r)) {
        bins.add(r);
        progress.step();
    }
    progress.finish();
    if (reader.failed()) {
        why = reader.errorString();
        return ExitBadInput;
    }
    const QImage image = RenderHeatmap(bins);
    QSaveFile file(options.output);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        why = QStringLiteral("%1: %2").arg(options.output, file.errorString());
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace QV
