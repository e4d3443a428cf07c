/*
 * Supplies the table of a table view controller. loadView makes a plain table the size of the main
 * screen, sets it to resize with its superview, and makes this controller its data source and
 * delegate. tableView returns that view cast back to a table.
 */
#include "platform/uikit/UITableViewController.h"

#include "platform/uikit/UIScreen.h"

std::shared_ptr<UITableView> UITableViewController::tableView() {
    return std::static_pointer_cast<UITableView>(view());
}

void UITableViewController::loadView() {
    auto table =
        UITableView::initWithFrameStyle(UIScreen::mainScreen()->bounds(), UITableViewStyle::Plain);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The dynamic casts reach this object's protocol bases. The table holds them only weakly, so
    // it does not keep the controller alive.
    table->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(shared_from_this()));
    setView(table);
}

std::shared_ptr<UITableViewCell>
UITableViewController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return UITableViewCell::alloc();
}
