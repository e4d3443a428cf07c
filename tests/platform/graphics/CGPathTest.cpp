/*
 * Checks the path builder through what it reports: each test builds a mutable path, then reads
 * back its bounding box, current point, element list or point containment. Arcs are checked for
 * direction and for sweeps reduced to at most one turn. Segment calls are checked for needing a
 * current point, and closing for moving that point back to the subpath's start. The shape helpers
 * are checked for transforms, copies and corner clamping, and containment under both the winding
 * and the even-odd rule.
 */
#include "platform/graphics/CGPath.h"

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An absolute tolerance is needed because coordinates come from sine and cosine of multiples of
// M_PI, which are not exact: cos(M_PI / 2) is about 6e-17, not 0.
void expectPathRectNear(const CGRect& got, const CGRect& expected) {
    EXPECT_NEAR(got.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(got.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(got.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(got.size.height, expected.size.height, 1e-9);
}

void expectPathPointNear(const CGPoint& got, const CGPoint& expected) {
    EXPECT_NEAR(got.x, expected.x, 1e-9);
    EXPECT_NEAR(got.y, expected.y, 1e-9);
}

// Clockwise lowers the angle here, so the second case runs from 0 down through -pi/2 and -pi to
// pi/2, three quarters of the circle, and its box is the whole circle. A sweep of 2pi against the
// direction reduces to nothing, so its box is the single point (10, 0). A sweep of 2pi + pi/2
// keeps only pi/2 and ends where the first case does.
TEST(CGPath, ArcsRunInTheAskedDirectionAndNormaliseTheirSweep) {
    // A circle of radius 10 around the origin; the arcs of these cases start and end on
    // the axes, so their Bézier control points stay within the arc's own box.
    struct Case {
        const char* name;
        double start, end;
        bool clockwise;
        // A zero-size box at (10, 0) marks an arc that adds no sweep.
        CGRect box;
        CGPoint end_point;
    } cases[] = {
        {"quarter toward +y", 0, M_PI / 2, false, CGRectMake(0, 0, 10, 10), {0, 10}},
        {"three quarters the other way", 0, M_PI / 2, true, CGRectMake(-10, -10, 20, 20), {0, 10}},
        {"clockwise quarter toward -y", 0, -M_PI / 2, true, CGRectMake(0, -10, 10, 10), {0, -10}},
        {"full turn along the direction",
         0,
         2 * M_PI,
         false,
         CGRectMake(-10, -10, 20, 20),
         {10, 0}},
        {"full turn against the direction is empty",
         0,
         2 * M_PI,
         true,
         CGRectMake(10, 0, 0, 0),
         {10, 0}},
        {"whole turn from -pi/2",
         -M_PI / 2,
         3 * M_PI / 2,
         false,
         CGRectMake(-10, -10, 20, 20),
         {0, -10}},
        {"beyond a turn keeps the remainder",
         0,
         2 * M_PI + M_PI / 2,
         false,
         CGRectMake(0, 0, 10, 10),
         {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = CGPathCreateMutable();
        CGPathAddArc(path, nullptr, 0, 0, 10, c.start, c.end, c.clockwise);
        expectPathRectNear(CGPathGetBoundingBox(path), c.box);
        expectPathPointNear(CGPathGetCurrentPoint(path), c.end_point);
    }
}

// The arc starts at angle pi, which is (-10, 0), while the current point is (-20, 0), so a line to
// the arc's start comes first; the box then spans x from -20 to 10 and y from 0 to 10.
TEST(CGPath, ArcJoinsTheCurrentPointWithALine) {
    auto path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, -20, 0);
    CGPathAddArc(path, nullptr, 0, 0, 10, M_PI, 0, true); // over the top: through (0, 10)
    // The elements are the move, the joining line and one or more curves; the test leaves the
    // curve count open.
    ASSERT_GE(path->elements().size(), 3u);
    EXPECT_EQ(path->elements()[1].type, CGPathElementType::AddLineToPoint);
    expectPathPointNear(path->elements()[1].points[0], {-10, 0});
    expectPathRectNear(CGPathGetBoundingBox(path), CGRectMake(-20, 0, 30, 10));
}

// The legs meet at a right angle, so each tangent point lies radius / tan(45°) = 4 from the corner
// (10, 0): (6, 0) on the first leg and (10, 4) on the second, with the circle centred at (6, 4).
// (9, 1) lies about 4.24 from that centre, beyond the radius, so it is between the arc and the
// corner.
TEST(CGPath, ArcToPointIsTangentToBothLegs) {
    auto path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 0, 0);
    CGPathAddArcToPoint(path, nullptr, 10, 0, 10, 10, 4);
    const auto& elements = path->elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[1].type, CGPathElementType::AddLineToPoint);
    expectPathPointNear(elements[1].points[0], {6, 0});
    EXPECT_EQ(elements[2].type, CGPathElementType::AddCurveToPoint);
    expectPathPointNear(CGPathGetCurrentPoint(path), {10, 4});
    // The quarter circle bulges toward the corner but not past it.
    EXPECT_FALSE(CGPathContainsPoint(path, nullptr, {9, 1}, false));

    auto straight = CGPathCreateMutable();
    CGPathMoveToPoint(straight, nullptr, 0, 0);
    CGPathAddArcToPoint(straight, nullptr, 5, 0, 10, 0, 4); // in line: just a line to p1
    // The elements are only the move and one line: collinear points add no curve, and the radius
    // goes unused.
    ASSERT_EQ(straight->elements().size(), 2u);
    expectPathPointNear(CGPathGetCurrentPoint(straight), {5, 0});
}

// Each of the three segment calls on a fresh path is refused with one log line and adds nothing;
// only the first line's wording is checked.
TEST(CGPath, SegmentsWithoutACurrentPointAreRefused) {
    CapturedLog log;
    auto path = CGPathCreateMutable();
    CGPathAddLineToPoint(path, nullptr, 1, 1);
    CGPathAddCurveToPoint(path, nullptr, 1, 1, 2, 2, 3, 3);
    CGPathAddArcToPoint(path, nullptr, 1, 0, 1, 1, 1);
    EXPECT_TRUE(CGPathIsEmpty(path));
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "CGPathAddLineToPoint: no current point.");
}

// Closing returns the current point to (1, 2), and the next line opens a new subpath there with an
// implicit move, giving move, line, close, move and line: five elements.
TEST(CGPath, ALineAfterACloseStartsAtTheClosedSubpathsStart) {
    auto path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 1, 2);
    CGPathAddLineToPoint(path, nullptr, 5, 2);
    CGPathCloseSubpath(path);
    expectPathPointNear(CGPathGetCurrentPoint(path), {1, 2});
    CGPathAddLineToPoint(path, nullptr, 1, 8);
    const auto& elements = path->elements();
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[3].type, CGPathElementType::MoveToPoint);
    expectPathPointNear(elements[3].points[0], {1, 2});
}

