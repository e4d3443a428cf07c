/*
 * Runs the drum as a ring of viewNum_ row views in the scroll view's content, whose offset starts
 * halfway down kContentRows. layoutSubviews reads the row height, row count and veil, then
 * refreshViews lays the views out around the selected row. scrollViewDidScroll turns each whole
 * row the offset moves into one scrollWithDirection, which carries the view at one end of the ring
 * past the other and gives it its new row. didLoad_ and viewNum_ gate the scroll handlers, so
 * content moves during a rebuild, or with no views, do nothing. topContentIndex_, topViewIndex_
 * and bottomViewIndex_ change together on each recycling.
 */
#include "editor/widgets/PEPickerDrum.h"

#include "platform/graphics/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewAnimation.h"

#include <cmath>
#include <cstdlib>

namespace {
// The remainder that never goes negative: rows and ring slots count from 0 however far
// below zero an index runs.
long wrap(long value, long count) {
    const long remainder = value % count;
    // Example: -1 % 5 is -1, so wrap(-1, 5) gives 4, and wrap(7, 5) gives 2. Callers keep count
    // above zero.
    return remainder < 0 ? remainder + count : remainder;
}
} // namespace

PEPickerDrum::PEPickerDrum() = default;

std::shared_ptr<PEPickerDrum> PEPickerDrum::initWithFrame(const CGRect& frame) {
    auto drum = make<PEPickerDrum>();
    drum->setFrame(frame);
    drum->commonInit();
    return drum;
}

void PEPickerDrum::commonInit() {
    didLoad_ = false;
    centerContentIndex_ = 0;
    foregroundColor_ = UIColor::colorWithWhiteAlpha(1, 0.5);
    const unsigned flexible = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    imageView_ = UIImageView::initWithFrame(bounds());
    imageView_->setAutoresizingMask(flexible);
    addSubview(imageView_);
    scrollView_ = UIScrollView::initWithFrame(bounds());
    scrollView_->setAutoresizingMask(flexible);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setPagingEnabled(false);
    scrollView_->setDelegate(self<PEPickerDrum>());
    // Under the veil, which takes no touches.
    insertSubviewAtIndex(scrollView_, 0);
}

void PEPickerDrum::setDataSource(const std::shared_ptr<PEPickerDrumDataSource>& dataSource) {
    // Unloading builds nothing: scrolls are ignored until layoutSubviews or reload rebuilds the
    // rows. An expired weak pointer locks to null, so setting null over a vanished source changes
    // nothing.
    if (dataSource != dataSource_.lock()) {
        didLoad_ = false;
    }
    dataSource_ = dataSource;
}

void PEPickerDrum::setDelegate(const std::shared_ptr<PEPickerDrumDelegate>& delegate) {
    if (delegate != delegate_.lock()) {
        didLoad_ = false;
    }
    delegate_ = delegate;
}

void PEPickerDrum::reload() {
    didLoad_ = false;
    layoutSubviews();
}

void PEPickerDrum::selectRowAnimated(long row, bool) {
    // The raw row is stored and refreshViews wraps it. With 5 rows, row 7 becomes 2 and the
    // delegate hears of row 2. Row 3 is already in range, so no change is found and the delegate
    // hears nothing.
    centerContentIndex_ = row;
    if (!didLoad_) {
        layoutSubviews();
    } else {
        didLoad_ = false;
        refreshViews();
    }
}

double PEPickerDrum::rowHeight() {
    if (const auto delegate = delegate_.lock()) {
        if (const auto height = delegate->rowHeightInPickerDrum(*this)) {
            return *height;
        }
    }
    // A third of the height, rounded up: 100 points gives 34, so three rows just cover the drum.
    return std::ceil(bounds().size.height / 3);
}

