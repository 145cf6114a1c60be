/*
 * Builds the window's widgets and menus from tables and gives them the names by which the rest of
 * the window finds them. buildControls first creates and registers every table-driven box, then
 * the column and the pages take those boxes out of controls_ and move them to their places, and
 * buildMenus comes last because it sets tooltips on widgets the earlier steps made. The order
 * matters: lookups are dereferenced without a null check, so a box must be registered before a
 * page asks for it. Actions of the menu bar and of the point menu share one map, keyed by object
 * name.
 */
#include "session/SessionState.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DecimalSpinBox.h"
#include "ui/waterfall/Waterfall.h"
#include "ui/window/AmplitudeBar.h"
#include "ui/window/ControlTables.h"
#include "ui/window/Form1.h"
#include "ui/window/Shortcuts.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace QV {

namespace {

// Menu texts (with their mnemonics) and shortcuts are the shortcut table's; these say the order.
struct MenuItemSpec {
    const char *name; // nullptr: separator
    bool checkable;
    // The mark at construction. For an item that is also a state flag, showState later replaces it
    // with the session's value.
    bool checked;
};

// One menu of the bar; its name is the key for its text and becomes its object name.
struct MenuSpec {
    const char *name;
    std::vector<MenuItemSpec> items;
};

// The order here is the order on screen. Each name is used three times: to look up text and
// shortcut, as the action's object name, and as its key in actions, so renaming an entry means
// changing the other places that look it up.
const std::vector<MenuSpec> kMenus{
    {"fileToolStripMenuItem",
     {{"connectToolStripMenuItem", false, false},
      {nullptr, false, false},
      {"loadSettingsToolStripMenuItem", false, false},
      {"saveSettingsToolStripMenuItem", false, false},
      {"exportChartToolStripMenuItem", false, false},
      {"copyChartToolStripMenuItem", false, false},
      {nullptr, false, false},
      {"recordToolStripMenuItem", false, false},
      {"openRecordingToolStripMenuItem", false, false},
      {"closeRecordingToolStripMenuItem", false, false},
      {nullptr, false, false},
      {"exitToolStripMenuItem", false, false}}},
    {"viewToolStripMenuItem",
     {{"deltaLevelMarkersToolStripMenuItem", true, true},
      {"deltaFrequencyMarkersToolStripMenuItem", true, false},
      {"viewLogToolStripMenuItem", false, false},
      {nullptr, false, false},
      {"markerTableToolStripMenuItem", true, false},
      {"waterfallToolStripMenuItem", true, false},
      {nullptr, false, false},
      {"maxHoldOverlayToolStripMenuItem", true, false},
      {"minHoldOverlayToolStripMenuItem", true, false},
      {"clearHoldsToolStripMenuItem", false, false}}},
    {"measureToolStripMenuItem",
     {{"iIP3ToolStripMenuItem", true, false},
      {"distortionToolStripMenuItem", true, false},
      {"minMaxToolStripMenuItem", true, false},
      {"channelPowerToolStripMenuItem", true, false},
      {"occupiedBandwidthToolStripMenuItem", true, false},
      {"aCPRToolStripMenuItem", true, false},
      {"bandSettingsToolStripMenuItem", false, false},
      {nullptr, false, false},
      // Its mark is set by its operation.
      {"normalizeToolStripMenuItem", true, false}}},
    {"storageToolStripMenuItem",
     {{"storeToolStripMenuItem", false, false},
      {"subtractToolStripMenuItem", true, false},
      {nullptr, false, false},
      {"recallToolStripMenuItem", true, false},
      {nullptr, false, false},
      {"saveToolStripMenuItem", false, false},
      {"saveStoredToolStripMenuItem", false, false},
      {nullptr, false, false},
      {"loadToolStripMenuItem", false, false},
      {"loadStoredToolStripMenuItem", false, false}}},
    {"helpToolStripMenuItem",
     {{"keyboardShortcutsToolStripMenuItem", false, false}, {"aboutToolStripMenuItem", false, false}}},
};

// These names are the ones pointMenuEntry compares with, so an entry added here does nothing
// through that method until it has a branch there.
const std::vector<MenuItemSpec> kPointMenu{
    {"pointMenuAddMarker", false, false},
    {"pointMenuAddMarker2", false, false},
    {"pointMenuDeleteMarkers", false, false},
    {nullptr, false, false},
    {"pointMenuLeft", false, false},
    {"pointMenuCenter", false, false},
    {"pointMenuRight", false, false},
    {nullptr, false, false},
    {"pointMenuZoomIn", false, false},
    {"pointMenuZoomOut", false, false},
    {"pointMenuZoomSelected", false, false},
    {nullptr, false, false},
    {"pointMenuPeak", false, false},
    {"pointMenuNextPeakRight", false, false},
    {"pointMenuNextPeakLeft", false, false},
    {"pointMenuMarkerToCenter", false, false},
    {"pointMenuMarkerToReferenceLevel", false, false},
    {"pointMenuDeltaToM1", false, false},
};

// An action with its mnemonic text and, where it has one, its shortcut shown in the menu.
QAction *MakeAction(QMenu *menu, const MenuItemSpec &item)
{
    // The item must not be a separator: its name is read at once, and callers handle a null name
    // before they come here.
    const QString name = QString::fromLatin1(item.name);
    QAction *action = menu->addAction(MenuText(name));
    action->setObjectName(name);
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
    // An entry without a key in the shortcut table keeps an empty shortcut.
    if (const QKeySequence keys = ShortcutFor(name); !keys.isEmpty())
        action->setShortcut(keys);
    return action;
}

// Label and box rows of the right-hand column, from the top.
const char *const kColumnRows[] = {"averageBox", "attenuatorBox", "rbwBox", "actResBox",
                                   "mPointsBox", "MarkersBox",    "modeBox"};

// Changes a copy of the label's own font, so face and size stay those of the platform and only the
// weight differs.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The buddy ties the label to its box, so assistive tools can announce the box by the label's
// text.
QLabel *buddyLabel(const QString &text, QWidget *box, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(box);
    return label;
}

} // namespace

