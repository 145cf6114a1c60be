/*
 * Draws a text item by copying a kept image of its box and text. Each draw gathers the current
 * look, repaints the image if the look differs from the one last painted, then works out the whole
 * pixel the image goes to. Position is no part of the look, so a move alone repaints nothing. The
 * placement reads what the last painting left behind, so the picture must be updated first. The
 * text size is cached separately, keyed by text and font.
 */
#include "ui/chart/ChartLabel.h"

#include <QFontMetrics>

#include <cmath>

namespace QV {

namespace {

constexpr int kTextFlags = Qt::TextDontClip;

} // namespace

ChartLabel::ChartLabel(QCustomPlot *plot) : QCPItemText(plot) {}

QSize ChartLabel::textSize()
{
    const QFont font = mainFont();
    // An empty size means nothing is measured yet.
    if (textSize_.isEmpty() || mText != sizedText_ || font != sizedFont_) {
        sizedText_ = mText;
        sizedFont_ = font;
        textSize_ = QFontMetrics(font).boundingRect(0, 0, 0, 0, kTextFlags | mTextAlignment, mText).size();
    }
    return textSize_;
}

// The main...() getters follow the selection state, so selecting the label also counts as a new
// look.
ChartLabel::Look ChartLabel::look(double ratio) const
{
    return Look{mText, mainFont(), mainColor(), mainBrush(), mainPen(), mPadding, mTextAlignment, ratio};
}

void ChartLabel::paintPicture(const Look &look, const QPaintDevice *device)
{
    // Laid out about a zero-sized rectangle, so centred or right-aligned text can start at
    // negative coordinates.
    textRect_ =
        QFontMetrics(look.font, device).boundingRect(0, 0, 0, 0, kTextFlags | look.alignment, look.text);
    const QMargins &pad = look.padding;
    const QRect box = textRect_.adjusted(-pad.left(), -pad.top(), pad.right(), pad.bottom());
    const int clipPad = static_cast<int>(std::ceil(look.pen.widthF()));
    // Room for the outline on both sides, plus the extra pixel drawRect covers to the right and
    // below: a pen of width 1 adds 3 each way.
    const QSize size = box.size() + QSize(2 * clipPad + 1, 2 * clipPad + 1);
    picture_ = QImage(size * look.ratio, QImage::Format_ARGB32_Premultiplied);
    // Must precede the painter, which then works in logical units: at ratio 2 a 50 x 20 label
    // fills 100 x 40 pixels.
    picture_.setDevicePixelRatio(look.ratio);
    picture_.fill(Qt::transparent);
    QCPPainter painter(&picture_);
    painter.setAntialiasing(false);
    // The box's top left corner at (clipPad, clipPad), as the plain item draws it about its origin.
    painter.translate(clipPad - box.left(), clipPad - box.top());
    if ((look.brush.style() != Qt::NoBrush && look.brush.color().alpha() != 0) ||
        (look.pen.style() != Qt::NoPen && look.pen.color().alpha() != 0)) {
        painter.setPen(look.pen);
        painter.setBrush(look.brush);
        painter.drawRect(box);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.color));
    painter.setFont(look.font);
    painter.drawText(textRect_, kTextFlags | look.alignment, look.text);
    pictured_ = look;
}

void ChartLabel::updatePicture(const QPaintDevice *device)
{
    if (const Look now = look(device->devicePixelRatioF()); !(now == pictured_) || picture_.isNull())
        paintPicture(now, device);
}

QPoint ChartLabel::pictureCorner() const
{
    // The same place as the plain item's: its box aligned about the position, in whole pixels.
    const QMargins &pad = mPadding;
    const QRect box = textRect_.adjusted(-pad.left(), -pad.top(), pad.right(), pad.bottom());
    const QPoint offset = getTextDrawPoint(QPointF(0, 0), box, mPositionAlignment).toPoint();
    // The pen the picture was painted with, since its margin is baked into the image.
    const int clipPad = static_cast<int>(std::ceil(pictured_.pen.widthF()));
    const QPointF at = position->pixelPosition() + QPointF(offset - QPoint(clipPad, clipPad));
    return {static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y()))};
}

QRect ChartLabel::drawnArea(const QPaintDevice *device)
{
    updatePicture(device);
    return {pictureCorner(), picture_.deviceIndependentSize().toSize()};
}

void ChartLabel::draw(QCPPainter *painter)
{
    const double ratio = painter->device()->devicePixelRatioF();
    // Anything else, such as a ratio of 1.5, would resample the picture's pixels.
    const bool plain = painter->transform().type() <= QTransform::TxTranslate && qFuzzyIsNull(mRotation) &&
                       !painter->modes().testFlag(QCPPainter::pmVectorized) && ratio == std::round(ratio);
    if (!plain) {
        QCPItemText::draw(painter);
        return;
    }
    updatePicture(painter->device());
    const QPoint corner = pictureCorner();
    const QRect area(corner, picture_.deviceIndependentSize().toSize());
    // Without the half pixel the plot's painter shifts antialiased drawing by, the picture's
    // pixels land on whole pixels.
    painter->setAntialiasing(false);
    // Outside the clip rectangle the image copy is skipped.
    if (!painter->transform().mapRect(area).intersects(painter->transform().mapRect(clipRect())))
        return;
    painter->drawImage(corner, picture_);
}

} // namespace QV
