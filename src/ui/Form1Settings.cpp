// Settings and trace files. The storage library's message types share names with the device
// library's, so this file talks to the presenter only through Form1::showMessage.
#include "ui/Form1.h"

#include "storage/SettingsCodec.h"
#include "storage/TraceCsv.h"
#include "sweep/FrequencyRange.h"
#include "sweep/NumberFormat.h"
#include "ui/ComboBox.h"
#include "ui/DecimalSpinBox.h"
#include "ui/SpectrumChart.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>

namespace QV {

namespace {

// Maps the storage library's icon to showMessage's numbers: Error becomes 2, every other icon 1.
void present(Form1 &window, const UserMessage &message)
{
    window.showMessage(message.text, message.caption, message.icon == MessageIcon::Error ? 2 : 1);
}

} // namespace

// Collects the window's state in one record and hands it over in a single call. Some fields come
// from the controls, others from sweep_ or from members of the window, so a new setting has to be
// taken from the place that holds its current value.
void Form1::WriteConfiguration(const QString &fileName, const std::optional<QString> &portName)
{
    SettingsRecord r;
    auto combo = [this](const char *n) { return control<ComboBox>(QString::fromLatin1(n)); };
    auto spin = [this](const char *n) { return control<DecimalSpinBox>(QString::fromLatin1(n)); };
    auto text = [this](const char *n) { return control<QLineEdit>(QString::fromLatin1(n))->text(); };
    auto check = [this](const char *n) { return control<QCheckBox>(QString::fromLatin1(n))->isChecked(); };
    // For boxes that hold plain hertz; a fraction is dropped. Center and span are shown in MHz and
    // go through GetCenter and GetSpan instead.
    auto hz = [&](const char *n) { return spin(n)->value().truncated(); };
    // Takes the number from the combo box's text, not from its index. Text that is no whole number
    // is written as 0.
    auto whole = [&](const char *n) { return ParseWholeNumber(combo(n)->currentText()).value_or(0); };
    // A given name wins even when it is empty; without one the open port is used, and with no open
    // port the field is empty.
    r.portName = portName ? *portName : portOpen() ? currentPortName() : QString();
    r.centerHz = GetCenter();
    r.spanHz = GetSpan();
    // Kept as text, so that reading can put back exactly what the box showed.
    r.mPointsText = combo("mPointsBox")->currentText();
    r.averageText = combo("averageBox")->currentText();
    // The IF and LO values come from the sweep controller, not from their boxes.
    r.firstIF = sweep_.firstIF;
    r.secondIF = sweep_.secondIF;
    r.thirdIF = sweep_.thirdIF;
    r.firstLO = sweep_.firstLO;
    r.secondLO = sweep_.secondLO;
    r.thirdLO = sweep_.thirdLO;
    r.speed = sweep_.speed;
    // These are the last levels that parsed, which can differ from what the level boxes show
    // during typing.
    r.maxLevel = maxLevel;
    r.minLevel = minLevel;
    // Written for the file's sake only: ReadConfiguration sets both scale values to constants,
    // whatever was stored.
    r.perdB = perdB;
    r.zerodB = zerodB;
    r.trackingHz = hz("trackingBox");
    r.sigGen1Hz = hz("sigGen1Box");
    r.sigGen2Hz = hz("sigGen2Box");
    r.trackingLO = whole("trackingLOBox");
    r.sigGen1LO = whole("sigGen1LOBox");
    r.sigGen2LO = whole("sigGen2LOBox");
    r.attenuatorText = combo("attenuatorBox")->currentText();
    r.rCounter = ParseWholeNumber(text("RBox")).value_or(0);
    // These three boxes are saved by position, so reordering their entries would change the
    // meaning of existing files. An index of -1 stands for no selection.
    r.levelIndex = combo("levelBox")->currentIndex();
    r.spurNoiseIndex = combo("spurNoiseBox")->currentIndex();
    r.cpIndex = combo("cpBox")->currentIndex();
    r.loCorrection0 = hz("LOCorrection0");
    r.loCorrection1 = hz("LOCorrection1");
    r.loCorrection2 = hz("LOCorrection2");
    r.loCorrection345 = hz("LOCorrection345");
    r.rbwText = combo("rbwBox")->currentText();
    r.firstLOCheck = check("firstLOCheck");
    r.secondLOCheck = check("secondLOCheck");
    r.thirdLOCheck = check("thirdLOCheck");
    r.directCheck = check("directCheck");
    r.firstTimesText = combo("firstTimesBox")->currentText();
    r.secondTimesText = combo("secondTimesBox")->currentText();
    r.thirdTimesText = combo("thirdTimesBox")->currentText();
    r.RX = sweep_.RX;
    r.peakWidthText = text("peakWidthBox");
    r.peakDeltaText = text("peakDeltaBox");
    // The QV:: prefix is needed, because inside the class the member of the same name hides the
    // free function.
    const StorageResult result = QV::WriteConfiguration(fileName, r);
    if (!result.ok)
        present(*this, SettingsWriteErrorMessage(result.description));
}

// Hands the storage reader a callback that puts each field into its control and returns false when
// the control refuses the value. Messages, the fixed scale and the port probe follow once the
// reader has returned. The control names must match those registered in controls_, since the
// lookups are used without a null check.
void Form1::ReadConfiguration(const QString &fileName)
{
    auto combo = [this](const char *n) { return control<ComboBox>(QString::fromLatin1(n)); };
    auto spin = [this](const char *n) { return control<DecimalSpinBox>(QString::fromLatin1(n)); };
    auto edit = [this](const char *n) { return control<QLineEdit>(QString::fromLatin1(n)); };
    auto check = [this](const char *n) { return control<QCheckBox>(QString::fromLatin1(n)); };
    // A frequency with no decimal form becomes a value every box refuses.
    auto mhz = [](std::int64_t f) { return HzToMHz(f).value_or(Decimal::exact(1'000'000'000)); };
    // For boxes whose unit is already that of the file, so no scaling takes place.
    auto whole = [](std::int64_t v) { return Decimal::exact(v); };
    // Accepts -1, which clears the selection, up to count - 1. With three entries -1 to 2 pass,
    // while -2 and 3 are refused and leave the box as it was.
    auto setIndex = [](ComboBox *box, int index) {
        if (index < -1 || index >= box->count())
            return false;
        box->setCurrentIndex(index);
        return true;
    };
    using F = SettingsField;
    // Each field reaches its control as soon as it is read, so the change handlers fire in file order.
    auto apply = [&](SettingsField field, const SettingsRecord &r) -> bool {
        switch (field) {
        // The port name has no control here; it stays in the record and is used after all other
        // settings are in place.
        case F::PortName:
            return true;
        // The file holds hertz and the box MHz, so 100000000 is set as 100.
        case F::CenterHz:
            return spin("centerFreqBox")->setValue(mhz(r.centerHz));
        case F::SpanHz:
            return spin("spanFreqBox")->setValue(mhz(r.spanHz));
        // Fields set as text report success whatever the text is; only the number boxes and the
        // index boxes can refuse here.
        case F::MPointsText:
            combo("mPointsBox")->setText(r.mPointsText);
            return true;
        case F::AverageText:
            combo("averageBox")->setText(r.averageText);
            return true;
        case F::FirstIF:
            return spin("firstIFBox")->setValue(whole(r.firstIF));
        case F::SecondIF:
            return spin("secondIFBox")->setValue(whole(r.secondIF));
        case F::ThirdIF:
            return spin("thirdIFBox")->setValue(whole(r.thirdIF));
        // The LO numbers are set as text, in the same form the user would pick or type.
        case F::FirstLO:
            combo("firstLOBox")->setText(QString::number(r.firstLO));
            return true;
        case F::SecondLO:
            combo("secondLOBox")->setText(QString::number(r.secondLO));
            return true;
        case F::ThirdLO:
            combo("thirdLOBox")->setText(QString::number(r.thirdLO));
            return true;
        case F::Speed:
            // The controller gets the value before the box does, so it has it even when the box
            // refuses.
            sweep_.speed = r.speed;
            return spin("speedBox")->setValue(whole(r.speed));
        // Only the text is set here. The maxLevel member is not assigned directly, so it depends
        // on the box's change handling, and minLevel does likewise.
        case F::MaxLevel:
            edit("maxLevelBox")->setText(QString::number(r.maxLevel));
            return true;
        case F::MinLevel:
            edit("minLevelBox")->setText(QString::number(r.minLevel));
            return true;
        // Unlike center and span, the tracking and generator frequencies are set in hertz:
        // 10000000 stays 10000000.
        case F::TrackingHz:
            return spin("trackingBox")->setValue(whole(r.trackingHz));
        case F::SigGen1Hz:
            return spin("sigGen1Box")->setValue(whole(r.sigGen1Hz));
        case F::SigGen2Hz:
            return spin("sigGen2Box")->setValue(whole(r.sigGen2Hz));
        case F::TrackingLO:
            combo("trackingLOBox")->setText(QString::number(r.trackingLO));
            return true;
        case F::SigGen1LO:
            combo("sigGen1LOBox")->setText(QString::number(r.sigGen1LO));
            return true;
        case F::SigGen2LO:
            combo("sigGen2LOBox")->setText(QString::number(r.sigGen2LO));
            return true;
        case F::AttenuatorText:
            combo("attenuatorBox")->setText(r.attenuatorText);
            return true;
        case F::RCounter:
            edit("RBox")->setText(QString::number(r.rCounter));
            return true;
        // The saved position may not exist in the box, hence the range check in setIndex.
        case F::LevelIndex:
            return setIndex(combo("levelBox"), r.levelIndex);
        case F::SpurNoiseIndex:
            return setIndex(combo("spurNoiseBox"), r.spurNoiseIndex);
        case F::CpIndex:
            return setIndex(combo("cpBox"), r.cpIndex);
        // The four corrections are set unscaled, matching the whole numbers that writing takes
        // from the same boxes.
        case F::LOCorrection0:
            return spin("LOCorrection0")->setValue(whole(r.loCorrection0));
        case F::LOCorrection1:
            return spin("LOCorrection1")->setValue(whole(r.loCorrection1));
        case F::LOCorrection2:
            return spin("LOCorrection2")->setValue(whole(r.loCorrection2));
        case F::LOCorrection345:
            return spin("LOCorrection345")->setValue(whole(r.loCorrection345));
        case F::RbwText:
            combo("rbwBox")->setText(r.rbwText);
            return true;
        case F::FirstLOCheck:
            check("firstLOCheck")->setChecked(r.firstLOCheck);
            return true;
        case F::SecondLOCheck:
            check("secondLOCheck")->setChecked(r.secondLOCheck);
            return true;
        case F::ThirdLOCheck:
            check("thirdLOCheck")->setChecked(r.thirdLOCheck);
            return true;
        case F::DirectCheck:
            check("directCheck")->setChecked(r.directCheck);
            return true;
        case F::FirstTimesText:
            combo("firstTimesBox")->setText(r.firstTimesText);
            return true;
        case F::SecondTimesText:
            combo("secondTimesBox")->setText(r.secondTimesText);
            return true;
        case F::ThirdTimesText:
            combo("thirdTimesBox")->setText(r.thirdTimesText);
            return true;
        // Saved from sweep_.RX but restored through the box, so the controller is not set directly
        // here.
        case F::RX:
            combo("RXBox")->setText(QString::number(r.RX));
            return true;
        case F::PeakWidthText:
            edit("peakWidthBox")->setText(r.peakWidthText);
            return true;
        case F::PeakDeltaText:
            edit("peakDeltaBox")->setText(r.peakDeltaText);
            return true;
        // A field without a control counts as accepted, so it is not reported as refused.
        default:
            return true;
        }
    };
    SettingsRecord record;
    // By the time this returns, apply has already changed the controls; the record is needed
    // afterwards only for the port name.
    const SettingsReadResult result = QV::ReadConfiguration(fileName, record, apply);
    // Messages wait until reading is over, so no message box opens between two fields.
    for (const UserMessage &message : SettingsReadMessages(result))
        present(*this, message);
    // The reading scale is fixed whatever the file holds.
    perdB = 32.0;
    zerodB = -128.0;
    // The range and other sweep inputs may have changed, so the next sweep must not carry on from
    // the old ones.
    sweep_.markFreshStart();
    // Without a port name from the file there is nothing to probe, and the port stays as it is.
    if (!result.portNameRead)
        return;
    // Comes last because it can open the port dialog; the controls then already show the loaded
    // settings.
    probeStoredPort(record.portName);
}

// The stored flag goes unchanged to WriteData, so both kinds of export share this path.
void Form1::saveTraceToCsv(bool stored)
{
    const QString name =
        QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("data file (*.csv)"));
    // The dialog returns an empty name when the user cancels, and then no file is touched.
    if (name.isEmpty())
        return;
    const StorageResult result = WriteData(name, trace_, stored);
    if (!result.ok)
        present(*this, DataWriteErrorMessage(result.description));
}

void Form1::loadTraceFromCsv(bool stored)
{
    const QString name =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("data file (*.csv)"));
    if (name.isEmpty())
        return;
    const StorageResult result = ReadData(name, trace_, stored);
    if (!result.ok)
        present(*this, DataReadErrorMessage(result.description));
    // Runs after a failed read too, so the chart shows whatever trace_ holds by then.
    chart1->refresh();
}

void Form1::loadSettingsToolStripMenuItem_Click()
{
    // Loading can end in a probe of the stored port, which must not meet a running scan. The check
    // comes before the dialog, so the user does not pick a file in vain.
    if (refuseWhileSweeping())
        return;
    const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("configuration file (*.cfg)"));
    if (!name.isEmpty())
        ReadConfiguration(name);
}

void Form1::saveSettingsToolStripMenuItem_Click()
{
    // A dialog object is used instead of the static call because the default suffix has to be set
    // on it: "setup" is then saved as "setup.cfg".
    QFileDialog dialog(this, QString(), QString(), QStringLiteral("configuration file (*.cfg)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    // No port name is passed, so the file gets the open port's name, or an empty one when the port
    // is closed. Saving only reads the controls and may therefore run during a sweep.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        WriteConfiguration(dialog.selectedFiles().constFirst());
}

} // namespace QV
