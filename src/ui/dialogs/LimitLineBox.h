#pragma once

#include "analysis/LimitLine.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace QV {

// "Limit Lines": every line, the user's and the shipped presets, each a table of (MHz, level)
// points in its own unit. Points are added, deleted, sorted, imported from and exported to
// "MHz,level" CSV files; a preset is read-only until copied to a line of the user's. The caller
// takes lines() when the box is accepted.
class LimitLineBox : public QDialog {
    Q_OBJECT

public:
    // shownUnit: the unit a new line is made in.
    LimitLineBox(std::vector<LimitLine> lines, LevelUnit shownUnit, QWidget *parent = nullptr);

    const std::vector<LimitLine> &lines() const { return lines_; }
    int currentLine() const { return current_; }
    void selectLine(int k);

    // How Import and Export ask for a file; empty: cancelled. Tests replace it so no modal dialog
    // can block them.
    using FileChooser = std::function<QString(bool save, const QString &suggested)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // The buttons' operations.
    void newLine();
    void addPreset(const LimitLine &preset);
    // The current line as a line of the user's, editable, after the others.
    void copyLine();
    void removeLine();
    void addPoint();
    // The selected points (or the current one).
    void deletePoints();
    void sortPoints();
    // A "MHz,level" file as a new line named after it; false, with the line number in message(),
    // when a line of it is refused.
    bool importFile(const QString &path);
    // The current line as a "MHz,level" file that importFile reads back.
    bool exportFile(const QString &path);

    // Why the last edit, import or export was refused; empty when it went through.
    QString message() const;
    // What the current line lacks to be tested ("A line needs at least two points to be tested."),
    // else empty.
    QString note() const;

    // A limit line file as the Amplitude menu and Import read it: nothing, with the reason and the
    // file's line number in why, when it is refused.
    static std::optional<LimitLine> readFile(const QString &path, LevelUnit unit, QString *why);

    QListWidget *lineList = nullptr;
    QTableWidget *pointTable = nullptr;

private:
    void showLines();
    void showCurrent();
    void showPoints();
    void pointEdited(QTableWidgetItem *item);
    void refuse(const QString &why);
    LimitLine *editable();
    QString nextColor() const;

    std::vector<LimitLine> lines_;
    LevelUnit shownUnit_;
    int current_ = -1;
    bool showing_ = false;
    FileChooser chooseFile_;

    QPushButton *newButton_ = nullptr;
    QToolButton *presetButton_ = nullptr;
    QPushButton *copyButton_ = nullptr;
    QPushButton *removeButton_ = nullptr;
    QLineEdit *nameBox_ = nullptr;
    QComboBox *typeBox_ = nullptr;
    QCheckBox *enabledBox_ = nullptr;
    QPushButton *colorButton_ = nullptr;
    QPushButton *addPointButton_ = nullptr;
    QPushButton *deletePointButton_ = nullptr;
    QPushButton *sortButton_ = nullptr;
    QPushButton *importButton_ = nullptr;
    QPushButton *exportButton_ = nullptr;
    QLabel *presetNote_ = nullptr;
    QLabel *note_ = nullptr;
    QLabel *message_ = nullptr;
};

} // namespace QV
