/*
 * Exports one prepared chart as PNG, SVG and PDF and inspects the files that result. The fixture
 * fills a trace store, hands it to the chart and sets title, markers and ranges before each test;
 * ExportChart then returns an empty string on success or the reason it failed. PDFs are read back
 * with command line tools, SVGs with an XML reader and PNGs as images. Other tests cover typed
 * picture sizes and writes that fail, where an older file must survive.
 */
#include "ui/chart/ChartExport.h"
#include "sweep/TraceStore.h"
#include "ui/chart/SpectrumChart.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The store takes its random source as a function; a constant one gives the same trace in each
// run.
int FixedRandom()
{
    return 16384;
}

// The tests look for this text in the written PDF and SVG, so an export that drew the letters as
// bare outlines would fail them.
const QString kTitle = QStringLiteral("Channel Power=-20.00dB in 2.000MHz");

// A 900 x 500 chart with a title, an annotation, M1 and an occupied band's edges.
class ChartExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store.SetPoints(300, 100'000'000, 200'000'000, false, &FixedRandom);
        chart.resize(900, 500);
        chart.setTraceStore(&store);
        chart.setXRange(100.0, 200.0, false);
        chart.setYRange(0.0, -120.0);
        chart.setTitle(kTitle);
        chart.setAnnotation(QStringLiteral("RBW auto  Att auto  300 pts"));
        chart.setManualMarkers(QV::PlacedMarker{150.0, -50.0, QStringLiteral("M1 150MHz : -50.00dB")},
                               std::nullopt);
        chart.setBandEdges(std::pair{140.0, 160.0});
        chart.refresh();
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The program's standard output, or nothing when it did not finish well.
    static std::optional<QByteArray> run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        // A program that cannot be started also ends here, since waiting for it fails at once. The
        // tests that call this therefore need pdftoppm, pdftotext and pdfinfo installed. After a
        // timeout, the destructor of p kills the process.
        if (!p.waitForFinished(30'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput();
    }

    QTemporaryDir dir;
    // The chart holds a pointer to the store. Members are destroyed in reverse order, so the store
    // must stay declared before the chart to outlive it.
    QV::TraceStore store;
    QV::SpectrumChart chart;
};

TEST_F(ChartExport, FormatFollowsTheSuffix)
{
    // The case of the suffix does not matter, and a name without one falls back to PNG.
    EXPECT_EQ(QV::ChartFormatFor(QStringLiteral("a.PDF")), QV::ChartFormat::Pdf);
    EXPECT_EQ(QV::ChartFormatFor(QStringLiteral("a.svg")), QV::ChartFormat::Svg);
    EXPECT_EQ(QV::ChartFormatFor(QStringLiteral("a.png")), QV::ChartFormat::Png);
    EXPECT_EQ(QV::ChartFormatFor(QStringLiteral("a")), QV::ChartFormat::Png);
}

TEST_F(ChartExport, PdfOpensAndHoldsTheTitle)
{
    const QString pdf = path("chart.pdf");
    ASSERT_EQ(QV::ExportChart(chart, pdf), QString());
    // Drawing the page at a mere 20 dpi is enough to show that another program can read the file.
    EXPECT_TRUE(run(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"), pdf, path("page")}));
    // The lone dash sends the text to standard output, where run() collects it.
    const std::optional<QByteArray> text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text);
    // simplified() turns line breaks and runs of spaces into single spaces, so the tool's layout
    // of the text cannot break the match.
    EXPECT_TRUE(QString::fromUtf8(*text).simplified().contains(kTitle)) << text->toStdString();
}

TEST_F(ChartExport, SvgParsesAndHoldsTheTitle)
{
    const QString svg = path("chart.svg");
    ASSERT_EQ(QV::ExportChart(chart, svg), QString());
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString root;
    QString texts;
    while (!xml.atEnd()) {
        xml.readNext();
        // Only the first element finds root empty, so this keeps the outermost name.
        if (xml.isStartElement() && root.isEmpty())
            root = xml.name().toString();
        // Text is gathered over the whole document because the reader may deliver it in several
        // pieces.
        if (xml.isCharacters())
            texts += xml.text();
    }
    // The loop above also ends at a parse error, so only this check tells a complete document from
    // a broken one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, QStringLiteral("svg"));
    EXPECT_TRUE(texts.contains(kTitle));
}

TEST_F(ChartExport, PngHasTheChartsSizeOrTheOneAskedFor)
{
    ASSERT_EQ(QV::ExportChart(chart, path("chart.png")), QString());
    // Without a size the picture takes the widget's own, 900 x 500. An image that fails to load is
    // 0 x 0, so this also shows that the file is readable.
    EXPECT_EQ(QImage(path("chart.png")).size(), QSize(900, 500));
    ASSERT_EQ(QV::ExportChart(chart, path("small.png"), QSize(320, 200)), QString());
    EXPECT_EQ(QImage(path("small.png")).size(), QSize(320, 200));
}

// The page of a PDF or SVG is the size asked for, in points.
TEST_F(ChartExport, PdfAndSvgPagesHaveTheSizeAskedFor)
{
    const QString pdf = path("sized.pdf");
    ASSERT_EQ(QV::ExportChart(chart, pdf, QSize(640, 360)), QString());
    const std::optional<QByteArray> info = run(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info);
    EXPECT_TRUE(QString::fromUtf8(*info).simplified().contains(QStringLiteral("Page size: 640 x 360 pts")))
        << info->toStdString();
    const std::optional<QByteArray> text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text);
    EXPECT_TRUE(QString::fromUtf8(*text).simplified().contains(kTitle)) << text->toStdString();

    const QString svg = path("sized.svg");
    ASSERT_EQ(QV::ExportChart(chart, svg, QSize(640, 360)), QString());
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // Stops on the svg start tag, whose attributes are then current. If there is no such tag, the
    // loop ends with the input and the comparison below fails on an empty value.
    while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"svg")) {
    }
    EXPECT_EQ(xml.attributes().value(QStringLiteral("viewBox")).toString(), QStringLiteral("0 0 640 360"));
}

