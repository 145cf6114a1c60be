#pragma once

#include <QComboBox>

namespace QV {

// An editable drop-down whose list never changes. Setting its text to an entry's text (exactly,
// else ignoring case) selects that entry; any other text stays in the box as set.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return currentText(); }

    // Index of the entry whose text equals `text`, exactly first, then ignoring case; -1 if none.
    static int matchEntry(const QStringList &entries, const QString &text);
};

} // namespace QV
