// Table views under real touches and mock time: rows stacked by height, cells only for
// visible rows, reuse through the old dequeue form without leaking a row's content,
// selection by taps (not drags), rows found by their title, and how rows are drawn.
#include "harness/TouchInjector.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/platform/uikit/TouchFixture.h"

#include <map>

namespace {

using Log = std::vector<std::string>;

// Rows titled "Row N" in each section; a row's height may be given; a few rows carry an
// accessory or an image that no other row sets.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // One section per entry in counts; the entry is that section's row count.
    long numberOfSectionsInTableView(UITableView&) override { return long(counts.size()); }
    long tableViewNumberOfRowsInSection(UITableView&, long section) override {
        return counts[size_t(section)];
    }
    // Reuses a cell through the form without an index path and counts each fresh cell in made.
    // Only rows below titledBelow get a title, and only row 3 gets a checkmark and an icon. No row
    // clears these, so any that show up on another row after reuse would come from the table's own
    // reuse handling.
    std::shared_ptr<UITableViewCell>
    tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell =
                UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle::Default, "row");
            ++made;
        }
        if (path.row() < titledBelow) {
            cell->textLabel()->setText("Row " + std::to_string(path.row()));
        }
        if (path.row() == 3) {
            cell->setAccessoryType(UITableViewCellAccessoryType::Checkmark);
            cell->imageView()->setImage(icon);
        }
        return cell;
    }
    // Rows listed in heights use that height; the rest take the default delegate height, which the
    // tests expect to be the table's 44-point row height.
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        const auto found = heights.find(path.row());
        return found == heights.end()
                   ? UITableViewDelegate::tableViewHeightForRowAtIndexPath(table, path)
                   : found->second;
    }
    // Counts each header request, so the tests can tell when a header is built again.
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView&, long section) override {
        ++headersMade;
        auto header = UIView::initWithFrame(CGRectZero);
        header->setAccessibilityLabel("Header " + std::to_string(section));
        return header;
    }
    CGFloat tableViewHeightForHeaderInSection(UITableView&, long section) override {
        const auto found = headerHeights.find(section);
        // A section with no listed height has a zero-height header, and the table then shows no
        // header view for it.
        return found == headerHeights.end() ? 0 : found->second;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        log.push_back("select " + std::to_string(path.section()) + "." +
                      std::to_string(path.row()));
    }

    std::vector<long> counts{100};
    // A blank 20 by 20 image at scale 1, made once per data source; the context is ended right
    // after the image is taken.
    std::shared_ptr<UIImage> icon = [] {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 20), false, 1);
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    }();
    long titledBelow = 1000;
    std::map<long, CGFloat> heights;
    std::map<long, CGFloat> headerHeights;
    int made = 0;
    int headersMade = 0;
    Log log;
};

class UITableViewTest : public TouchTest {
protected:
    // A 320 by 300 plain table, fed and notified by the same Rows object, placed under the touch
    // fixture's root view and loaded at once.
    UITableViewTest() {
        table =
            UITableView::initWithFrameStyle(CGRectMake(0, 0, 320, 300), UITableViewStyle::Plain);
        table->setDataSource(rows);
        table->setDelegate(rows);
        root->addSubview(table);
        table->reloadData();
    }
    std::shared_ptr<UITableViewCell> cellFor(long row, long section = 0) {
        return table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, section));
    }
    // Probes every row of section 0; cellForRowAtIndexPath returns null for rows that have no cell
    // on screen.
    std::vector<long> visibleRows() {
        std::vector<long> visible;
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
            if (cellFor(row)) {
                visible.push_back(row);
            }
        }
        return visible;
    }
    // Converts the row's rect to window coordinates, which the touch injector expects.
    CGPoint centreOfRow(long row) {
        const CGRect rect = table->convertRectToView(
            table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0)), nullptr);
        return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<UITableView> table;
};

TEST_F(UITableViewTest, RowsAreStackedAndOnlyVisibleRowsHaveCells) {
    EXPECT_EQ(table->rowHeight(), 44);
    // 100 rows of 44 points give a height of 4400.
    EXPECT_EQ(table->contentSize(), CGSizeMake(320, 4400));
    // 300 points show rows 0 to 6, the last one cut.
    EXPECT_EQ(visibleRows(), (std::vector<long>{0, 1, 2, 3, 4, 5, 6}));
    // Row 6 spans 264 to 308, so the 300-point view cuts it.
    EXPECT_EQ(cellFor(6)->frame(), CGRectMake(0, 264, 320, 44));
    EXPECT_EQ(cellFor(6)->superview(), table);
    EXPECT_EQ(table->visibleCells().size(), 7u);

    table->setContentOffset(CGPointMake(0, 1000));
    // 1000 to 1300: rows 22 (968 to 1012) to 29 (1276 to 1320).
    EXPECT_EQ(visibleRows(), (std::vector<long>{22, 23, 24, 25, 26, 27, 28, 29}));
    EXPECT_EQ(cellFor(22)->textLabel()->text(), "Row 22");
    // Eight subviews, one for each visible cell, so the table holds no other subviews here.
    EXPECT_EQ(table->subviews().size(), 8u);
}

