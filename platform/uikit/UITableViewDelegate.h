// What a table view asks and tells its delegate about rows, besides the scroll callbacks.
// Every method is optional: the default bodies are what an absent method means.
#pragma once

#include "platform/foundation/NSIndexPath.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIScrollViewDelegate.h"

#include <memory>

class UITableView;
class UIView;

// The scroll view delegate is a virtual base, so that one object may be the delegate of
// table and collection views alike.
class UITableViewDelegate : public virtual UIScrollViewDelegate {
public:
    // The row's height; absent, every row has the table's rowHeight.
    virtual CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                     const NSIndexPath& indexPath);
    // The view above a section's rows and the room it takes; absent, or of no height, the
    // section has no header.
    virtual std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView,
                                                                    long section) {
        return nullptr;
    }
    virtual CGFloat tableViewHeightForHeaderInSection(UITableView& tableView, long section) {
        return 0;
    }
    // A tap selected the row (also when it was selected already).
    virtual void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                  const NSIndexPath& indexPath) {}
    // The row's accessory button was tapped (cells whose accessory is a button say so).
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView& tableView,
                                                                   const NSIndexPath& indexPath) {}
};
