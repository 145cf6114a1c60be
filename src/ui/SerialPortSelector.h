#pragma once

#include "device/DeviceMessage.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace QV {

class DeviceLink;

// "SerialPortSelector": probes every serial port for the analyzer, lists those that answered and
// "Mockup", and opens the chosen one. The probes run as jobs of the serial thread, so the dialog
// shows their progress instead of freezing.
class SerialPortSelector : public QDialog {
    Q_OBJECT

public:
    using Presenter = std::function<void(const DeviceMessage &)>;

    static constexpr const char *kMockup = "Mockup";

    // extraPort is probed after the system's ports (a pty, which the system does not list).
    explicit SerialPortSelector(DeviceLink &port, QWidget *parent = nullptr, const QString &extraPort = {},
                                Presenter presenter = {});

    // The names probed: the system's serial ports in its order, then extraPort if it is new.
    static QStringList PortsToProbe(const QStringList &systemPorts, const QString &extraPort);

    bool isProbing() const { return probing_; }

    QListWidget *PortList = nullptr;
    QPushButton *button1 = nullptr;
    QPushButton *button2 = nullptr;

signals:
    // The loading has filled PortList.
    void probingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SerialPortSelector_Load();
    void button1_Click();
    void button2_Click();
    void showProbeProgress(int done, int total);
    void fillPortList(const QStringList &found);

    DeviceLink &Port;
    QString extraPort_;
    Presenter presenter_;
    QLabel *status_ = nullptr;
    QProgressBar *progress_ = nullptr;
    bool loaded_ = false;
    bool probing_ = false;
};

} // namespace QV
