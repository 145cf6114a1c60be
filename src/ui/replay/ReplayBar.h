#pragma once

#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace QV {

class RecordingPlayer;

// The bar under the chart while a recording plays: a time slider with the shown sweep's UTC time,
// step back, play/pause, step forward and the speed. A view of the player; the player does the work.
class ReplayBar : public QWidget {
    Q_OBJECT

public:
    // The slider's resolution: a recording of any length maps onto this many steps.
    static constexpr int kSteps = 10'000;

    ReplayBar(RecordingPlayer &player, QWidget *parent = nullptr);

    QString timeText() const;

private:
    void showPosition();
    void sliderMoved(int value);

    RecordingPlayer &player_;
    QSlider *slider_ = nullptr;
    QLabel *time_ = nullptr;
    QToolButton *back_ = nullptr;
    QToolButton *play_ = nullptr;
    QToolButton *forward_ = nullptr;
    QComboBox *speed_ = nullptr;
    bool showing_ = false;
};

// The slider step of a time and back, over a recording's first .. last start time.
int SliderStep(std::int64_t ms, std::int64_t firstMs, std::int64_t lastMs, int steps);
std::int64_t SliderTime(int step, std::int64_t firstMs, std::int64_t lastMs, int steps);

} // namespace QV