// The translation is applied to every point a shape adds, so the 4 x 2 rectangle's box moves by
// (10, 20).
TEST(CGPath, ShapesTransformsAndCopies) {
    const CGAffineTransform shift = CGAffineTransformMakeTranslation(10, 20);
    auto rect = CGPathCreateWithRect(CGRectMake(0, 0, 4, 2), &shift);
    expectPathRectNear(CGPathGetBoundingBox(rect), CGRectMake(10, 20, 4, 2));
    expectPathPointNear(CGPathGetCurrentPoint(rect), {10, 20}); // closed: back at the start

    auto ellipse = CGPathCreateWithEllipseInRect(CGRectMake(0, 0, 8, 4), nullptr);
    expectPathRectNear(CGPathGetBoundingBox(ellipse), CGRectMake(0, 0, 8, 4));
    EXPECT_TRUE(CGPathContainsPoint(ellipse, nullptr, {4, 2}, false));
    // (0.5, 0.5) lies inside the ellipse's box but outside the curve, since ((0.5 - 4) / 4)^2 +
    // ((0.5 - 2) / 2)^2 is about 1.33, which is more than 1.
    EXPECT_FALSE(CGPathContainsPoint(ellipse, nullptr, {0.5, 0.5}, false)); // outside the curve

    // The transform of ContainsPoint applies to the point.
    EXPECT_TRUE(CGPathContainsPoint(rect, &shift, {1, 1}, false));
    // Unshifted, (1, 1) misses the rectangle spanning 10..14 by 20..22; shifted, it becomes (11,
    // 21), which is inside.
    EXPECT_FALSE(CGPathContainsPoint(rect, nullptr, {1, 1}, false));

    auto original = CGPathCreateMutable();
    CGPathAddRect(original, nullptr, CGRectMake(0, 0, 1, 1));
    CGPathRef copy = CGPathCreateCopy(original);
    // Changing the original after copying leaves the copy's box at the first rectangle.
    CGPathAddRect(original, nullptr, CGRectMake(5, 5, 1, 1));
    expectPathRectNear(CGPathGetBoundingBox(copy), CGRectMake(0, 0, 1, 1));

    auto combined = CGPathCreateMutable();
    CGPathAddPath(combined, &shift, copy);
    expectPathRectNear(CGPathGetBoundingBox(combined), CGRectMake(10, 20, 1, 1));

    // An empty path reports the null rectangle, not a zero-size rectangle at the origin.
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(CGPathCreateMutable())));
    EXPECT_EQ(CGPathGetCurrentPoint(nullptr), CGPointZero);
}

