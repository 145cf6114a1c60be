// The one table between the controls and the session's state: each control is found by its state
// field's name; showState walks it from the state to the widgets, bindControls from the widgets to
// the session's intents.
#include "ui/window/Form1.h"

#include "ui/chart/SpectrumChart.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DecimalSpinBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace QV {

void Form1::bindControls()
{
    for (const ChoiceSpec &spec : ChoiceSpecs()) {
        auto *box = control<ComboBox>(QString::fromLatin1(spec.name));
        const auto member = spec.member;
        auto report = [this, box, member] {
            if (showingState_)
                return;
            // Typed text leaves the box on the entry selected before; only that entry's own text
            // is that entry, any other text is matched against the list as a settings file is.
            const int index = box->currentIndex();
            if (index >= 0 && box->itemText(index) == box->currentText())
                session_.setChoiceFromView(member, Choice{box->currentText(), index});
            else
                (void)session_.setChoice(member, box->currentText());
        };
        connect(box, &QComboBox::currentIndexChanged, this, report);
        connect(box, &QComboBox::currentTextChanged, this, report);
    }
    for (const DecimalSpec &spec : DecimalSpecs()) {
        auto *box = control<DecimalSpinBox>(QString::fromLatin1(Spec(spec.box).name));
        const auto member = spec.member;
        connect(box, &DecimalSpinBox::valueChanged, this, [this, box, member] {
            if (!showingState_)
                (void)session_.setDecimal(member, box->value());
        });
    }
    for (const TextSpec &spec : TextSpecs()) {
        auto *box = control<QLineEdit>(QString::fromLatin1(spec.name));
        const auto member = spec.member;
        connect(box, &QLineEdit::textChanged, this, [this, member](const QString &text) {
            if (!showingState_)
                session_.setText(member, text);
        });
    }
    for (const FlagSpec &spec : FlagSpecs()) {
        const QString name = QString::fromLatin1(spec.name);
        const auto member = spec.member;
        auto report = [this, member](bool on) {
            if (!showingState_)
                session_.setFlag(member, on);
        };
        // The Storage marks are set by their own operations, never by the item's toggle.
        const bool setByOperation = name == QLatin1String("subtractToolStripMenuItem") ||
                                    name == QLatin1String("recallToolStripMenuItem") ||
                                    name == QLatin1String("normalizeToolStripMenuItem");
        if (auto *box = control<QCheckBox>(name))
            connect(box, &QCheckBox::toggled, this, report);
        else if (QAction *action = actions.value(name); action && !setByOperation)
            connect(action, &QAction::toggled, this, report);
    }
    connect(control<DecimalSpinBox>(QStringLiteral("centerFreqBox")), &DecimalSpinBox::doubleClicked, this,
            &Form1::centerFreqBox_DoubleClick);
}

void Form1::showState()
{
    const SessionState &s = session_.state();
    showingState_ = true;
    for (const ChoiceSpec &spec : ChoiceSpecs()) {
        auto *box = control<ComboBox>(QString::fromLatin1(spec.name));
        const Choice &c = s.*spec.member;
        if (box->currentIndex() == c.index && box->currentText() == c.text)
            continue;
        if (c.index >= 0) {
            box->setCurrentIndex(c.index);
        } else {
            box->setCurrentIndex(-1);
            box->setEditText(c.text);
        }
    }
    for (const DecimalSpec &spec : DecimalSpecs()) {
        auto *box = control<DecimalSpinBox>(QString::fromLatin1(Spec(spec.box).name));
        if (box->value() != s.*spec.member)
            (void)box->setValue(s.*spec.member);
    }
    for (const TextSpec &spec : TextSpecs()) {
        auto *box = control<QLineEdit>(QString::fromLatin1(spec.name));
        if (box->text() != s.*spec.member)
            box->setText(s.*spec.member);
    }
    for (const FlagSpec &spec : FlagSpecs()) {
        const QString name = QString::fromLatin1(spec.name);
        if (auto *box = control<QCheckBox>(name))
            box->setChecked(s.*spec.member);
        else if (QAction *action = actions.value(name))
            action->setChecked(s.*spec.member);
    }
    if (s.centerStep != Decimal())
        control<DecimalSpinBox>(QStringLiteral("centerFreqBox"))->setSingleStep(s.centerStep);
    showingState_ = false;
}

void Form1::showButtons()
{
    const QString caption = session_.runCaption();
    if (ContinousSweep->text() != caption) {
        ContinousSweep->setText(caption);
        // A screen reader announces what the button shows.
        ContinousSweep->setAccessibleName(caption);
    }
    // A replay owns the trace: live sweeps wait until "Close Recording".
    SingleSweep->setEnabled(session_.singleEnabled() && !session_.replaying());
    ContinousSweep->setEnabled(!session_.replaying());
}

void Form1::showView()
{
    // Only what changed goes to the chart: a drag's shifted axis stays until the next sweep start.
    const ChartView &v = session_.view();
    if (v.title != shownView_.title)
        chart1->setTitle(v.title);
    if (v.xMinimum != shownView_.xMinimum || v.xMaximum != shownView_.xMaximum ||
        v.xLogarithmic != shownView_.xLogarithmic || !viewShown_)
        chart1->setXRange(v.xMinimum, v.xMaximum, v.xLogarithmic);
    if (v.yMaximum != shownView_.yMaximum || v.yMinimum != shownView_.yMinimum || !viewShown_)
        chart1->setYRange(v.yMaximum, v.yMinimum);
    shownView_ = v;
    viewShown_ = true;
    updateAccessibility();
}

void Form1::updateAccessibility()
{
    chart1->setAccessibleName(chart1->title());
    chart1->setAccessibleDescription(chart1->markerLabels().join(QLatin1Char('\n')));
}

} // namespace QV