// An empty label falls back to the name, so a control has some accessible name either way. Names
// must be unique: a second control under the same name would replace the first in controls_, and
// the first could no longer be found by the binding.
void Form1::registerControl(QWidget *widget, const QString &name, const QString &label)
{
    widget->setObjectName(name);
    widget->setAccessibleName(label.isEmpty() ? name : label);
    controls_.insert(name, widget);
}

// Creates the boxes with the window as temporary parent, since their final parents do not exist
// yet; buildColumn and buildSettingsPage move them. Values are not set here: showState fills them
// from the session.
void Form1::buildControls()
{
    setWindowTitle(QStringLiteral("Rodedu Spectrum Analyzer"));
    resize(842, 519);

    for (const ComboSpec &spec : kCombos) {
        auto *box = new ComboBox(this);
        // FindChoice is dereferenced directly, so each combo in the table needs a choice of the
        // same name with its list of items.
        box->addItems(FindChoice(QString::fromLatin1(spec.name))->items);
        // Filling an empty combo box makes Qt select its first entry. Clearing that selection
        // keeps the box from showing a choice the session has not made.
        box->setCurrentIndex(-1);
        // Wide enough for the longest entry: "100000" must not show as "00000".
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The table's width is a lower bound: with 63 in the table and a size hint of 80 the box
        // becomes 80 wide, while a hint of 50 leaves it at 63.
        box->setFixedWidth(std::max(spec.width, box->sizeHint().width()));
        registerControl(box, QString::fromLatin1(spec.name), QString::fromLatin1(spec.label));
    }
    for (const SpinSpec &spec : kSpins) {
        // The name comes from the spin box's own specification, which bindControls and showState
        // also use for their lookup, so both sides agree on the key.
        auto *box = new DecimalSpinBox(spec.box, this);
        box->setFixedWidth(spec.width);
        registerControl(box, QString::fromLatin1(Spec(spec.box).name), QString::fromLatin1(spec.label));
    }
    for (const TextBoxSpec &spec : kTexts) {
        auto *box = new QLineEdit(this);
        box->setFixedWidth(spec.width);
        // Text boxes are right-aligned like numbers, except this one, which keeps the default
        // alignment.
        if (QString::fromLatin1(spec.name) != QStringLiteral("actResBox"))
            box->setAlignment(Qt::AlignRight);
        registerControl(box, QString::fromLatin1(spec.name), QString::fromLatin1(spec.label));
    }
    for (const CheckSpec &spec : kChecks) {
        auto *box = new QCheckBox(QString::fromLatin1(spec.caption), this);
        registerControl(box, QString::fromLatin1(spec.name), QString::fromLatin1(spec.caption));
    }
    // Accessible names of the plan-grid boxes name their row and column.
    for (const auto &[name, label] : {std::pair{"firstIFBox", "First IF(Hz)"},
                                      {"secondIFBox", "Second IF(Hz)"},
                                      {"thirdIFBox", "Third IF(Hz)"},
                                      {"firstTimesBox", "First Times"},
                                      {"secondTimesBox", "Second Times"},
                                      {"thirdTimesBox", "Third Times"},
                                      {"firstLOCheck", "First Above"},
                                      {"secondLOCheck", "Second Above"},
                                      {"thirdLOCheck", "Third Above"},
                                      {"trackingBox", "Tracking"},
                                      {"sigGen1Box", "SigGen1"},
                                      {"sigGen2Box", "SigGen2"}}) {
        // Replaces the name registerControl gave. The lookup is dereferenced, so a name in this
        // list must be one of the boxes registered above.
        controls_.value(QString::fromLatin1(name))->setAccessibleName(QString::fromLatin1(label));
    }

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    tabControl1 = new QTabWidget(central);
    tabControl1->setObjectName(QStringLiteral("tabControl1"));
    // Stretch 1 against 0 for the column: when the window is widened, the tabs take the extra
    // width and the column keeps its own.
    row->addWidget(tabControl1, 1);
    // The column takes its boxes before the pages are built; buildSettingsPage later passes over
    // entries whose place is Column.
    row->addWidget(buildColumn(), 0, Qt::AlignTop);
    setCentralWidget(central);

    buildSpectrumPage();
    buildSettingsPage();
    buildCapturePage();
    tabControl1->setCurrentIndex(0);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusStrip1"));
    auto *idle = new QLabel(QStringLiteral("Idle"), status);
    idle->setObjectName(QStringLiteral("toolStripStatusLabel1"));
    status->addWidget(idle);
    // The connection and, during a run, the sweep rate; the "Idle" label stays as it is.
    connectionLabel_ = new QLabel(status);
    connectionLabel_->setObjectName(QStringLiteral("connectionStatusLabel"));
    recordingLabel_ = new QLabel(status);
    recordingLabel_->setObjectName(QStringLiteral("recordingStatusLabel"));
    recordingLabel_->hide();
    // Permanent widgets sit at the right end and are not covered by temporary status messages,
    // unlike the idle label added with addWidget.
    status->addPermanentWidget(recordingLabel_);
    status->addPermanentWidget(connectionLabel_);
    setStatusBar(status);

    // A fixed place in front of the menu bar, beside the tab headers; no layout moves it.
    autoAttenuate = new QPushButton(QStringLiteral("Auto settings"), this);
    autoAttenuate->setObjectName(QStringLiteral("autoAttenuate"));
    autoAttenuate->setAccessibleName(QStringLiteral("Auto settings"));
    QFont font = autoAttenuate->font();
    font.setPointSizeF(9);
    autoAttenuate->setFont(font);
    // The button is a child of the window itself, so these are window coordinates: it covers 319
    // to 420 across and 9 to 40 down, whatever the window's size.
    autoAttenuate->setGeometry(319, 9, 102, 32);
    autoAttenuate->raise();

    // Needs the sweep buttons, the capture buttons and the log box to exist, as it sets tooltips
    // on them through their member pointers.
    buildMenus();
}

