/*
 * Builds a table on the scroll view. loadRows caches each section's row edges (running y
 * positions) from the data source and delegate until an invalidation resets them. tileCells runs
 * on layout and on each bounds change: it finds the rows overlapping the visible bounds, places
 * the footer, sets the content size and hands the row frames to a reusable cell set, which gets
 * cells through the data source. tileHeaders then shows the visible section headers. One selected
 * row is kept in selected_ and mirrored onto shown cells, and taps reported by the cell set select
 * a row and tell the delegate.
 */
#include "platform/uikit/UITableView.h"

#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIColor.h"

#include <algorithm>
#include <map>

std::shared_ptr<UITableView> UITableView::initWithFrameStyle(const CGRect& frame,
                                                             UITableViewStyle style) {
    auto view = makeWithFrame<UITableView>(frame);
    view->style_ = style;
    view->setBackgroundColor(UIColor::whiteColor());
    // Lets a vertical drag begin even when all rows fit in the view.
    view->setAlwaysBounceVertical(true);
    return view;
}

void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Dropping the cached edges makes the next loadRows ask the data source again; the layout pass
    // then retiles.
    rowEdges_.reset();
    setNeedsLayout();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
    // The same object also becomes the scroll view's delegate, through its scroll-view base, so it
    // hears scroll callbacks too. A delegate that is already gone leaves both empty.
    UIScrollView::setDelegate(std::weak_ptr<UIScrollViewDelegate>(delegate.lock()));
    delegate_ = std::move(delegate);
    rowEdges_.reset();
    setNeedsLayout();
}

void UITableView::setRowHeight(CGFloat height) {
    rowHeight_ = height;
    rowEdges_.reset();
    setNeedsLayout();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Only the cells now shown are updated; cells tiled later take the style when they are made.
    for (const auto& [indexPath, cell] : cells_.shown()) {
        cell->setShowsSeparator(style == UITableViewCellSeparatorStyle::SingleLine);
    }
}

// Rows

void UITableView::reloadData() {
    selected_.reset();
    // Retires every shown cell. Headers are dropped because the sections may change, then
    // everything is reloaded and retiled.
    cells_.retireAllBut({});
    for (const auto& [section, header] : headers_) {
        header->removeFromSuperview();
    }
    headers_.clear();
    rowEdges_.reset();
    tileCells();
}

void UITableView::loadRows() {
    if (rowEdges_) {
        return;
    }
    // The cache is filled before the data source check, so with no data source an empty table is
    // cached until the next invalidation.
    rowEdges_.emplace();
    headerHeights_.clear();
    const auto dataSource = dataSource_.lock();
    if (!dataSource) {
        return;
    }
    const auto delegate = delegate_.lock();
    // Negative counts and heights from the data source or delegate are treated as zero.
    const long sections = std::max(0L, dataSource->numberOfSectionsInTableView(*this));
    CGFloat position = 0;
    for (long section = 0; section < sections; ++section) {
        const long rows = std::max(0L, dataSource->tableViewNumberOfRowsInSection(*this, section));
        const CGFloat header =
            delegate
                ? std::max<CGFloat>(0, delegate->tableViewHeightForHeaderInSection(*this, section))
                : 0;
        headerHeights_.push_back(header);
        position += header;
        // A section with n rows has n + 1 edges: the first row's top, then each row's bottom. For
        // example, a 20-point header and two 44-point rows at 0 give {20, 64, 108}, and the next
        // section's header starts at 108.
        std::vector<CGFloat> edges{position};
        for (long row = 0; row < rows; ++row) {
            // With a delegate every height comes from it, and rowHeight_ is not used.
            const CGFloat height =
                delegate ? delegate->tableViewHeightForRowAtIndexPath(
                               *this, NSIndexPath::indexPathForRowInSection(row, section))
                         : rowHeight_;
            position += std::max<CGFloat>(0, height);
            edges.push_back(position);
        }
        rowEdges_->push_back(std::move(edges));
    }
}

long UITableView::numberOfSections() {
    loadRows();
    return long(rowEdges_->size());
}

long UITableView::numberOfRowsInSection(long section) {
    loadRows();
    if (section < 0 || size_t(section) >= rowEdges_->size()) {
        return 0;
    }
    return long((*rowEdges_)[size_t(section)].size()) - 1;
}

