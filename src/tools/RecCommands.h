#pragma once

#include "recording/RecordingReader.h"

#include <QString>

#include <optional>

namespace QV {

// Exit codes of rodedu-rec.
enum ToolExit : int { ExitOk = 0, ExitBadInput = 1, ExitBadArguments = 2 };

enum class StatKind { Max, Min, Mean };

struct ToolOptions {
    QString input;
    QString output; // empty: standard output where the command allows it
    RecordingFilter filter;
    QString format = QStringLiteral("rtl_power");
    int width = 1200;
    StatKind stat = StatKind::Max;
    double threshold = 0.0;
    std::optional<double> channelHz;
};

// Each command reads the opened recording (import writes one) and returns its exit code; a failure
// leaves its reason in why, for stderr.
int RunInfo(RecordingReader &reader, const ToolOptions &options, QString &why);
int RunFailures(RecordingReader &reader, const ToolOptions &options, QString &why);
int RunExport(RecordingReader &reader, const ToolOptions &options, QString &why);
int RunImport(const ToolOptions &options, QString &why);
int RunHeatmap(RecordingReader &reader, const ToolOptions &options, QString &why);
int RunStats(RecordingReader &reader, const ToolOptions &options, QString &why);
int RunOccupancy(RecordingReader &reader, const ToolOptions &options, QString &why);

} // namespace QV
