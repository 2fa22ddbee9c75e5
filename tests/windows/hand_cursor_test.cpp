/*
 * Checks that HandCursor loads a 32 by 32 bitmap cursor from the resources, with its hot spot at
 * (12, 9).
 */
#include <gtest/gtest.h>
#include <QScreen>

#include "widgets/hand_cursor.h"

namespace tollvane {
namespace {

TEST(HandCursor, IsTheGamesPointerWithItsHotSpotAtTheFingertip) {
    const QCursor hand = HandCursor();
    ASSERT_EQ(hand.shape(), Qt::BitmapCursor) << "the hand picture is missing from the resources";
    EXPECT_EQ(hand.hotSpot(), QPoint(12, 9));
    EXPECT_EQ(hand.pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
}

}  // namespace
}  // namespace tollvane
