#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace QV {

class Session;

// The small bar above the chart: the top level and, as the user picks, the bottom level or dB per
// division. It writes the Settings page's two level boxes through the session and shows them again
// whatever changed them (the page, a remote client, a settings file). Beside it the waterfall's
// colour range: on the level range, or a top and bottom of its own.
class AmplitudeBar : public QWidget {
    Q_OBJECT
public:
    enum class Scale { Bottom, PerDivision };

    AmplitudeBar(Session &session, QWidget *parent);

    Scale scale() const { return scale_; }
    void setScale(Scale scale);

    // The waterfall's colours: the level range while it follows, else from top to bottom.
    bool waterfallFollows() const { return waterfallFollows_; }
    int waterfallTop() const { return waterfallTop_; }
    int waterfallBottom() const { return waterfallBottom_; }
    // False, with nothing changed, unless top lies above bottom.
    bool setWaterfallRange(bool follow, int top, int bottom);
    // The waterfall's part of the bar shows while the waterfall does.
    void setWaterfallShown(bool shown);

    // Why the last entry was refused, empty when it was taken.
    QString message() const;

    // The level boxes as the session holds them now.
    void showLevels();

signals:
    void waterfallRangeChanged();

private:
    void commitTop();
    void commitRange();
    void commitWaterfall();
    void showMessage(const QString &text);
    void refuse(const QString &why);
    void accept();
    void showWaterfall();

    Session &session_;
    Scale scale_ = Scale::Bottom;
    bool waterfallFollows_ = true;
    int waterfallTop_ = 0;
    int waterfallBottom_ = -120;
    // The levels last written into the boxes: a box is rewritten only when they change, so a
    // state change while the user types does not take the text away.
    int shownTop_ = 0;
    int shownBottom_ = 0;
    bool shown_ = false;

    QLineEdit *refLevelBox_ = nullptr;
    QComboBox *levelScaleBox_ = nullptr;
    QLineEdit *levelRangeBox_ = nullptr;
    QLabel *message_ = nullptr;
    QWidget *waterfallPart_ = nullptr;
    QCheckBox *waterfallFollowBox_ = nullptr;
    QLineEdit *waterfallMaxBox_ = nullptr;
    QLineEdit *waterfallMinBox_ = nullptr;
};

} // namespace QV