bool UITableView::hasRow(const NSIndexPath& indexPath) {
    return indexPath.row() >= 0 && indexPath.row() < numberOfRowsInSection(indexPath.section());
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath) {
    if (!hasRow(indexPath)) {
        return CGRectZero;
    }
    // hasRow has already loaded the rows. The row spans the full bounds width.
    const auto& edges = (*rowEdges_)[size_t(indexPath.section())];
    const CGFloat top = edges[size_t(indexPath.row())];
    return CGRectMake(0, top, bounds().size.width, edges[size_t(indexPath.row()) + 1] - top);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(const CGPoint& point) {
    loadRows();
    for (size_t section = 0; section < rowEdges_->size(); ++section) {
        const auto& edges = (*rowEdges_)[section];
        // Points in a header, or at or below a section's last edge, belong to no row of that
        // section.
        if (point.y < edges.front() || point.y >= edges.back()) {
            continue;
        }
        // The last row starting at or above the point; it reaches below it.
        const auto after = std::upper_bound(edges.begin(), edges.end(), point.y);
        // With edges {20, 64, 108} and y = 64, upper_bound lands on 108, giving row 1. A point on
        // a shared edge therefore goes to the lower row, and zero-height rows are never hit.
        return NSIndexPath::indexPathForRowInSection(long(after - edges.begin()) - 1,
                                                     long(section));
    }
    return std::nullopt;
}

std::shared_ptr<UITableViewCell>
UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    return cells_.dequeue(identifier);
}

void UITableView::setBounds(const CGRect& bounds) {
    UIScrollView::setBounds(bounds);
    // Every scroll changes the bounds origin, so each scroll retiles.
    tileCells();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view) {
    if (tableFooterView_ == view) {
        return;
    }
    if (tableFooterView_) {
        tableFooterView_->removeFromSuperview();
    }
    tableFooterView_ = std::move(view);
    if (tableFooterView_) {
        addSubview(tableFooterView_);
    }
    setNeedsLayout();
}

void UITableView::layoutSubviews() {
    tileCells();
}

void UITableView::tileCells() {
    // A data source reloading from inside its cell method must not start another pass.
    if (tiling_) {
        return;
    }
    tiling_ = true;
    // Holds the table alive while data source and delegate callbacks run, in case one of them
    // drops the last reference.
    const auto keepAlive = self<UITableView>();
    loadRows();
    const CGRect visible = bounds();
    const CGFloat bottom = CGRectGetMaxY(visible);
    std::map<NSIndexPath, CGRect> frames;
    for (size_t section = 0; section < rowEdges_->size(); ++section) {
        const auto& edges = (*rowEdges_)[section];
        // upper_bound finds the first edge below the visible top; stepping back one gives the row
        // containing it. With edges {20, 64, 108} and visible y 30 to 80, tiling starts at row 0,
        // and row 1 is included because its top, 64, is above 80.
        auto top = std::upper_bound(edges.begin(), edges.end(), CGRectGetMinY(visible));
        if (top != edges.begin()) {
            --top;
        }
        for (auto row = top; row + 1 < edges.end() && *row < bottom; ++row) {
            // Rows ending at or above the visible top are skipped, and so are zero-height rows.
            if (row[1] > CGRectGetMinY(visible) && row[1] > row[0]) {
                frames[NSIndexPath::indexPathForRowInSection(long(row - edges.begin()),
                                                             long(section))] =
                    CGRectMake(0, row[0], visible.size.width, row[1] - row[0]);
            }
        }
    }
    // The footer sits below the last row at its own height, stretched to the view's width. The
    // content size counts the rows plus the footer.
    const CGFloat rowsEnd = rowEdges_->empty() ? 0 : rowEdges_->back().back();
    CGFloat footerHeight = 0;
    if (tableFooterView_) {
        footerHeight = tableFooterView_->frame().size.height;
        tableFooterView_->setFrame(CGRectMake(0, rowsEnd, visible.size.width, footerHeight));
    }
    setContentSize(CGSizeMake(visible.size.width, rowsEnd + footerHeight));
    const auto dataSource = dataSource_.lock();
    // The closure is how the cell set gets a cell for an index path; it asks the data source and
    // logs when none comes back.
    cells_.tile(
        *this, frames, [&](const NSIndexPath& indexPath) -> std::shared_ptr<UITableViewCell> {
            if (!dataSource) {
                return nullptr;
            }
            auto cell = dataSource->tableViewCellForRowAtIndexPath(*this, indexPath);
            if (!cell) {
                NSLog("UITableView: the data source gave no cell for row %@",
                      indexPath.description());
                return nullptr;
            }
            // A new or reused cell takes the current separator style and selection, because
            // changes made while its row was off screen reached no cell.
            cell->setShowsSeparator(separatorStyle_ == UITableViewCellSeparatorStyle::SingleLine);
            cell->setSelected(selected_ == indexPath);
            return cell;
        });
    tileHeaders();
    tiling_ = false;
}