// Stacks, from the top, the sweep buttons, center and span with their labels above them, a grid of
// label and box rows, and two check boxes. It only moves boxes that are already registered, and
// the caller puts the returned widget into its layout.
QWidget *Form1::buildColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("sweepColumn"));
    // Wider than the original 120 px: the platform's sans-serif face needs the room for a label
    // beside a 63 px box without clipping the boxes at the window's right edge.
    // At least that; more when a box needs it for its longest entry.
    column->setMinimumWidth(128);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 22, 4, 4);
    layout->setSpacing(2);

    SingleSweep = new QPushButton(QStringLiteral("Single"), column);
    SingleSweep->setObjectName(QStringLiteral("SingleSweep"));
    SingleSweep->setAccessibleName(QStringLiteral("Single"));
    SingleSweep->setFixedSize(45, 26);
    // Only the first caption; showButtons replaces it with the session's run caption.
    ContinousSweep = new QPushButton(QStringLiteral("Run"), column);
    ContinousSweep->setObjectName(QStringLiteral("ContinousSweep"));
    ContinousSweep->setAccessibleName(QStringLiteral("Run"));
    ContinousSweep->setFixedSize(48, 26);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SingleSweep);
    buttons->addWidget(ContinousSweep);
    // The stretch takes the spare width, so both buttons stay at the left.
    buttons->addStretch();
    layout->addLayout(buttons);

    for (const char *name : {"centerFreqBox", "spanFreqBox"}) {
        QWidget *box = controls_.value(QString::fromLatin1(name));
        box->setParent(column);
        // The visible label is the accessible name, so the text shown and the text read aloud come
        // from the same table entry.
        auto *label = new QLabel(box->accessibleName(), column);
        label->setBuddy(box);
        layout->addWidget(label);
        layout->addWidget(box);
    }
    layout->addSpacing(10);

    // The grid has no parent widget until addLayout below, so the boxes and labels placed in it
    // are given the column as parent explicitly.
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(3);
    int r = 0;
    for (const char *name : kColumnRows) {
        QWidget *box = controls_.value(QString::fromLatin1(name));
        box->setParent(column);
        auto *label = new QLabel(box->accessibleName(), column);
        // Assistive tools read the label with the box: "Points: 300", not "300".
        label->setBuddy(box);
        grid->addWidget(label, r, 0);
        grid->addWidget(box, r, 1, Qt::AlignRight);
        ++r;
    }
    layout->addLayout(grid);
    // Check boxes carry their own captions, so they need no label beside them.
    for (const char *name : {"spurBox", "logScaleBox"}) {
        QWidget *box = controls_.value(QString::fromLatin1(name));
        box->setParent(column);
        layout->addWidget(box);
    }
    layout->addStretch();
    return column;
}

