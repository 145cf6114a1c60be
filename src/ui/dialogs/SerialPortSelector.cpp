/*
 * Fills a list with the ports on which an analyzer answered, then opens the entry the user picks.
 * Showing the dialog for the first time starts a probe of the system's ports; the path box starts
 * a probe of one typed name. Both go through startProbing, hand callbacks to the session and
 * finish in endProbing, which releases the buttons and emits probingFinished. Replies can come
 * after the dialog is destroyed, so the callbacks hold a QPointer and do nothing once it is null.
 * "Mockup" is the first entry added and stays below the analyzers, which addAnalyzer counts on.
 */
#include "ui/dialogs/SerialPortSelector.h"

#include "session/Session.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace QV {

SerialPortSelector::SerialPortSelector(Session &session, QWidget *parent, const QString &extraPort,
                                       Presenter presenter)
    : QDialog(parent), session_(session), extraPort_(extraPort), presenter_(std::move(presenter))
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

    // Below the buttons, where the dialog had room to spare.
    auto *pathLabel = new QLabel(QStringLiteral("Path:"), this);
    pathLabel->setGeometry(35, 231, 34, 24);
    PathBox = new QLineEdit(this);
    PathBox->setObjectName(QStringLiteral("PathBox"));
    PathBox->setGeometry(70, 231, 122, 24);
    PathBox->setPlaceholderText(QStringLiteral("/dev/serial/by-id/..."));
    PathBox->setToolTip(QStringLiteral("A port to probe that is not listed: a by-id name, a pty, a symlink"));
    pathLabel->setBuddy(PathBox);
    // The filter sees a key before the line edit does, which lets eventFilter keep Return from
    // reaching the dialog's default button.
    PathBox->installEventFilter(this);
    probePathButton = new QPushButton(QStringLiteral("Probe"), this);
    probePathButton->setObjectName(QStringLiteral("probePathButton"));
    probePathButton->setGeometry(196, 231, 48, 24);
    probePathButton->setAutoDefault(false);
    setTabOrder(PortList, PathBox);
    setTabOrder(PathBox, probePathButton);

    connect(button1, &QPushButton::clicked, this, &SerialPortSelector::button1_Click);
    connect(button2, &QPushButton::clicked, this, &SerialPortSelector::button2_Click);
    connect(probePathButton, &QPushButton::clicked, this, &SerialPortSelector::probePath);

    // Without a presenter from the caller, messages go to a box that blocks in exec() until it is
    // dismissed.
    if (!presenter_) {
        presenter_ = [this](const UserMessage &message) {
            const auto icon =
                message.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
            QMessageBox box(icon, message.caption, message.text, QMessageBox::Ok, this);
            box.exec();
        };
    }
}

QStringList SerialPortSelector::PortsToProbe(const QStringList &systemPorts, const QString &extraPort)
{
    QStringList names = systemPorts;
    // Names are compared as plain text, so a by-id path to a port the system lists under another
    // name is probed as well; addAnalyzer then folds the two into one entry.
    if (!extraPort.isEmpty() && !names.contains(extraPort))
        names.append(extraPort);
    return names;
}

QString SerialPortSelector::PortEntryText(const QString &portName, const PortDetails &details)
{
    QStringList parts;
    if (!details.description.isEmpty())
        parts.append(details.description);
    if (!details.manufacturer.isEmpty())
        parts.append(details.manufacturer);
    if (!details.serialNumber.isEmpty())
        parts.append(QStringLiteral("S/N ") + details.serialNumber);
    if (parts.isEmpty())
        return portName;
    // With description "USB Serial", no manufacturer and serial number "A1", ttyUSB0 reads
    // "ttyUSB0 (USB Serial, S/N A1)". The two-argument arg() fills both places in one pass, so a
    // percent sign in the details is not taken for a placeholder.
    return QStringLiteral("%1 (%2)").arg(portName, parts.join(QStringLiteral(", ")));
}

void SerialPortSelector::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!loaded_) {
        // Set before loading, so showing the dialog again neither probes the ports a second time
        // nor adds a second set of entries.
        loaded_ = true;
        SerialPortSelector_Load();
    }
}

