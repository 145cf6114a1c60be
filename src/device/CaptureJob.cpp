/*
 * Fetches the screen picture in one blocking pass over a freshly opened port: it sends the
 * command, waits for the echo line, then collects pixel bytes in a fixed block and decodes them.
 * Failures before the pixel stage return a message without a picture, while a transfer that stops
 * midway returns both. Progress goes to the window through the reporter, and a stop during a wait
 * returns nullopt.
 */
#include "device/CaptureJob.h"

#include "device/DeviceLink.h"
#include "device/LinkReporter.h"
#include "device/ScreenImage.h"
#include "device/SerialLine.h"

#include <QLocale>

#include <chrono>
#include <vector>

namespace QV {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kCaptureTimeoutMs = 5000;
// Ten bytes less than the full 153,600, so a transfer missing up to ten bytes at its end still
// counts as complete.
constexpr int kCaptureEnough = 153'590;
constexpr int kProgressStep = 16'384;

} // namespace

std::optional<CaptureResult> CaptureJob::run()
{
    CaptureResult result;
    // replaceImage is still false wherever this is used, so the picture on show stays.
    const auto failed = [&](const QString &text, const QString &caption) {
        result.message = {caption, text, MessageIcon::Error};
        return result;
    };

    line_.close();
    if (!line_.open()) {
        const QString text = line_.failureText();
        line_.close();
        return failed(text, QStringLiteral("Capture Error"));
    }
    if (!line_.pause(200))
        return std::nullopt;
    line_.dropInput();
    if (!line_.write(QByteArrayLiteral("capture\r\n"))) {
        const QString text = line_.failureText();
        line_.close();
        return failed(text, QStringLiteral("Capture Error"));
    }

    QSerialPort &port = line_.port();
    // Fixed before the loop, so bytes trickling in without a line end can't extend the wait: if
    // data comes after 3 s, the next wait gets 2 s at most.
    const auto lineDeadline = Clock::now() + milliseconds(kCaptureTimeoutMs);
    while (!port.canReadLine()) {
        const auto left = std::chrono::duration_cast<milliseconds>(lineDeadline - Clock::now()).count();
        const SerialLine::Wait wait =
            left > 0 ? line_.waitForData(static_cast<int>(left), true) : SerialLine::Wait::Silence;
        if (wait == SerialLine::Wait::Stopped)
            return std::nullopt;
        if (wait == SerialLine::Wait::Data)
            continue;
        // The wait slices clear their own timeouts, so the timeout is named here.
        const QString text =
            wait == SerialLine::Wait::Silence
                ? QStringLiteral("QSerialPort::TimeoutError: Operation timed out (%1)").arg(line_.name())
                : line_.failureText();
        line_.close();
        return failed(text, QStringLiteral("Capture Error"));
    }
    QByteArray echo = port.readLine();
    if (echo.endsWith('\n'))
        echo.chop(1);
    // Only the line feed was cut off, so a carriage return may remain; a prefix test accepts it.
    if (!echo.startsWith("capture")) {
        line_.dropInput();
        return failed(QStringLiteral("Unexpected response from device"),
                      QStringLiteral("Capture File Error"));
    }

    std::vector<std::uint8_t> block(kScreenBytes, 0);
    int total = 0;
    int reported = 0;
    bool complete = true;
    while (total < kCaptureEnough) {
        // Unlike the echo, each wait here has the full time again, so a slow transfer goes on as
        // long as data keeps coming.
        const SerialLine::Wait wait = line_.waitForData(kCaptureTimeoutMs);
        if (wait == SerialLine::Wait::Stopped)
            return std::nullopt;
        if (wait != SerialLine::Wait::Data) {
            complete = false;
            line_.clearError();
            break;
        }
        // The size limit shrinks with total, which keeps the read inside the block.
        const qint64 n = port.read(reinterpret_cast<char *>(block.data()) + total, kScreenBytes - total);
        if (n <= 0) {
            complete = false;
            break;
        }
        total += static_cast<int>(n);
        if (total - reported >= kProgressStep || total >= kCaptureEnough) {
            reported = total;
            reporter_.toWindow([link = reporter_.link(), total] { emit link->captureProgress(total); });
        }
    }
    result.replaceImage = true;
    // A picture cut short keeps the rows that came (the rest of the block is black) and says so.
    result.image = DecodeScreenImage(block);
    if (!complete) {
        const QLocale english(QLocale::English);
        result.message = {QStringLiteral("Capture Error"),
                          QStringLiteral("Incomplete screen capture (%1 of %2 bytes)")
                              .arg(english.toString(total), english.toString(kScreenBytes)),
                          MessageIcon::Error};
    }
    return result;
}

} // namespace QV