// Widgets are added in the order they appear from top to bottom, so the replay's part falls
// between chart and waterfall. The page has no parent here; addTab makes the tab widget its owner.
void Form1::buildSpectrumPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabPage1"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(7, 0, 2, 2);
    amplitudeBar_ = new AmplitudeBar(session_, page);
    layout->addWidget(amplitudeBar_);
    chart1 = new SpectrumChart(page);
    chart1->setObjectName(QStringLiteral("chart1"));
    // The chart and the waterfall are given the address of the session's one trace store, so the
    // session has to outlive both.
    chart1->setTraceStore(&session_.trace());
    layout->addWidget(chart1, 3);
    buildReplay(page, layout);
    // Under the spectrum, on the same frequency axis; off until View/"Waterfall" shows it.
    waterfall_ = new Waterfall(page);
    waterfall_->setTraceStore(&session_.trace());
    waterfall_->hide();
    // With stretch 3 for the chart and 2 here, 500 px shared between them come out as about 300
    // and 200. While the waterfall is hidden it takes no room.
    layout->addWidget(waterfall_, 2);
    tabControl1->addTab(page, QStringLiteral("Spectrum"));

    pointMenu = new QMenu(this);
    pointMenu->setObjectName(QStringLiteral("pointMenu"));
    for (const MenuItemSpec &item : kPointMenu) {
        if (!item.name) {
            pointMenu->addSeparator();
            continue;
        }
        QAction *action = MakeAction(pointMenu, item);
        // The same map as the menu bar's entries, so a point menu name must not repeat one of
        // theirs, or menuAction would find only the later one.
        actions.insert(action->objectName(), action);
        // A key works without the menu open.
        if (!action->shortcut().isEmpty())
            addAction(action);
    }
}

