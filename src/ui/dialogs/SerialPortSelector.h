#pragma once

#include "core/PortDetails.h"
#include "core/UserMessage.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace QV {

class Session;

// "SerialPortSelector": probes every serial port for the analyzer, lists those that answered and
// "Mockup", and opens the chosen one, through the session's port intents. The probes run on the
// analyzer link, so the dialog shows their progress instead of freezing. A port the system does not list (a
// pty, a symlink) can be typed into the path box and probed the same way. Each entry's Qt::UserRole holds the
// name to open, its stable path where it has one; the visible text adds what the system reports about it.
class SerialPortSelector : public QDialog {
    Q_OBJECT

public:
    using Presenter = std::function<void(const UserMessage &)>;

    static constexpr const char *kMockup = "Mockup";

    // extraPort is probed after the system's ports (a pty, which the system does not list).
    explicit SerialPortSelector(Session &session, QWidget *parent = nullptr, const QString &extraPort = {},
                                Presenter presenter = {});

    // The names probed: the system's serial ports in its order, then extraPort if it is new.
    static QStringList PortsToProbe(const QStringList &systemPorts, const QString &extraPort);
    // An entry's text: the port's name, then the details that are not empty in brackets.
    static QString PortEntryText(const QString &portName, const PortDetails &details);

    bool isProbing() const { return probing_; }

    QListWidget *PortList = nullptr;
    QPushButton *button1 = nullptr;
    QPushButton *button2 = nullptr;
    QLineEdit *PathBox = nullptr;
    QPushButton *probePathButton = nullptr;

signals:
    // The loading has filled PortList, or the probe of the typed path has ended.
    void probingFinished();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SerialPortSelector_Load();
    void button1_Click();
    void button2_Click();
    void showProbeProgress(int done, int total);
    void fillPortList(const QStringList &found);
    void probePath();
    void showPathProbed(const QString &path, const QStringList &found);
    void startProbing(const QString &statusText, int total);
    void endProbing();
    // Adds an entry before "Mockup" unless one opens the same port already; returns its row.
    int addAnalyzer(const QString &portName);

    Session &session_;
    QString extraPort_;
    Presenter presenter_;
    QLabel *status_ = nullptr;
    QProgressBar *progress_ = nullptr;
    bool loaded_ = false;
    bool probing_ = false;
};

} // namespace QV
