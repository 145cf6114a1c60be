/*
 * Checks on which side of its marker PlaceMarkerLabel puts a label, given the marker's position,
 * the label's size and the plot. The parameterised cases also rebuild the label's box from the
 * returned alignment and MarkerLabelPadding, and check that it stays inside the plot.
 */
#include "ui/chart/MarkerLabelPlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char *name;
    QPointF marker;
    Qt::Alignment expected;
};

class MarkerLabelPlacement : public ::testing::TestWithParam<PlacementCase> {};

// A 100 x 20 label (plus its gap to the marker) in a 1000 x 600 plot.
TEST_P(MarkerLabelPlacement, KeepsTheLabelInsideThePlot)
{
    const PlacementCase &c = GetParam();
    // The right edge is at 1040 and the bottom at 620. A marker at x 934 has 106 left for label
    // and padding and goes right; at 935 it has 105 and flips to the left.
    const QRectF plot(40, 20, 1000, 600);
    const QSizeF label(100, 20);
    const Qt::Alignment a = QV::PlaceMarkerLabel(c.marker, label, plot);
    EXPECT_EQ(a, c.expected);
    // The label box as QCPItemText lays it out from the alignment and padding.
    const QMargins pad = QV::MarkerLabelPadding(a);
    const QSizeF box(label.width() + pad.left() + pad.right(), label.height() + pad.top() + pad.bottom());
    // AlignLeft puts the box's left edge at the marker, so the box extends to the right; AlignTop
    // likewise makes it hang below.
    const double left = (a & Qt::AlignLeft) ? c.marker.x() : c.marker.x() - box.width();
    const double top = (a & Qt::AlignTop) ? c.marker.y() : c.marker.y() - box.height();
    // A box wider than half the plot may fit on neither side of a central marker, so only narrower
    // ones must stay inside.
    if (box.width() <= plot.width() / 2) {
        EXPECT_GE(left, plot.left());
        EXPECT_LE(left + box.width(), plot.right());
        EXPECT_GE(top, plot.top());
        EXPECT_LE(top + box.height(), plot.bottom());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerLabelPlacement,
    ::testing::Values(PlacementCase{"MiddleGoesAboveRight", {500, 300}, Qt::AlignLeft | Qt::AlignBottom},
                      PlacementCase{"RightEdgeGoesLeft", {1000, 300}, Qt::AlignRight | Qt::AlignBottom},
                      PlacementCase{"TopEdgeGoesBelow", {500, 30}, Qt::AlignLeft | Qt::AlignTop},
                      PlacementCase{"TopRightCornerGoesBelowLeft", {1035, 21}, Qt::AlignRight | Qt::AlignTop},
                      PlacementCase{"JustFitsOnTheRight", {934, 300}, Qt::AlignLeft | Qt::AlignBottom},
                      PlacementCase{"OnePixelShortOnTheRight", {935, 300}, Qt::AlignRight | Qt::AlignBottom},
                      PlacementCase{"LeftEdgeStaysRight", {41, 600}, Qt::AlignLeft | Qt::AlignBottom}),
    [](const ::testing::TestParamInfo<PlacementCase> &param) { return std::string(param.param.name); });

TEST(MarkerLabelPlacementWide, LabelWiderThanEitherSideTakesTheRoomierOne)
{
    // A label of 250 fits on neither side. At x 100 there is 200 on the right against 100 on the
    // left; at x 200 it is the other way round.
    const QRectF plot(0, 0, 300, 200);
    EXPECT_EQ(QV::PlaceMarkerLabel({100, 100}, {250, 20}, plot) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(QV::PlaceMarkerLabel({200, 100}, {250, 20}, plot) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

} // namespace

TEST(MarkerLabelPlacementBelow, AManualMarkersLabelHangsBelowUnlessThatLeavesThePlot)
{
    // At y 195 only 5 remain below, less than the label's height of 14.
    const QRectF plot(0, 0, 300, 200);
    const auto vertical = [&](QPointF at) {
        return QV::PlaceMarkerLabel(at, {60, 14}, plot, true) & Qt::AlignVertical_Mask;
    };
    EXPECT_EQ(vertical({100, 50}), Qt::AlignTop);     // below: the label's top edge at the marker
    EXPECT_EQ(vertical({100, 195}), Qt::AlignBottom); // no room below: above it
    EXPECT_EQ(QV::PlaceMarkerLabel({100, 50}, {60, 14}, plot) & Qt::AlignVertical_Mask, Qt::AlignBottom);
}
