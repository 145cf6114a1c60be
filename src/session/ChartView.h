#pragma once

#include <QString>

namespace QV {

// What the chart shows besides the traces: the axes and the title line.
struct ChartView {
    double xMinimum = 0.0;
    double xMaximum = 20.0;
    bool xLogarithmic = false;
    double yMaximum = 0.0;
    double yMinimum = -120.0;
    QString title;

    friend bool operator==(const ChartView &, const ChartView &) = default;
};

} // namespace QV
