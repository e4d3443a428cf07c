// A screen whose view is a table filling it, with the screen as the table's data source
// and delegate. Subclasses answer the table's questions; this class has no rows.
#pragma once

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class UITableViewController : public UIViewController,
                              public UITableViewDataSource,
                              public UITableViewDelegate {
    NS_OBJECT(UITableViewController)
public:
    static std::shared_ptr<UITableViewController> init() { return make<UITableViewController>(); }
    static std::shared_ptr<UITableViewController> alloc() { return init(); }

    // The view, loaded on first use.
    std::shared_ptr<UITableView> tableView();

    void loadView() override;
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override { return 0; }
    // Never asked: there are no rows.
    std::shared_ptr<UITableViewCell>
    tableViewCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

protected:
    UITableViewController() = default;
};