TEST_F(UITableViewTest, HeightsAndSectionsPlaceTheRows) {
    rows->counts = {2, 0, 3};
    // Heights are keyed by row index alone, so row 0 is 30 and row 1 is 60 in every section.
    // Section 0 takes 0 to 90; empty section 1 takes nothing; section 2's rows are 90 to 120, 120
    // to 180 and 180 to 224.
    rows->heights = {{0, 30}, {1, 60}};
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(2), 3);
    // A section past the last one reports no rows rather than failing.
    EXPECT_EQ(table->numberOfRowsInSection(3), 0);
    struct Case {
        NSIndexPath path;
        CGRect rect;
    };
    const Case cases[] = {
        {NSIndexPath::indexPathForRowInSection(1, 0), CGRectMake(0, 30, 320, 60)},
        {NSIndexPath::indexPathForRowInSection(0, 2), CGRectMake(0, 90, 320, 30)},
        {NSIndexPath::indexPathForRowInSection(2, 2), CGRectMake(0, 180, 320, 44)},
        {NSIndexPath::indexPathForRowInSection(3, 2), CGRectZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.description());
        EXPECT_EQ(table->rectForRowAtIndexPath(c.path), c.rect);
    }
    // 89.5 still lies in row 1 of section 0; 90 begins section 2.
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, 89.5)),
              NSIndexPath::indexPathForRowInSection(1, 0));
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, 90)),
              NSIndexPath::indexPathForRowInSection(0, 2));
    // 224 is the end of the content, so the point lies below every row.
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, 224)), std::nullopt);
    EXPECT_EQ(table->contentSize().height, 224);
}

TEST_F(UITableViewTest, SectionHeadersStandAboveTheirRowsAndScrollWithThem) {
    rows->counts = {2, 0, 3, 10};
    // Header heights per section: section 2 has none. The layout runs header 0 (0 to 30), rows to
    // 118, header 1 (118 to 138), section 2's rows (138 to 270), header 3 (270 to 295), then
    // section 3's rows.
    rows->headerHeights = {{0, 30}, {1, 20}, {3, 25}};
    table->reloadData();
    // Section 0's header, its rows, section 1's empty section under its header, section 2
    // without one, then section 3's.
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)),
              CGRectMake(0, 30, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 2)),
              CGRectMake(0, 138, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 3)),
              CGRectMake(0, 295, 320, 44));
    EXPECT_EQ(table->contentSize().height, 30 + 88 + 20 + 132 + 25 + 440);
    ASSERT_TRUE(table->headerViewForSection(0));
    EXPECT_EQ(table->headerViewForSection(0)->frame(), CGRectMake(0, 0, 320, 30));
    EXPECT_EQ(table->headerViewForSection(1)->frame(), CGRectMake(0, 118, 320, 20));
    EXPECT_FALSE(table->headerViewForSection(2));
    EXPECT_EQ(table->headerViewForSection(3)->frame(), CGRectMake(0, 270, 320, 25));
    EXPECT_EQ(table->headerViewForSection(0)->superview(), table);
    // A point on a header is no row.
    EXPECT_EQ(table->indexPathForRowAtPoint(CGPointMake(10, 10)), std::nullopt);

    // Scrolled past, a header leaves the table; back in view, it is asked for again.
    auto first = table->headerViewForSection(0);
    table->setContentOffset(CGPointMake(0, 200));
    // At offset 200 the visible range is 200 to 500, so headers 0 and 1 have scrolled away while
    // header 3, at 270, stays.
    EXPECT_FALSE(table->headerViewForSection(0));
    EXPECT_FALSE(first->superview());
    table->setContentOffset(CGPointMake(0, 0));
    EXPECT_TRUE(table->headerViewForSection(0));
    // Three headers on first load (0, 1 and 3), plus 0 and 1 again on scrolling back, make 5.
    EXPECT_EQ(rows->headersMade, 5);
    // A reload asks for every visible header afresh.
    table->reloadData();
    // Reloading asks for the three visible headers again: 5 + 3 = 8. The old header 0 must be gone
    // from the window.
    EXPECT_EQ(rows->headersMade, 8);
    EXPECT_EQ(TouchInjector::viewsWithLabel(window, "Header 0").size(), 1u);
}