// Distributes the boxes over the page by the place, row and column in their tables. The grids are
// created first, the place lambda fills them, and only then are they put into the left-hand and
// right-hand layouts.
void Form1::buildSettingsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabPage2"));
    auto *outer = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;

    auto *plan = new QGridLayout;
    plan->addWidget(boldLabel(QStringLiteral("LO:"), page), 0, PlanLo);
    plan->addWidget(boldLabel(QStringLiteral("IF(Hz):"), page), 0, PlanIf);
    plan->addWidget(boldLabel(QStringLiteral("Above:"), page), 0, PlanAbove);
    QLabel *times = boldLabel(QStringLiteral("Times:"), page);
    plan->addWidget(times, 0, PlanTimes);
    // The heading exists and holds its cell in the plan grid, but is not shown.
    times->hide();
    plan->addWidget(new QLabel(QStringLiteral("First:"), page), 1, 0);
    plan->addWidget(new QLabel(QStringLiteral("Second:"), page), 2, 0);

    auto *levels = new QGridLayout;
    auto *peaks = new QGridLayout;
    auto *correctionsBox = new QGroupBox(QStringLiteral("LO Corrections"), page);
    correctionsBox->setObjectName(QStringLiteral("groupBox1"));
    auto *corrections = new QGridLayout(correctionsBox);

    // The hidden settings live in widgets that are never shown; their events still fire.
    auto *hidden = new QWidget(page);
    // A child of the page that is added to none of the page's layouts, so it takes no room. Its
    // boxes stay registered, so showState and bindControls treat them like visible ones.
    hidden->setObjectName(QStringLiteral("hiddenSettings"));
    auto *hiddenGrid = new QGridLayout(hidden);
    auto *synth = new QGroupBox(QStringLiteral("          "), hidden);
    synth->setObjectName(QStringLiteral("groupBox2"));
    auto *synthGrid = new QGridLayout(synth);
    synthGrid->addWidget(boldLabel(QStringLiteral("ADF4351"), synth), 0, 0);
    // The hidden boxes share this grid and take their rows from the tables, so a hidden entry in
    // row 20, column 0 would fall into the same cells as this group.
    hiddenGrid->addWidget(synth, 20, 0);

    // Moves one registered box to its final parent and grid cell. Each branch decides for itself
    // how the table's row and column map to cells and whether the label is used.
    auto place = [&](QWidget *box, Place where, int row, int column, const QString &label) {
        switch (where) {
        case Place::SettingsPlan:
            box->setParent(page);
            plan->addWidget(box, row, column);
            break;
        case Place::SettingsLevels:
            box->setParent(page);
            levels->addWidget(buddyLabel(label, box, page), row, 0);
            levels->addWidget(box, row, 1);
            break;
        case Place::SettingsPeaks:
            box->setParent(page);
            // A check box spans the whole top row and ignores its table row, so this grid has room
            // for just one; a second would lie over it.
            if (qobject_cast<QCheckBox *>(box)) {
                peaks->addWidget(box, 0, 0, 1, 2);
                break;
            }
            // The top row belongs to the check box, so table row 0 becomes grid row 1.
            peaks->addWidget(buddyLabel(label, box, page), row + 1, 0);
            peaks->addWidget(box, row + 1, 1);
            break;
        case Place::Corrections:
            box->setParent(correctionsBox);
            corrections->addWidget(buddyLabel(label, box, correctionsBox), row, 0);
            corrections->addWidget(box, row, 1);
            break;
        case Place::Hidden:
            box->setParent(hidden);
            // Each table column takes two grid columns, one for the label and one for the box:
            // column 0 uses 0 and 1, column 1 uses 2 and 3. A check box has its own caption and
            // gets no label.
            if (!label.isEmpty() && !qobject_cast<QCheckBox *>(box))
                hiddenGrid->addWidget(new QLabel(label, hidden), row, column * 2);
            hiddenGrid->addWidget(box, row, column * 2 + 1);
            // Hidden on its own account too, so showing the parent alone would not bring the box
            // up.
            box->hide();
            break;
        case Place::Synth:
            box->setParent(synth);
            // Row 0 of this grid holds the group's heading, so table rows start one further down.
            synthGrid->addWidget(new QLabel(label, synth), row + 1, 0);
            synthGrid->addWidget(box, row + 1, 1);
            box->hide();
            break;
        // Already placed by buildColumn; moving it here would take it out of the column.
        case Place::Column:
            break;
        }
    };
    // The four tables go through the same function, so a box changes its place by its table entry
    // alone. A place added to the enumeration needs its own branch above, or its boxes stay where
    // they were created.
    for (const ComboSpec &s : kCombos)
        place(controls_.value(QString::fromLatin1(s.name)), s.place, s.row, s.column,
              QString::fromLatin1(s.label));
    for (const SpinSpec &s : kSpins)
        place(controls_.value(QString::fromLatin1(Spec(s.box).name)), s.place, s.row, s.column,
              QString::fromLatin1(s.label));
    for (const TextBoxSpec &s : kTexts)
        place(controls_.value(QString::fromLatin1(s.name)), s.place, s.row, s.column,
              QString::fromLatin1(s.label));
    for (const CheckSpec &s : kChecks)
        place(controls_.value(QString::fromLatin1(s.name)), s.place, s.row, s.column,
              QString::fromLatin1(s.caption));
    // The hidden group's labels vanish with it.
    for (QLabel *label : hidden->findChildren<QLabel *>())
        label->hide();
    // The search above also reaches labels inside this group, because findChildren descends
    // through all levels by default.
    synth->hide();
    hidden->hide();

    left->addLayout(plan);
    left->addLayout(levels);
    left->addWidget(correctionsBox);
    left->addStretch();
    outer->addLayout(left);
    // The stretch between both halves takes the spare width and pushes the log to the right edge.
    outer->addStretch();

    auto *right = new QVBoxLayout;
    logBox = new QPlainTextEdit(page);
    logBox->setObjectName(QStringLiteral("logBox"));
    logBox->setAccessibleName(QStringLiteral("Command log"));
    logBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont logFont = logBox->font();
    logFont.setPointSizeF(6.75);
    logBox->setFont(logFont);
    // A fixed size, so long command lines scroll inside the box rather than widen the page;
    // wrapping is off above.
    logBox->setFixedSize(144, 266);
    right->addWidget(logBox);
    right->addLayout(peaks);
    right->addStretch();
    outer->addLayout(right);
    tabControl1->addTab(page, QStringLiteral("Settings"));
}