void UITableView::tileHeaders() {
    const CGRect visible = bounds();
    const auto delegate = delegate_.lock();
    for (size_t index = 0; index < rowEdges_->size(); ++index) {
        const long section = long(index);
        const CGFloat height = headerHeights_[index];
        const CGRect frame =
            CGRectMake(0, (*rowEdges_)[index].front() - height, visible.size.width, height);
        const bool shows = delegate && height > 0 &&
                           CGRectGetMaxY(frame) > CGRectGetMinY(visible) &&
                           CGRectGetMinY(frame) < CGRectGetMaxY(visible);
        auto found = headers_.find(section);
        if (!shows) {
            if (found != headers_.end()) {
                found->second->removeFromSuperview();
                headers_.erase(found);
            }
            continue;
        }
        if (found == headers_.end()) {
            // A header is asked for when its section comes into view, and it is dropped once off
            // screen, so it is asked for again later. A null header is retried on the next pass.
            auto header = delegate->tableViewViewForHeaderInSection(*this, section);
            if (!header) {
                continue;
            }
            found = headers_.emplace(section, header).first;
            addSubview(header);
        }
        found->second->setFrame(frame);
    }
}

std::shared_ptr<UIView> UITableView::headerViewForSection(long section) const {
    const auto found = headers_.find(section);
    return found == headers_.end() ? nullptr : found->second;
}

std::shared_ptr<UITableViewCell>
UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) const {
    return cells_.cellAt(indexPath);
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const {
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    for (const auto& [indexPath, cell] : cells_.shown()) {
        cells.push_back(cell);
    }
    return cells;
}

// Selection

void UITableView::selectOnly(const NSIndexPath& indexPath) {
    // At most one row is selected, so the previous row's shown cell is cleared.
    if (selected_ && *selected_ != indexPath) {
        if (const auto cell = cells_.cellAt(*selected_)) {
            cell->setSelected(false);
        }
    }
    // The selection is kept even when the row has no cell, and tiling applies it later.
    selected_ = indexPath;
    if (const auto cell = cells_.cellAt(indexPath)) {
        cell->setSelected(true);
    }
}

void UITableView::selectRowAtIndexPathAnimatedScrollPosition(
    const NSIndexPath& indexPath, bool animated, UITableViewScrollPosition scrollPosition) {
    // Index paths outside the loaded rows are ignored.
    if (!hasRow(indexPath)) {
        return;
    }
    selectOnly(indexPath);
    const auto placement = [scrollPosition] {
        switch (scrollPosition) {
        case UITableViewScrollPosition::Top:
            return Placement::Start;
        case UITableViewScrollPosition::Middle:
            return Placement::Centre;
        case UITableViewScrollPosition::Bottom:
            return Placement::End;
        case UITableViewScrollPosition::None:
            break;
        }
        return Placement::Unchanged;
    }();
    if (placement != Placement::Unchanged) {
        // Only the vertical position is changed; the horizontal offset is left as it is.
        setContentOffsetAnimated(contentOffsetPlacingRect(rectForRowAtIndexPath(indexPath),
                                                          Placement::Unchanged, placement),
                                 animated);
    }
}

void UITableView::deselectRowAtIndexPathAnimated(const NSIndexPath& indexPath, bool) {
    // Only the current selection can be deselected.
    if (selected_ != indexPath) {
        return;
    }
    selected_.reset();
    if (const auto cell = cells_.cellAt(indexPath)) {
        cell->setSelected(false);
    }
}

// Taps

ReusableCellSet<UITableViewCell>::Locate UITableView::rowUnderTouch() {
    // Maps a touch to the row under it, using the table's own coordinates (content coordinates).
    return
        [this](const UITouch& touch) { return indexPathForRowAtPoint(touch.locationInView(this)); };
}

void UITableView::touchesBeganWithEvent(const UITouchSet& touches, const UIEvent*) {
    cells_.touchesBegan(touches, rowUnderTouch());
}

void UITableView::touchesEndedWithEvent(const UITouchSet& touches, const UIEvent*) {
    // When the cell set reports a completed tap on a row, that row is selected and the delegate is
    // told.
    if (const auto tapped = cells_.touchesEnded(touches, rowUnderTouch())) {
        selectFromTap(*tapped);
    }
}

void UITableView::touchesCancelledWithEvent(const UITouchSet& touches, const UIEvent*) {
    cells_.touchesCancelled(touches);
}

void UITableView::selectFromTap(const NSIndexPath& indexPath) {
    // Keeps the table alive in case the delegate releases it while handling the selection.
    const auto keepAlive = self<UITableView>();
    selectOnly(indexPath);
    if (const auto delegate = delegate_.lock()) {
        delegate->tableViewDidSelectRowAtIndexPath(*this, indexPath);
    }
}
