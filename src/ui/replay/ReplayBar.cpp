/*
 * Shows a recording's position and passes the user's commands to the player. Clicks and slider
 * moves go to player_, and the time and the Play text change when the player signals back, so the
 * bar stays in step even when something else drives the player. SliderStep and SliderTime convert
 * between times and slider steps; showing_ keeps an update from the player from coming back as a
 * seek.
 */
#include "ui/replay/ReplayBar.h"

#include "session/RecordingPlayer.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace QV {

namespace {

struct SpeedEntry {
    const char *text;
    RecordingPlayer::Speed speed;
};

// The combo box is filled in this order and its index looks up the speed here, so sorting the box
// alone would select wrong speeds.
const SpeedEntry kSpeeds[] = {
    {"1x", RecordingPlayer::Speed::Real},
    {"10x", RecordingPlayer::Speed::Ten},
    {"100x", RecordingPlayer::Speed::Hundred},
    {"As fast as it goes", RecordingPlayer::Speed::Fastest},
};

} // namespace

// Clamps the time and rounds to the nearest step: with times 1000 to 5000 and 100 steps, 2010
// gives 25.25 and so step 25. A recording with a single start time has no span to divide by and
// stays at 0.
int SliderStep(std::int64_t ms, std::int64_t firstMs, std::int64_t lastMs, int steps)
{
    if (lastMs <= firstMs)
        return 0;
    const double at = static_cast<double>(std::clamp(ms, firstMs, lastMs) - firstMs) /
                      static_cast<double>(lastMs - firstMs);
    return static_cast<int>(at * steps + 0.5);
}

// Step 25 of 100 over 1000 to 5000 gives 1000 + 4000 * 25 / 100 = 2000, where SliderStep may have
// started from 2010: a trip through the slider can lose time.
std::int64_t SliderTime(int step, std::int64_t firstMs, std::int64_t lastMs, int steps)
{
    if (lastMs <= firstMs || steps <= 0)
        return firstMs;
    return firstMs + static_cast<std::int64_t>(static_cast<double>(lastMs - firstMs) *
                                               std::clamp(step, 0, steps) / steps);
}

ReplayBar::ReplayBar(RecordingPlayer &player, QWidget *parent) : QWidget(parent), player_(player)
{
    setObjectName(QStringLiteral("replayBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    const auto button = [this, layout](const char *name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        layout->addWidget(b);
        return b;
    };
    back_ = button("replayStepBack", QStringLiteral("|<"), QStringLiteral("Step back one sweep"));
    play_ = button("replayPlay", QStringLiteral("Play"), QStringLiteral("Play or pause"));
    forward_ = button("replayStepForward", QStringLiteral(">|"), QStringLiteral("Step forward one sweep"));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("replaySlider"));
    slider_->setRange(0, kSteps);
    slider_->setAccessibleName(QStringLiteral("Replay position"));
    layout->addWidget(slider_, 1);
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("replayTime"));
    layout->addWidget(time_);
    speed_ = new QComboBox(this);
    speed_->setObjectName(QStringLiteral("replaySpeed"));
    speed_->setAccessibleName(QStringLiteral("Replay speed"));
    for (const SpeedEntry &e : kSpeeds)
        speed_->addItem(QString::fromLatin1(e.text));
    layout->addWidget(speed_);

    connect(back_, &QToolButton::clicked, &player_, &RecordingPlayer::stepBack);
    connect(forward_, &QToolButton::clicked, &player_, &RecordingPlayer::stepForward);
    connect(play_, &QToolButton::clicked, this, [this] {
        if (player_.playing())
            player_.pause();
        else
            player_.play();
    });
    // Connected after the items are added, because adding the first one changes the index from -1
    // to 0 and would set the player's speed.
    connect(speed_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(std::size(kSpeeds)))
            player_.setSpeed(kSpeeds[index].speed);
    });
    connect(slider_, &QSlider::valueChanged, this, &ReplayBar::sliderMoved);
    connect(&player_, &RecordingPlayer::positionChanged, this, &ReplayBar::showPosition);
    connect(&player_, &RecordingPlayer::playingChanged, this, [this](bool playing) {
        play_->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    });
    showPosition();
}

QString ReplayBar::timeText() const
{
    return time_->text();
}

void ReplayBar::showPosition()
{
    const SweepRecord *r = player_.current();
    if (r == nullptr)
        return;
    // setValue() emits valueChanged before it returns, so the flag has to span just this call;
    // without it sliderMoved would seek to the rounded time of the step.
    showing_ = true;
    slider_->setValue(SliderStep(r->startMs, player_.firstMs(), player_.lastMs(), kSteps));
    showing_ = false;
    time_->setText(QDateTime::fromMSecsSinceEpoch(r->startMs, Qt::UTC)
                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                   QStringLiteral(" UTC"));
}

void ReplayBar::sliderMoved(int value)
{
    // The player's own position updates move the slider too; only the user's moves seek.
    if (showing_)
        return;
    player_.seek(SliderTime(value, player_.firstMs(), player_.lastMs(), kSteps));
}

} // namespace QV
