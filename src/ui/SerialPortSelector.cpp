/*
 * Lets the user pick a serial port and opens it through the shared DeviceLink. The first show
 * starts a probe whose callbacks move the progress bar and then fill the list; OK stays disabled
 * until that is done. Opening is asynchronous as well, so the callbacks hold a QPointer and do
 * nothing once the dialog is gone.
 */
#include "ui/SerialPortSelector.h"

#include "device/DeviceLink.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace QV {

SerialPortSelector::SerialPortSelector(DeviceLink &port, QWidget *parent, const QString &extraPort,
                                       Presenter presenter)
    : QDialog(parent), Port(port), extraPort_(extraPort), presenter_(std::move(presenter))
{
    setObjectName(QStringLiteral("SerialPortSelector"));
    setWindowTitle(QStringLiteral("SerialPortSelector"));
    setFixedSize(284, 261);

    button1 = new QPushButton(QStringLiteral("OK"), this);
    button1->setObjectName(QStringLiteral("button1"));
    button1->setGeometry(36, 196, 80, 27);
    button2 = new QPushButton(QStringLiteral("Cancel"), this);
    button2->setObjectName(QStringLiteral("button2"));
    button2->setGeometry(155, 198, 89, 24);
    PortList = new QListWidget(this);
    PortList->setObjectName(QStringLiteral("PortList"));
    PortList->setGeometry(35, 17, 208, 147);
    setTabOrder(button1, button2);
    setTabOrder(button2, PortList);

    // Probing takes about a fifth of a second per port; this strip says so meanwhile.
    status_ = new QLabel(this);
    status_->setGeometry(35, 166, 208, 14);
    progress_ = new QProgressBar(this);
    progress_->setGeometry(35, 180, 208, 12);
    progress_->setTextVisible(false);
    status_->hide();
    progress_->hide();

    connect(button1, &QPushButton::clicked, this, &SerialPortSelector::button1_Click);
    connect(button2, &QPushButton::clicked, this, &SerialPortSelector::button2_Click);

    // Used only when the caller supplied no presenter. The box is modal, so the call returns after
    // the user has dismissed it.
    if (!presenter_) {
        presenter_ = [this](const DeviceMessage &message) {
            const auto icon =
                message.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
            QMessageBox box(icon, message.caption, message.text, QMessageBox::Ok, this);
            box.exec();
        };
    }
}

// Appends the extra port only if it is not listed yet. With COM3 and COM4 present, an extra COM4
// changes nothing, while COM7 becomes the third entry.
QStringList SerialPortSelector::PortsToProbe(const QStringList &systemPorts, const QString &extraPort)
{
    QStringList names = systemPorts;
    if (!extraPort.isEmpty() && !names.contains(extraPort))
        names.append(extraPort);
    return names;
}

void SerialPortSelector::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; without this flag each show would probe again and
    // append the same ports to the list.
    if (!loaded_) {
        loaded_ = true;
        SerialPortSelector_Load();
    }
}

void SerialPortSelector::SerialPortSelector_Load()
{
    const QStringList names = PortsToProbe(DeviceLink::availablePortNames(), extraPort_);
    probing_ = true;
    button1->setEnabled(false);
    status_->setText(QStringLiteral("Looking for the analyzer..."));
    status_->show();
    // The upper bound is at least 1 because a range of 0 to 0 turns a QProgressBar into a busy
    // indicator.
    progress_->setRange(0, qMax(1, static_cast<int>(names.size())));
    progress_->setValue(0);
    progress_->show();

    // The dialog may be gone (Cancel) before the serial thread has finished probing.
    QPointer<SerialPortSelector> self(this);
    Port.probePorts(
        names,
        [self](int done, int total) {
            if (self)
                self->showProbeProgress(done, total);
        },
        [self](const QStringList &found) {
            if (self)
                self->fillPortList(found);
        });
}

void SerialPortSelector::showProbeProgress(int done, int total)
{
    progress_->setRange(0, qMax(1, total));
    progress_->setValue(done);
}

// The kMockup entry is added after the found ports, so the list is never empty and row 0 can
// always be selected. It is the first found port, or kMockup when none was found.
void SerialPortSelector::fillPortList(const QStringList &found)
{
    PortList->addItems(found);
    PortList->addItem(QString::fromLatin1(kMockup));
    PortList->setCurrentRow(0);
    status_->hide();
    progress_->hide();
    button1->setEnabled(true);
    // Cleared before the signal, so slots called directly by it find the dialog already usable.
    probing_ = false;
    emit probingFinished();
}

// Both buttons stay disabled until the dialog closes, so neither a second open nor a cancel can be
// clicked meanwhile. The dialog is accepted even when opening fails or nothing is selected; an
// accepted result alone does not mean a port is open.
void SerialPortSelector::button1_Click()
{
    button1->setEnabled(false);
    button2->setEnabled(false);
    QListWidgetItem *chosen = PortList->currentItem();
    // An item can be current without being selected, so both are checked.
    if (chosen == nullptr || !chosen->isSelected()) {
        Port.closePort();
        presenter_(DeviceMessage{QStringLiteral("No serial port is selected."),
                                 QStringLiteral("Open port Error"), MessageIcon::Error});
        accept();
        return;
    }
    status_->setText(QStringLiteral("Opening %1...").arg(chosen->text()));
    status_->show();
    QPointer<SerialPortSelector> self(this);
    Port.openPort(chosen->text(), [self](bool ok, const QString &failureText) {
        if (!self)
            return;
        if (!ok)
            self->presenter_(
                DeviceMessage{failureText, QStringLiteral("Open port Error"), MessageIcon::Error});
        self->accept();
    });
}

// Cancelling also closes a port that was open before the dialog appeared.
void SerialPortSelector::button2_Click()
{
    Port.closePort();
    reject();
}

} // namespace QV
