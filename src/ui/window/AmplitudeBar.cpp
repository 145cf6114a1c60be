/*
 * Lets the user type a level range for the chart and a colour range for the waterfall, and turns
 * each finished entry into whole dB values or a refusal. The chart's levels belong to the session:
 * a valid entry goes there, and showLevels() then writes back what the session holds. The
 * waterfall range lives here instead, in fields that setWaterfallRange() checks, stores and
 * announces by a signal. Both paths end by rewriting their boxes, so refused text gives way to the
 * values in force while the message line tells why.
 */
#include "ui/window/AmplitudeBar.h"

#include "core/NumberFormat.h"
#include "session/Session.h"
#include "sweep/LevelScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace QV {
namespace {

const QString kTopMessage = QStringLiteral("The top level must be a whole number of dB.");
const QString kBottomMessage = QStringLiteral("The bottom level must be a whole number of dB.");
const QString kOrderMessage = QStringLiteral("The top level must be above the bottom level.");
const QString kWaterfallTopMessage =
    QStringLiteral("The waterfall's top level must be a whole number of dB.");
const QString kWaterfallBottomMessage =
    QStringLiteral("The waterfall's bottom level must be a whole number of dB.");
const QString kWaterfallOrderMessage =
    QStringLiteral("The waterfall's top level must be above its bottom level.");

// A function rather than a constant, so the limits are written in the default locale in force at
// the call.
QString perDivisionMessage()
{
    return QStringLiteral("dB per division must be a number from %1 to %2.")
        .arg(FormatGeneral(kMinPerDivision, QLocale()), FormatGeneral(kMaxPerDivision, QLocale()));
}

// The user's own decimal separator, or a point.
std::optional<double> decimalNumber(const QString &text)
{
    bool ok = false;
    // In a locale with a decimal comma, "2,5" is taken here; text this locale can't read gets a
    // second try as a C number.
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QLineEdit *levelBox(const char *name, const QString &tip, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(56);
    box->setToolTip(tip);
    box->setAccessibleName(tip);
    return box;
}

QLabel *label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

AmplitudeBar::AmplitudeBar(Session &session, QWidget *parent) : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("amplitudeBar"));
    // The message gets a line of its own under the boxes, so it never pushes them out of the bar.
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 2, 0, 0);
    rows->setSpacing(1);
    auto *layout = new QHBoxLayout;
    layout->setSpacing(4);
    rows->addLayout(layout);

    refLevelBox_ =
        levelBox("refLevelBox", QStringLiteral("Top of the level axis in dB (the reference level)"), this);
    levelScaleBox_ = new QComboBox(this);
    levelScaleBox_->setObjectName(QStringLiteral("levelScaleBox"));
    levelScaleBox_->addItems({QStringLiteral("Bottom:"), QStringLiteral("dB/div:")});
    levelScaleBox_->setToolTip(QStringLiteral("Set the bottom level or the dB per division"));
    levelScaleBox_->setAccessibleName(QStringLiteral("Bottom level or dB per division"));
    levelRangeBox_ = levelBox("levelRangeBox", QStringLiteral("Bottom of the level axis in dB"), this);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("levelBarMessage"));
    message_->setStyleSheet(QStringLiteral("color: #c00000"));
    layout->addWidget(label(QStringLiteral("Top:"), refLevelBox_, this));
    layout->addWidget(refLevelBox_);
    layout->addWidget(levelScaleBox_);
    layout->addWidget(levelRangeBox_);
    layout->addStretch(1);

    waterfallPart_ = new QWidget(this);
    waterfallPart_->setObjectName(QStringLiteral("waterfallRangePart"));
    auto *part = new QHBoxLayout(waterfallPart_);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(4);
    waterfallFollowBox_ = new QCheckBox(QStringLiteral("Waterfall follows the levels"), waterfallPart_);
    waterfallFollowBox_->setObjectName(QStringLiteral("waterfallFollowBox"));
    waterfallFollowBox_->setToolTip(
        QStringLiteral("Colour the waterfall over the chart's level range, or over a range of its own"));
    waterfallMaxBox_ =
        levelBox("waterfallMaxBox", QStringLiteral("Level in dB the waterfall's top colour stands for"),
                 waterfallPart_);
    waterfallMinBox_ =
        levelBox("waterfallMinBox", QStringLiteral("Level in dB the waterfall's bottom colour stands for"),
                 waterfallPart_);
    part->addWidget(waterfallFollowBox_);
    part->addWidget(waterfallMaxBox_);
    part->addWidget(label(QStringLiteral("to"), waterfallMinBox_, waterfallPart_));
    part->addWidget(waterfallMinBox_);
    part->addWidget(new QLabel(QStringLiteral("dB"), waterfallPart_));
    layout->addWidget(waterfallPart_);
    // Stays hidden until setWaterfallShown() is called with true.
    waterfallPart_->hide();
    message_->setWordWrap(true);
    message_->hide();
    rows->addWidget(message_);

    connect(refLevelBox_, &QLineEdit::editingFinished, this, &AmplitudeBar::commitTop);
    connect(levelRangeBox_, &QLineEdit::editingFinished, this, &AmplitudeBar::commitRange);
    // Connected after addItems(), whose first item moves the current index from -1 to 0 and would
    // otherwise call setScale() while levelRangeBox_ is still null.
    connect(levelScaleBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setScale(index == 1 ? Scale::PerDivision : Scale::Bottom); });
    connect(waterfallFollowBox_, &QCheckBox::toggled, this, &AmplitudeBar::commitWaterfall);
    connect(waterfallMaxBox_, &QLineEdit::editingFinished, this, &AmplitudeBar::commitWaterfall);
    connect(waterfallMinBox_, &QLineEdit::editingFinished, this, &AmplitudeBar::commitWaterfall);
    connect(&session_, &Session::stateChanged, this, &AmplitudeBar::showLevels);
    showLevels();
    showWaterfall();
}

