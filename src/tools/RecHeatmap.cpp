/*
 * Draws a recording as a PNG of level over time and frequency. RunHeatmap asks for the summary
 * first, because HeatmapBins needs the time and frequency limits and the sweep count at
 * construction. One pass then feeds the sweeps to the bins, and the picture is rendered from the
 * bins alone.
 */
#include "tools/HeatmapBins.h"
#include "tools/HeatmapPicture.h"
#include "tools/RecordingPass.h"

#include <QSaveFile>

namespace QV {

namespace {
// More rows than this become time bins: a picture of a day's sweeps is still one screen high.
constexpr int maxRows = 1000;
// Leaves at least 16 pixels for the bins between the two margins.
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
    const auto s = SweepsInRange(reader, options, why);
    if (!s)
        return ExitBadInput;
    const auto [lowHz, highHz] = FrequencySpan(*s);
    HeatmapBins bins(options.width - HeatmapLayout::left - HeatmapLayout::right, maxRows, lowHz, highHz,
                     s->firstMs, s->lastMs, s->sweeps);
    if (!ForEachSweep(reader, options.filter, QStringLiteral("heatmap"), s->sweeps, why,
                      [&bins](const SweepRecord &r) { bins.add(r); }))
        return ExitBadInput;
    const QImage image = RenderHeatmap(bins);
    // QSaveFile replaces the target only on commit(), so a failed save leaves an existing picture
    // as it was.
    QSaveFile file(options.output);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        why = QStringLiteral("%1: %2").arg(options.output, file.errorString());
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace QV