// The two buttons and the progress bar share the top row, with the captured picture below them
// across three columns. The widgets are kept in members because the capture handlers and
// buildMenus reach them there, not through controls_.
void Form1::buildCapturePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabPage3"));
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    captureButton = new QPushButton(QStringLiteral("Capture"), page);
    captureButton->setObjectName(QStringLiteral("captureButton"));
    captureButton->setAccessibleName(QStringLiteral("Capture"));
    captureButton->setFixedSize(100, 29);
    saveCaptureButton = new QPushButton(QStringLiteral("Save"), page);
    saveCaptureButton->setObjectName(QStringLiteral("saveCaptureButton"));
    saveCaptureButton->setAccessibleName(QStringLiteral("Save"));
    saveCaptureButton->setFixedSize(100, 29);
    captureProgress = new QProgressBar(page);
    captureProgress->setObjectName(QStringLiteral("captureProgress"));
    captureProgress->setAccessibleName(QStringLiteral("Capture progress"));
    // The bar's full value is 153600, so whoever reports progress must count on that scale: 76800
    // shows as half.
    captureProgress->setRange(0, 320 * 240 * 2);
    captureProgress->setValue(0);
    captureProgress->setFixedWidth(200);
    captureBox = new QLabel(page);
    captureBox->setObjectName(QStringLiteral("captureBox"));
    captureBox->setAccessibleName(QStringLiteral("Captured screen"));
    captureBox->setFixedSize(517, 401);
    // A picture smaller than the fixed area sits in its top left corner instead of being centered.
    captureBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(captureButton, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(saveCaptureButton, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(captureProgress, 0, 2, Qt::AlignLeft);
    layout->addWidget(captureBox, 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    // Column 3 and row 2 are empty and take all the spare room, which keeps the controls together
    // at the top left when the window grows.
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(2, 1);
    tabControl1->addTab(page, QStringLiteral("Capture"));
}

// Fills the menu bar from the table, then adds tooltips and the sweep buttons' shortcuts. Handlers
// are not connected here; the actions are found later through the actions map.
void Form1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuStrip1"));
    for (const MenuSpec &menuSpec : kMenus) {
        QMenu *menu = bar->addMenu(MenuText(QString::fromLatin1(menuSpec.name)));
        menu->setObjectName(QString::fromLatin1(menuSpec.name));
        for (const MenuItemSpec &item : menuSpec.items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction *action = MakeAction(menu, item);
            // Keyed by object name. The menus themselves are not in this map and can be found only
            // by their own object names.
            actions.insert(action->objectName(), action);
        }
    }
    // Every control says what it does, with its shortcut.
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
        // A control without a text in the table is left without a tooltip rather than given an
        // empty one.
        if (const QString tip = ControlTooltip(it.key()); !tip.isEmpty())
            it.value()->setToolTip(tip);
    }
    // These widgets were never passed to registerControl, so the loop over controls_ misses them
    // and they are listed by hand. A new button of this kind has to be added here to get its
    // tooltip.
    for (QWidget *w : std::initializer_list<QWidget *>{SingleSweep, ContinousSweep, autoAttenuate,
                                                       captureButton, saveCaptureButton, logBox}) {
        if (const QString tip = ControlTooltip(w->objectName()); !tip.isEmpty())
            w->setToolTip(tip);
    }
    SingleSweep->setShortcut(ShortcutFor(QStringLiteral("SingleSweep")));
    ContinousSweep->setShortcut(ShortcutFor(QStringLiteral("ContinousSweep")));
}

} // namespace QV