// Reached from code and from the combo box alike. scale_ is stored before setCurrentIndex(),
// because that call can come back here through currentIndexChanged: the nested call then finds the
// scale unchanged, sets the same index without a signal and ends the recursion. The outer call
// still has changed set and rewrites the boxes.
void AmplitudeBar::setScale(Scale scale)
{
    const bool changed = scale != scale_;
    scale_ = scale;
    levelScaleBox_->setCurrentIndex(scale == Scale::PerDivision ? 1 : 0);
    const QString tip = scale == Scale::PerDivision
                            ? QStringLiteral("dB per division, ten divisions down from the top")
                            : QStringLiteral("Bottom of the level axis in dB");
    levelRangeBox_->setToolTip(tip);
    levelRangeBox_->setAccessibleName(tip);
    if (changed) {
        shown_ = false;
        showLevels();
    }
}

void AmplitudeBar::showLevels()
{
    const SessionState &s = session_.state();
    // Clearing shown_ beforehand is how setScale(), refuse() and accept() force a rewrite although
    // the levels are the same.
    if (shown_ && s.maxLevel == shownTop_ && s.minLevel == shownBottom_)
        return;
    shown_ = true;
    shownTop_ = s.maxLevel;
    shownBottom_ = s.minLevel;
    refLevelBox_->setText(QString::number(s.maxLevel));
    if (scale_ == Scale::Bottom) {
        levelRangeBox_->setText(QString::number(s.minLevel));
    } else {
        // Over the ten divisions named in the tool tip, top 0 and bottom -120 read as 12 dB/div.
        const double perDivision = LevelPerDivision(s.maxLevel, s.minLevel);
        levelRangeBox_->setText(FormatGeneral(perDivision, QLocale()));
    }
}

void AmplitudeBar::commitTop()
{
    const std::optional<int> top = ParseWholeNumber(refLevelBox_->text());
    if (!top)
        return refuse(kTopMessage);
    const SessionState &s = session_.state();
    // As on an analyzer, a new top keeps the scale: the bottom moves with it in dB per division.
    std::optional<int> bottom = s.minLevel;
    // With top 0, bottom -100 and a new top of -20, the scale of 10 dB/div moves the bottom to
    // -120; in the Bottom scale it stays at -100.
    if (scale_ == Scale::PerDivision)
        bottom = BottomForDivision(*top, LevelPerDivision(s.maxLevel, s.minLevel));
    if (!bottom)
        return refuse(kTopMessage);
    // Equal levels are refused too, as the range would have no height.
    if (*top <= *bottom)
        return refuse(kOrderMessage);
    session_.setLevelRange(*top, *bottom);
    accept();
}