std::shared_ptr<UIImage> PEPickerDrum::foregroundImage() const {
    const CGSize size = frame().size;
    if (!foregroundColor_ || size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    UIGraphicsBeginImageContextWithOptions(size, false, UIScreen::mainScreen()->scale());
    const CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(context, foregroundColor_->cgColor());
    CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
    // The band is viewHeight_ high and centred, so viewHeight_ must be set first. Example: 120
    // high with rows of 40 clears y 40 to 80.
    CGContextClearRect(context,
                       CGRectMake(0, (size.height - viewHeight_) * 0.5, size.width, viewHeight_));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Building the rows

void PEPickerDrum::layoutSubviews() {
    // A rebuild: the scroll view's moves on the way are not scrolls of the rows.
    didLoad_ = false;
    scrollView_->setFrame(bounds());
    viewNum_ = 0;
    viewWidth_ = bounds().size.width;
    viewHeight_ = rowHeight();
    const auto dataSource = dataSource_.lock();
    // Set before refreshViews, which wraps the selection by it. No data source counts as no rows.
    rowNum_ = dataSource ? dataSource->numberOfRowsInPickerDrum(*this) : 0;
    imageView_->setImage(foregroundImage());
    refreshViews();
}

void PEPickerDrum::refreshViews() {
    for (const auto& view : scrollView_->subviews()) {
        view->removeFromSuperview();
    }
    // Wraps the selection into the current row count, so a row count that shrank moves it. With no
    // rows it becomes 0.
    setCenterContentIndex(centerContentIndex_);
    // No rows can be stacked without a height.
    if (!(viewHeight_ > 0) || !std::isfinite(viewHeight_)) {
        viewNum_ = 0;
        // Loaded, but with no views, so the scroll handlers find viewNum_ zero and stop.
        didLoad_ = true;
        return;
    }
    const double height = bounds().size.height;
    // Covers the drum plus one view beyond each end, and is always odd so one view sits at the
    // centre. 120 high with rows of 40 gives (120-40)/80 = 1, so 2*1+3 = 5 views; rows as high as
    // the drum give 3.
    viewNum_ = 2 * long(std::ceil((height - viewHeight_) / (2 * viewHeight_))) + 3;
    scrollView_->setContentSize(CGSizeMake(0, viewHeight_ * kContentRows));
    scrollView_->setContentOffset(CGPointMake(0, viewHeight_ * kContentRows * 0.5));

    const long half = viewNum_ / 2;
    // Example: offset 200000, visible height 120, rows of 40, five views: y = 200000 + 40 - 80 =
    // 199960. That puts view 2 at 200040, in the middle, under the veil's clear band.
    double y = scrollView_->contentOffset().y +
               (scrollView_->bounds().size.height - viewHeight_) * 0.5 - double(half) * viewHeight_;
    for (long i = 0; i < viewNum_; ++i) {
        // Indices may run below zero or past the last row and are wrapped later: 5 rows centred on
        // 0 show rows 3, 4, 0, 1, 2.
        const long index = centerContentIndex_ - half + i;
        auto view = viewForIndexReusingView(index, nullptr);
        if (!view) {
            auto label = UILabel::initWithFrame(CGRectZero);
            label->setTextAlignment(NSTextAlignment::Center);
            label->setText(titleForIndex(index));
            view = label;
        }
        view->setFrame(CGRectMake(0, y, viewWidth_, viewHeight_));
        scrollView_->addSubview(view);
        y += viewHeight_;
    }
    // At rest the offset is viewHeight_ times topContentIndex_. Slot 0 holds the top view and the
    // last slot the bottom one, in subview order.
    topContentIndex_ = kContentRows / 2;
    topViewIndex_ = 0;
    bottomViewIndex_ = viewNum_ - 1;
    didLoad_ = true;
}

void PEPickerDrum::setCenterContentIndex(long index) {
    const long wrapped = rowNum_ >= 1 ? wrap(index, rowNum_) : 0;
    if (wrapped == centerContentIndex_) {
        return;
    }
    centerContentIndex_ = wrapped;
    if (const auto delegate = delegate_.lock()) {
        delegate->pickerDrumDidSelectRow(*this, wrapped);
    }
}

long PEPickerDrum::rowNumberFromIndex(long index) const {
    return rowNum_ == 0 ? index : wrap(index, rowNum_);
}

long PEPickerDrum::calcViewIndex(long viewIndex, long step) const {
    // With 5 views, slot 4 forwards becomes 0 and slot 0 backwards becomes 4. viewNum_ is nonzero
    // here because the scroll handlers check it.
    return wrap(viewIndex + step, viewNum_);
}

std::shared_ptr<UIView> PEPickerDrum::viewForIndexReusingView(long index,
                                                              std::shared_ptr<UIView> view) {
    const long row = rowNumberFromIndex(index);
    const auto delegate = delegate_.lock();
    if (row < 0 || row >= rowNum_ || !delegate) {
        return nullptr;
    }
    return delegate->pickerDrumViewForRowReusingView(*this, row, std::move(view));
}

std::string PEPickerDrum::titleForIndex(long index) {
    const long row = rowNumberFromIndex(index);
    const auto delegate = delegate_.lock();
    if (row < 0 || row >= rowNum_ || !delegate) {
        return "";
    }
    return delegate->pickerDrumTitleForRow(*this, row);
}

// Scrolling

void PEPickerDrum::scrollViewDidScroll(UIScrollView& scrollView) {
    if (!didLoad_ || viewNum_ == 0) {
        return;
    }
    const double rows = scrollView.contentOffset().y / viewHeight_ - double(topContentIndex_);
    // |rows| rounded half up.
    const long steps = long(std::max(std::fabs(rows - 0.5), std::fabs(rows + 0.5)));
    // Example: rows 1.4 gives max(0.9, 1.9) = 1.9, so one step. Rows -0.6 gives 1.1, so one step
    // backwards. Rows 0.3 gives 0.8, so none. A fast scroll takes several steps in one call.
    for (long step = 0; step < steps; ++step) {
        scrollWithDirection(rows < 0 ? Direction::Backwards : Direction::Forwards);
    }
}

void PEPickerDrum::scrollWithDirection(Direction direction) {
    const bool forwards = direction == Direction::Forwards;
    // Forwards sends the top view below the bottom; backwards sends the bottom view above the top.
    const long slot = forwards ? topViewIndex_ : bottomViewIndex_;
    const long step = forwards ? 1 : -1;
    const auto views = scrollView_->subviews();
    if (slot >= long(views.size())) {
        return;
    }
    topContentIndex_ += step;
    setCenterContentIndex(centerContentIndex_ + step);

    // Taken from the moved selection. With 5 views and the centre now 4, forwards gives 4 - 2 + 4
    // = 6, the new bottom row; backwards gives 4 - 2 = 2, the new top row.
    const long index = centerContentIndex_ - viewNum_ / 2 + (forwards ? viewNum_ - 1 : 0);
    auto recycled = views[size_t(slot)];
    auto view = viewForIndexReusingView(index, recycled);
    // With no view from the delegate the recycled one stays: a label gets the new title, and any
    // other view is kept unchanged.
    if (!view) {
        if (const auto label = std::dynamic_pointer_cast<UILabel>(recycled)) {
            label->setText(titleForIndex(index));
        }
        view = recycled;
    } else if (view != recycled) {
        // The new view takes the recycled one's place in the ring.
        view->setFrame(recycled->frame());
        recycled->removeFromSuperview();
        scrollView_->insertSubviewAtIndex(view, slot);
    }
    CGRect frame = view->frame();
    // Past the whole ring: five views 40 high travel 200 points.
    frame.origin.y += double(step) * viewHeight_ * double(viewNum_);
    view->setFrame(frame);
    topViewIndex_ = calcViewIndex(topViewIndex_, step);
    bottomViewIndex_ = calcViewIndex(bottomViewIndex_, step);
}

void PEPickerDrum::scrollViewDidEndDraggingWillDecelerate(UIScrollView&, bool) {
    adjustContentOffset();
}

// A fling goes on from where the finger let go and comes to rest between rows: it settles
// again there.
void PEPickerDrum::scrollViewDidEndDecelerating(UIScrollView&) {
    adjustContentOffset();
}

void PEPickerDrum::adjustContentOffset() {
    if (!didLoad_ || viewNum_ == 0) {
        return;
    }
    const auto scrollView = scrollView_;
    // The row nearest the offset, as scrollViewDidScroll rounded to it.
    const CGPoint settled = CGPointMake(0, viewHeight_ * double(topContentIndex_));
    UIViewAnimation::animateWithDurationDelayOptionsAnimationsCompletion(
        kSnapDuration, 0, UIViewAnimationOptionBeginFromCurrentState,
        [scrollView, settled] { scrollView->setContentOffset(settled); }, nullptr);
}