TEST_F(UITableViewTest, ReusedCellsShowOnlyWhatTheirNewRowSets) {
    // The old form: nothing is free before any row has left the screen.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("row"), nullptr);
    // Only the seven visible rows were built.
    EXPECT_EQ(rows->made, 7);
    // Rows from 10 on get no title, so a reused cell must show empty text.
    rows->titledBelow = 10;
    const auto third = cellFor(3);
    EXPECT_EQ(third->accessoryType(), UITableViewCellAccessoryType::Checkmark);

    // Scrolls in 15-point steps so that rows leave one or two at a time, letting each new row take
    // a freed cell.
    for (double y = 0; y <= 1800; y += 15) {
        table->setContentOffset(CGPointMake(0, y));
    }
    // At most one more cell than were first visible is ever built.
    EXPECT_LE(rows->made, 8);
    EXPECT_EQ(third->superview(), table); // reused for a row down here
    for (const auto& cell : table->visibleCells()) {
        // At offset 1800 the visible rows are 40 to 47: none is titled or is row 3, so all the
        // content set earlier must be cleared.
        EXPECT_EQ(cell->textLabel()->text(), "");
        EXPECT_EQ(cell->imageView()->image(), nullptr);
        EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::None);
    }
}

TEST_F(UITableViewTest, ATapSelectsARowADragDoesNot) {
    TouchInjector::tapAt(centreOfRow(2));
    EXPECT_EQ(rows->log, (Log{"select 0.2"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath::indexPathForRowInSection(2, 0));
    EXPECT_TRUE(cellFor(2)->isSelected());

    TouchInjector::tapAt(centreOfRow(4));
    // Selecting another row by tap deselects the previous one.
    EXPECT_FALSE(cellFor(2)->isSelected());
    EXPECT_TRUE(cellFor(4)->isSelected());
    table->deselectRowAtIndexPathAnimated(NSIndexPath::indexPathForRowInSection(4, 0), false);
    EXPECT_FALSE(cellFor(4)->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

    rows->log.clear();
    // Row 5's centre is at 242 and row 1's at 66. Dragging between them scrolls 176 points, four
    // rows, without selecting.
    TouchInjector::drag(centreOfRow(5), centreOfRow(1), 0.3);
    EXPECT_TRUE(rows->log.empty());
    EXPECT_EQ(table->contentOffset().y, 176);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(UITableViewTest, ARowIsFoundAndTappedByItsTitle) {
    const auto found = TouchInjector::viewsWithLabel(window, "Row 3");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], cellFor(3));
    // Taps at the point the injector chooses for the found view; the resulting selection shows the
    // title led to the right cell.
    TouchInjector::tapAt(TouchInjector::tapPointOfView(*found[0]));
    EXPECT_EQ(rows->log, (Log{"select 0.3"}));
    // A row scrolled away has no cell to find.
    EXPECT_TRUE(TouchInjector::viewsWithLabel(window, "Row 40").empty());
}

TEST_F(UITableViewTest, SelectingInCodeCanScrollTheRowIntoView) {
    struct Case {
        UITableViewScrollPosition position;
        double offset;
    };
    // Row 50 spans 2200 to 2244 in a 300-point view.
    const Case cases[] = {
        {UITableViewScrollPosition::None, 0},
        {UITableViewScrollPosition::Top, 2200},
        {UITableViewScrollPosition::Middle, 2222 - 150},
        {UITableViewScrollPosition::Bottom, 2244 - 300},
    };
    // Each case starts from the top. Row 50 spans 2200 to 2244; Middle puts its centre, 2222, at
    // the middle of the 300-point view; None leaves the offset unchanged.
    for (const auto& c : cases) {
        table->setContentOffset(CGPointZero);
        table->selectRowAtIndexPathAnimatedScrollPosition(
            NSIndexPath::indexPathForRowInSection(50, 0), false, c.position);
        EXPECT_EQ(table->contentOffset().y, c.offset);
    }
    // Selecting in code never notifies the delegate.
    EXPECT_TRUE(rows->log.empty());
    EXPECT_TRUE(cellFor(50)->isSelected());
    table->reloadData();
    // Reloading drops the selection.
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(UITableViewTest, RowsDrawSeparatorsSelectionAndAccessories) {
    window->setBackgroundColor(UIColor::whiteColor());
    rows->counts = {5};
    table->reloadData();
    table->selectRowAtIndexPathAnimatedScrollPosition(NSIndexPath::indexPathForRowInSection(1, 0),
                                                      false, UITableViewScrollPosition::None);
    // Exact pixel values, compared as whole numbers.
    const uint32_t white = 0xffffffff, separator = 0xffc8c7cc, selection = 0xffd9d9d9;
    auto shot = ViewRenderer::snapshotWindow(*window, 2);
    // The snapshot is at scale 2, so points are doubled to pixels: y 43.5 is pixel row 87, the
    // last half point of row 0.
    const auto pixel = [&shot](double x, double y) {
        return shot->cgImage()->pixelAt(size_t(x * 2), size_t(y * 2));
    };
    // A hairline along the bottom of each row, from the 15-point margin on.
    EXPECT_EQ(pixel(20, 43.5), separator);
    // Left of the 15-point margin, the hairline is absent.
    EXPECT_EQ(pixel(10, 43.5), white);
    EXPECT_EQ(pixel(20, 43), white);
    // The selected row is grey; the others white.
    EXPECT_EQ(pixel(200, 60), selection);
    // Row 1 (44 to 88) is selected, while row 2 at y 100 is not.
    EXPECT_EQ(pixel(200, 100), white);
    // Row 3's check mark near its right edge.
    const double middle = 3 * 44 + 21.75;
    // 21.75 is half of 43.5, the row's height above its hairline. Some ink must lie 5.5 points
    // above that centre, near the right edge.
    EXPECT_NE(pixel(304.5, middle - 5.5), white);

    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    // The separator style takes effect only after the table lays out again.
    table->layoutIfNeeded();
    shot = ViewRenderer::snapshotWindow(*window, 2);
    EXPECT_EQ(pixel(20, 43.5), white);
}

// A value-1 row: the title at the left, the detail at the right before the row's own
// accessory view, which stands in for the drawn accessory; its separator follows its inset.
TEST_F(UITableViewTest, Value1RowsAccessoryViewsSeparatorInsetsAndTheFooter) {
    // The accessory view sits 15 points from the right and is centred vertically: x is 320 - 15 -
    // 56 = 249, and y is (44 - 26) / 2 = 9. The content view narrows by the same 71 points.
    window->setBackgroundColor(UIColor::whiteColor());
    auto cell = UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle::Value1, "v");
    cell->setFrame(CGRectMake(0, 0, 320, 44));
    cell->textLabel()->setText("Title");
    ASSERT_TRUE(cell->detailTextLabel());
    cell->detailTextLabel()->setText("Detail");
    auto accessory = UIView::initWithFrame(CGRectMake(0, 0, 56, 26));
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->setAccessoryView(accessory);
    cell->layoutIfNeeded();
    EXPECT_EQ(accessory->superview(), cell);
    EXPECT_EQ(accessory->frame(), CGRectMake(320 - 15 - 56, 9, 56, 26));
    EXPECT_EQ(cell->contentView()->frame().size.width, 320 - 56 - 15);
    const CGRect detail = cell->detailTextLabel()->frame();
    // The detail's right edge sits 15 points inside the content view, and the title ends before
    // the detail begins.
    EXPECT_EQ(CGRectGetMaxX(detail), cell->contentView()->frame().size.width - 15);
    EXPECT_LT(CGRectGetMaxX(cell->textLabel()->frame()), detail.origin.x);
    // Only the value-1 style has a detail label; the default style's is null.
    EXPECT_FALSE(UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle::Default, "d")
                     ->detailTextLabel());
    // Reuse keeps the accessory view and clears the detail.
    cell->prepareForReuse();
    EXPECT_EQ(cell->accessoryView(), accessory);
    // Reuse clears the detail text but keeps the accessory view.
    EXPECT_EQ(cell->detailTextLabel()->text(), "");

    // Rows of the table with separators across the whole width, and a footer below them.
    struct Inset : Rows {
        // Takes each row from Rows, then removes its separator inset so the hairline spans the
        // whole width.
        std::shared_ptr<UITableViewCell>
        tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
            auto row = Rows::tableViewCellForRowAtIndexPath(table, path);
            row->setSeparatorInset(UIEdgeInsetsZero);
            return row;
        }
    };
    auto inset = std::make_shared<Inset>();
    inset->counts = {2};
    // Only the data source is replaced; row heights and selection still go to the fixture's Rows
    // object.
    table->setDataSource(inset);
    auto footer = UIView::initWithFrame(CGRectMake(0, 0, 10, 1));
    table->setTableFooterView(footer);
    table->reloadData();
    table->layoutIfNeeded();
    // The footer is stretched to the table's width and placed after the two 44-point rows, at 88;
    // it adds its 1 point to the content height, making 89.
    EXPECT_EQ(footer->frame(), CGRectMake(0, 88, 320, 1));
    EXPECT_EQ(table->contentSize(), CGSizeMake(320, 89));
    auto shot = ViewRenderer::snapshotWindow(*window, 2);
    // At x 5 points, inside the usual 15-point margin, the hairline now shows because the inset is
    // zero.
    EXPECT_EQ(shot->cgImage()->pixelAt(2 * 5, size_t(2 * 43.5)), 0xffc8c7ccu);
}

} // namespace