// Keeps the session's top level and replaces only the bottom, which is either typed directly or
// worked out from the typed dB per division.
void AmplitudeBar::commitRange()
{
    const SessionState &s = session_.state();
    std::optional<int> bottom;
    if (scale_ == Scale::Bottom) {
        bottom = ParseWholeNumber(levelRangeBox_->text());
        if (!bottom)
            return refuse(kBottomMessage);
    } else {
        const std::optional<double> perDivision = decimalNumber(levelRangeBox_->text());
        // Unreadable text and a value that BottomForDivision() turns down both leave bottom empty,
        // so one message naming the limits covers the two.
        bottom = perDivision ? BottomForDivision(s.maxLevel, *perDivision) : std::nullopt;
        if (!bottom)
            return refuse(perDivisionMessage());
    }
    if (s.maxLevel <= *bottom)
        return refuse(kOrderMessage);
    session_.setLevelRange(s.maxLevel, *bottom);
    accept();
}

// An empty text also hides the label, which gives its line in the layout back.
void AmplitudeBar::showMessage(const QString &text)
{
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

// The commit methods return through this before they reach setLevelRange(), so a refused entry
// leaves the session as it was.
void AmplitudeBar::refuse(const QString &why)
{
    showMessage(why);
    // The boxes show the levels in force again.
    shown_ = false;
    showLevels();
}

void AmplitudeBar::accept()
{
    showMessage({});
    // Shown as the session took it: "12.30" dB/div reads back "12.3".
    shown_ = false;
    showLevels();
}

QString AmplitudeBar::message() const
{
    return message_->text();
}

// Equal levels count as a refusal, and the check comes before any field is written. A valid range
// that is already in force returns true but sends no signal.
bool AmplitudeBar::setWaterfallRange(bool follow, int top, int bottom)
{
    if (top <= bottom)
        return false;
    const bool changed = follow != waterfallFollows_ || top != waterfallTop_ || bottom != waterfallBottom_;
    waterfallFollows_ = follow;
    waterfallTop_ = top;
    waterfallBottom_ = bottom;
    showWaterfall();
    // The fields and boxes are up to date by now, so a slot that asks for the range gets the new
    // one.
    if (changed)
        emit waterfallRangeChanged();
    return true;
}

void AmplitudeBar::setWaterfallShown(bool shown)
{
    waterfallPart_->setVisible(shown);
}

// One handler for the tick and both boxes: whichever changed, all three are read and taken or
// refused together. The box texts must therefore be valid even when only the tick was changed, and
// a refusal puts the tick back as well.
void AmplitudeBar::commitWaterfall()
{
    const std::optional<int> top = ParseWholeNumber(waterfallMaxBox_->text());
    const std::optional<int> bottom = ParseWholeNumber(waterfallMinBox_->text());
    QString why;
    if (!top)
        why = kWaterfallTopMessage;
    else if (!bottom)
        why = kWaterfallBottomMessage;
    else if (!setWaterfallRange(waterfallFollowBox_->isChecked(), *top, *bottom))
        why = kWaterfallOrderMessage;
    // why is still empty when the range was taken, which also clears a message left by the level
    // boxes, since they share the label.
    showMessage(why);
    // A refused range shows the one in force again.
    showWaterfall();
}

void AmplitudeBar::showWaterfall()
{
    // Without the blocker, setChecked() could run commitWaterfall() before the two boxes below are
    // rewritten, and their old numbers would replace the range just stored. The boxes need none:
    // setText() doesn't emit editingFinished.
    const QSignalBlocker blocker(waterfallFollowBox_);
    waterfallFollowBox_->setChecked(waterfallFollows_);
    waterfallMaxBox_->setText(QString::number(waterfallTop_));
    waterfallMinBox_->setText(QString::number(waterfallBottom_));
    // The disabled boxes keep their numbers, and commitWaterfall() reads them again when the tick
    // is taken off.
    waterfallMaxBox_->setEnabled(!waterfallFollows_);
    waterfallMinBox_->setEnabled(!waterfallFollows_);
}

} // namespace QV