// Each vertex lies 144° on from the last, so the stroke skips a vertex each time and the inner
// pentagon around (10, 10) is wound twice. That centre is inside by winding and outside by
// even-odd. The point near vertex (10, 1) is wound once, so it is inside under both rules.
TEST(CGPath, ContainsPointByWindingOrEvenOdd) {
    // A five-pointed star drawn in one stroke: its centre is wound twice.
    auto star = CGPathCreateMutable();
    for (int i = 0; i < 5; ++i) {
        double angle = -M_PI / 2 + i * 4 * M_PI / 5;
        double x = 10 + 9 * std::cos(angle), y = 10 + 9 * std::sin(angle);
        i == 0 ? CGPathMoveToPoint(star, nullptr, x, y) : CGPathAddLineToPoint(star, nullptr, x, y);
    }
    CGPathCloseSubpath(star);
    EXPECT_TRUE(CGPathContainsPoint(star, nullptr, {10, 10}, false));
    EXPECT_FALSE(CGPathContainsPoint(star, nullptr, {10, 10}, true));
    EXPECT_TRUE(CGPathContainsPoint(star, nullptr, {10, 3}, false)); // in the top point
    EXPECT_TRUE(CGPathContainsPoint(star, nullptr, {10, 3}, true));
    EXPECT_FALSE(CGPathContainsPoint(star, nullptr, {1, 18}, false));

    // An open subpath counts as closed.
    auto open = CGPathCreateMutable();
    CGPathMoveToPoint(open, nullptr, 0, 0);
    CGPathAddLineToPoint(open, nullptr, 10, 0);
    CGPathAddLineToPoint(open, nullptr, 10, 10);
    // The open triangle closes back to (0, 0): (8, 2) lies below the diagonal y = x and inside,
    // while (2, 8) lies above it and outside.
    EXPECT_TRUE(CGPathContainsPoint(open, nullptr, {8, 2}, false));
    EXPECT_FALSE(CGPathContainsPoint(open, nullptr, {2, 8}, false));
}

// With 20 x 10 corners, the quarter ellipses meet at x = 20, so (20, 1) is inside. (2, 2) is
// outside its corner, since ((2 - 20) / 20)^2 + ((2 - 10) / 10)^2 = 1.45, which is more than 1.
TEST(CGPath, RoundedRectanglesClampTheirCorners) {
    auto path = CGPathCreateMutable();
    CGPathAddRoundedRect(path, nullptr, CGRectMake(0, 0, 40, 20), 30, 30); // clamped to 20 x 10
    expectPathRectNear(CGPathGetBoundingBox(path), CGRectMake(0, 0, 40, 20));
    EXPECT_TRUE(CGPathContainsPoint(path, nullptr, {20, 1}, false));
    EXPECT_FALSE(CGPathContainsPoint(path, nullptr, {2, 2}, false));
    EXPECT_TRUE(CGPathContainsPoint(path, nullptr, {20, 10}, false));

    auto oneCorner = CGPathCreateMutable();
    // Only the second radius is set, and the checks show it rounds the corner at (20, 0): (19.5,
    // 0.5) lies about 10.6 from the centre (12, 8), beyond the radius 8. The other three corners
    // stay square.
    CGPathAddRectWithCornerRadii(oneCorner, nullptr, CGRectMake(0, 0, 20, 20),
                                 {CGSizeZero, CGSizeMake(8, 8), CGSizeZero, CGSizeZero});
    EXPECT_TRUE(CGPathContainsPoint(oneCorner, nullptr, {0.5, 0.5}, false));
    EXPECT_FALSE(CGPathContainsPoint(oneCorner, nullptr, {19.5, 0.5}, false));
    EXPECT_TRUE(CGPathContainsPoint(oneCorner, nullptr, {19.5, 19.5}, false));
}

} // namespace