bool SerialPortSelector::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the path box probes the path instead of pressing the dialog's OK.
    if (watched == PathBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            probePath();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SerialPortSelector::startProbing(const QString &statusText, int total)
{
    probing_ = true;
    button1->setEnabled(false);
    probePathButton->setEnabled(false);
    status_->setText(statusText);
    status_->show();
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty port list still gets
    // a maximum of 1.
    progress_->setRange(0, qMax(1, total));
    progress_->setValue(0);
    progress_->show();
}

// Leaves the status text alone, since showPathProbed may have just put a failure there. probing_
// is cleared before the signal, so a slot that asks isProbing() gets false.
void SerialPortSelector::endProbing()
{
    progress_->hide();
    button1->setEnabled(true);
    probePathButton->setEnabled(true);
    probing_ = false;
    emit probingFinished();
}

void SerialPortSelector::SerialPortSelector_Load()
{
    const QStringList names = PortsToProbe(session_.systemPortNames(), extraPort_);
    startProbing(QStringLiteral("Looking for the analyzer..."), static_cast<int>(names.size()));

    // The dialog may be gone (Cancel) before the serial thread has finished probing.
    QPointer<SerialPortSelector> self(this);
    const bool probing = session_.probePorts(
        names,
        [self](int done, int total) {
            if (self)
                self->showProbeProgress(done, total);
        },
        [self](const QStringList &found) {
            if (self)
                self->fillPortList(found);
        });
    // Refused while sweeping: "Mockup" alone, so the dialog can still be left.
    if (!probing)
        fillPortList({});
}

void SerialPortSelector::showProbeProgress(int done, int total)
{
    progress_->setRange(0, qMax(1, total));
    progress_->setValue(done);
}

void SerialPortSelector::fillPortList(const QStringList &found)
{
    // Goes in first because addAnalyzer inserts above the last row. Row 0 is then the first
    // analyzer found, or Mockup when none answered, and making it current also selects it, as
    // button1_Click requires.
    auto *mockup = new QListWidgetItem(QString::fromLatin1(kMockup), PortList);
    mockup->setData(Qt::UserRole, QString::fromLatin1(kMockup));
    for (const QString &name : found)
        addAnalyzer(name);
    PortList->setCurrentRow(0);
    status_->hide();
    endProbing();
}

int SerialPortSelector::addAnalyzer(const QString &portName)
{
    // The stored port is probed under its by-id path besides its system name: one entry for both.
    const QString toOpen = Session::stablePortPath(portName);
    // With rows A, B and Mockup, count() is 3 and mockupRow 2: A and B are searched, a new entry
    // goes in at 2 and Mockup moves to 3.
    const int mockupRow = PortList->count() - 1;
    for (int row = 0; row < mockupRow; ++row) {
        if (PortList->item(row)->data(Qt::UserRole).toString() == toOpen)
            return row;
    }
    // Created without a parent list, because passing one would append it below Mockup; insertItem
    // hands it to the list, which then owns it.
    auto *item = new QListWidgetItem(PortEntryText(portName, Session::describePort(portName)));
    item->setData(Qt::UserRole, toOpen);
    // The list is narrow: the whole text, and the path it opens, show on hovering.
    item->setToolTip(toOpen == portName ? item->text()
                                        : QStringLiteral("%1\nOpens %2").arg(item->text(), toOpen));
    PortList->insertItem(mockupRow, item);
    return mockupRow;
}

void SerialPortSelector::probePath()
{
    const QString path = PathBox->text().trimmed();
    // Return in the path box calls this directly, past the disabled Probe button, so a running
    // probe is checked for here too.
    if (probing_ || path.isEmpty())
        return;
    startProbing(QStringLiteral("Probing %1...").arg(path), 1);
    QPointer<SerialPortSelector> self(this);
    const bool probing = session_.probePorts(
        {path},
        [self](int done, int total) {
            if (self)
                self->showProbeProgress(done, total);
        },
        [self, path](const QStringList &found) {
            if (self)
                self->showPathProbed(path, found);
        });
    if (!probing)
        showPathProbed(path, {});
}

// Ends a path probe, also one the session refused, which arrives here with found empty. A success
// is listed under the typed path, or its existing entry is made current; a failure stays readable
// in the status line.
void SerialPortSelector::showPathProbed(const QString &path, const QStringList &found)
{
    if (found.isEmpty()) {
        status_->setText(QStringLiteral("No analyzer answered on %1").arg(path));
    } else {
        PortList->setCurrentRow(addAnalyzer(path));
        status_->hide();
    }
    endProbing();
}

void SerialPortSelector::button1_Click()
{
    button1->setEnabled(false);
    button2->setEnabled(false);
    probePathButton->setEnabled(false);
    QListWidgetItem *chosen = PortList->currentItem();
    // An item can be current without being selected, so both are checked. With nothing chosen the
    // session is told to close its port, and the dialog still ends as accepted after the message.
    if (chosen == nullptr || !chosen->isSelected()) {
        (void)session_.closePort();
        presenter_(UserMessage{QStringLiteral("Open port Error"),
                               QStringLiteral("No serial port is selected."), MessageIcon::Error});
        accept();
        return;
    }
    // An entry put in by hand may carry no name to open; its text is the name then.
    QString name = chosen->data(Qt::UserRole).toString();
    if (name.isEmpty())
        name = chosen->text();
    status_->setText(QStringLiteral("Opening %1...").arg(name));
    status_->show();
    QPointer<SerialPortSelector> self(this);
    const bool opening = session_.openPort(name, [self](bool ok, const QString &failureText) {
        if (!self)
            return;
        // A failed open also ends in accept(), so an accepted dialog does not tell the caller that
        // a port is open.
        if (!ok)
            self->presenter_(UserMessage{QStringLiteral("Open port Error"), failureText, MessageIcon::Error});
        self->accept();
    });
    if (!opening)
        reject();
}

void SerialPortSelector::button2_Click()
{
    (void)session_.closePort();
    reject();
}

} // namespace QV
