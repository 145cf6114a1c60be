#include "ui/controls/ComboBox.h"

#include "session/SessionState.h"

#include <QLineEdit>

namespace QV {

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text must never add entries: the lists are fixed tables.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
}

int ComboBox::matchEntry(const QStringList &entries, const QString &text)
{
    return MatchEntry(entries, text);
}

void ComboBox::setText(const QString &text)
{
    QStringList entries;
    for (int i = 0; i < count(); ++i)
        entries << itemText(i);
    const int index = matchEntry(entries, text);
    if (index >= 0) {
        setCurrentIndex(index);
        // A case-insensitive match still shows the entry's own text.
        lineEdit()->setText(itemText(index));
        return;
    }
    lineEdit()->setText(text);
}

} // namespace QV