TEST(ExportSize, TypedSidesAreWholeNumbersWithinTheLimits)
{
    // Both limits, 16 and 10000, are allowed, and spaces around a number are ignored. The width is
    // checked first, so two bad sides report only the width. The row with 99999999999 does not fit
    // in 32 bits and must be refused, not wrapped into the range.
    const struct {
        const char *width;
        const char *height;
        std::optional<QSize> size;
        const char *error; // the start of the message
    } cases[] = {
        {"640", "480", QSize(640, 480), ""},
        {" 1920 ", "1080", QSize(1920, 1080), ""},
        {"16", "10000", QSize(16, 10'000), ""},
        {"", "480", std::nullopt, "The width must be a whole number from 16 to 10000."},
        {"wide", "480", std::nullopt, "The width must be"},
        {"640.5", "480", std::nullopt, "The width must be"},
        {"15", "480", std::nullopt, "The width must be"},
        {"-640", "480", std::nullopt, "The width must be"},
        {"640", "10001", std::nullopt, "The height must be a whole number from 16 to 10000."},
        {"640", "0", std::nullopt, "The height must be"},
        {"640", "99999999999", std::nullopt, "The height must be"},
        {"0", "0", std::nullopt, "The width must be"},
    };
    for (const auto &c : cases) {
        const QV::TypedExportSize typed =
            QV::ParseExportSize(QString::fromLatin1(c.width), QString::fromLatin1(c.height));
        EXPECT_EQ(typed.size, c.size) << c.width << " x " << c.height;
        if (!c.size) {
            EXPECT_TRUE(typed.error.startsWith(QLatin1String(c.error)))
                << typed.error.toStdString() << " for " << c.width << " x " << c.height;
        }
        // Exactly one of size and error is filled in.
        EXPECT_EQ(typed.error.isEmpty(), c.size.has_value()) << c.width << " x " << c.height;
    }
}

// A failing write, here a file size limit that stops it half-way as a filling disk does, leaves a
// picture the user already had there as it was; a full device gets the failure said, not a "done".
TEST_F(ChartExport, AFailedWriteKeepsTheOldFileAndIsReported)
{
    const QByteArray old = "the chart from last week\n" + QByteArray(200, 'o');
    for (const char *name : {"chart.png", "chart.svg", "chart.pdf"}) {
        SCOPED_TRACE(name);
        const QString whole = path("whole") + QString::fromLatin1(name);
        // A complete export first tells how large this format's file is, from which the limit
        // below is worked out.
        ASSERT_EQ(QV::ExportChart(chart, whole), QString());
        const qint64 size = QFileInfo(whole).size();
        // The old content is 25 + 200 = 225 bytes. With a picture above 450 bytes, half of it is
        // longer than the old file, so writing straight into the target would overwrite all of the
        // old content before the limit stops it.
        ASSERT_GT(size, 2 * old.size());
        const QString target = path(name);
        {
            // The block closes the file at its end, so the buffered bytes are on disk before the
            // export starts.
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(old), old.size());
        }

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        // Only the soft limit is lowered. An ordinary process may raise it again up to the hard
        // limit, which the restore below relies on.
        limited.rlim_cur = static_cast<rlim_t>(size / 2);
        // Passing the limit raises SIGXFSZ, which would end the test program. With the signal
        // ignored, the write fails with an error that the export can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const QString why = QV::ExportChart(chart, target);
        // The limit and the signal handling belong to the whole process, so both are put back
        // before any check that could leave the test early.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        EXPECT_FALSE(why.isEmpty());
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), old);

        // A full device of the test's own, named for the format (where the test may make one).
        const QString full = path("full.") + QFileInfo(target).suffix();
        // On Linux, character device 1, 7 is the one whose writes fail for lack of space. Making
        // it needs privileges, so without them this part is skipped and the test can still pass.
        if (mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
            EXPECT_FALSE(QV::ExportChart(chart, full).isEmpty())
                << "a picture that went nowhere was reported as written";
            // An export that writes a temporary file and renames it over the target would leave a
            // regular file where the device was.
            EXPECT_FALSE(QFileInfo(full).isFile()) << "the device was replaced";
        }
    }
}

TEST_F(ChartExport, AFolderThatIsNotThereGivesTheReason)
{
    // The missing folder is tried with an image and with a document format, and both must give a
    // reason.
    EXPECT_FALSE(QV::ExportChart(chart, path("missing/chart.png")).isEmpty());
    EXPECT_FALSE(QV::ExportChart(chart, path("missing/chart.pdf")).isEmpty());
}

} // namespace
