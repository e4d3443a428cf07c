/*
 * Builds the settings table from three row lists, one per section kind. sections_ keeps only the
 * kinds that got rows, in the order Product, Purchase, General, and every table callback maps a
 * section index through sections_ to its list. A row is identified by its title: titleForIndexPath
 * resolves it, and selection compares it with the same localised title functions. The native ad's
 * row instead carries the fixed kNativeRowTitle. viewDidLoad builds the bar items, then the table,
 * then applies the insets and reloads. The ad hooks may arrive before the table exists, so both
 * tolerate a null tableView_.
 */
#include "app/SettingsViewController.h"

#include "app/RZCommonConfig.h"
#include "app/RZInterstitialButton.h"
#include "app/SendEmailManager.h"
#include "app/categories/UIColor+Hex.h"
#include "app/categories/UIViewController+NavigationTitle.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/storekit/SKStoreProductViewController.h"
#include "platform/text/UIFont.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/WeakAction.h"
#include "services/moreapps/MAAppsViewController.h"
#include "services/settings/SettingsLocalizeUtil.h"

namespace {
// The native ad's row keeps cells of its own: a cell that held the ad never comes back as
// a text row with the ad still in it, nor a text cell as the ad's row with its old title.
constexpr const char* kSettingsCellIdentifier = "CellIdentifier";
constexpr const char* kNativeCellIdentifier = "NativeCellIdentifier";
// Matches the 30 that tableViewHeightForHeaderInSection returns, so the header view fills its
// slot.
constexpr CGFloat kHeaderHeight = 30;

// Each title is built by one function used both to fill the rows and to match a selection. This
// keeps a changed key or default consistent between the two.
std::string settingsText(const std::string& key, const std::string& defaultText) {
    return SettingsLocalizeUtil::localizedStringForKeyWithDefault(key, defaultText);
}
std::string upgradeTitle() {
    return settingsText("Upgrade to Pro Version", "Upgrade to Pro Version");
}
std::string rateTitle() {
    return settingsText("setting.comment", "Rate Us");
}
std::string suggestionsTitle() {
    return settingsText("Suggections", "Suggections");
}
std::string moreAppsTitle() {
    return settingsText("More Apps", "More Apps");
}

// Gives an empty string when the key is absent or its value is not a string, so the mail subject
// still formats.
std::string infoString(const char* key) {
    auto value = NSBundle::mainBundle()->objectForInfoDictionaryKey(key);
    return value.string() ? *value.string() : std::string();
}
} // namespace

void SettingsViewController::viewDidLoad() {
    // The base class runs first so its setup, including any ad loading, happens before this
    // screen's bar and table.
    BaseViewController::viewDidLoad();
    NavigationTitle::useWhiteTitle(*this);
    setTitle(NSBundle::mainBundle()->localizedStringForKeyValueTable("user.Settings", "", ""));
    auto navigation = navigationController();
    if (navigation) {
        navigation->navigationBar()->setBarTintColor(Hex::colorWithHexString("#35c5d2"));
    }
    addBarButtonItem();
    // A system button in the bar takes the bar's tint, as the back item does.
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(
        RZInterstitialButton::buttonWithTypeViewControllerTextColor(
            1, self<SettingsViewController>(),
            navigation ? navigation->navigationBar()->tintColor() : nullptr)));
    // Uses the view's bounds at load time. The autoresizing mask keeps the table filling the view
    // as it resizes.
    tableView_ = UITableView::initWithFrameStyle(view()->bounds(), UITableViewStyle::Plain);
    tableView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleHeight);
    // The table holds its delegate and data source weakly, so it does not keep the screen alive.
    const auto screen = self<SettingsViewController>();
    tableView_->setDelegate(std::weak_ptr<UITableViewDelegate>(screen));
    tableView_->setDataSource(std::weak_ptr<UITableViewDataSource>(screen));
    view()->addSubview(tableView_);
    // Applies the bar's inset now that the table exists. A call from the base class before this
    // point returned early and changed nothing.
    setAdEdgeInsets(UIEdgeInsetsZero);
    // A negative offset equal to the top inset puts the first header right under the bar instead
    // of behind it.
    tableView_->setContentOffset(CGPointMake(0, -tableView_->contentInset().top));
    reloadTableViewData();
    tableView_->setBackgroundColor(tableViewBackgroundColor());
}

void SettingsViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false);
    }
}

void SettingsViewController::showNativeAdView(const std::shared_ptr<UIView>& view) {
    // Once nativeAdView() gives a view, rebuilding lets setPurchaseSectionItems add the native
    // row.
    BaseViewController::showNativeAdView(view);
    reloadTableViewData();
}

// Called by the base class with the banner's insets, possibly before viewDidLoad.
void SettingsViewController::setAdEdgeInsets(const UIEdgeInsets& insets) {
    if (!tableView_) {
        return;
    }
    // The table fills the view, which lies under the translucent bar: its rows start below
    // the bar, as the platform's automatic inset would place them.
    UIEdgeInsets inset = insets;
    auto navigation = navigationController();
    // For example, a bottom inset of 50 stays at 50, and the top becomes the status-bar height
    // plus the bar height when the bar is translucent.
    if (navigation && navigation->navigationBar()->isTranslucent()) {
        inset.top += UINavigationBar::kStatusBarHeight + UINavigationBar::kHeight;
    }
    tableView_->setContentInset(inset);
}

// Appearance

std::shared_ptr<UIColor> SettingsViewController::tableViewBackgroundColor() {
    return UIColor::whiteColor();
}

std::shared_ptr<UIColor> SettingsViewController::tableViewCellBackgroundColor() {
    return UIColor::whiteColor();
}

std::shared_ptr<UIColor> SettingsViewController::tableViewCellTextColor() {
    return UIColor::blackColor();
}

std::shared_ptr<UIColor> SettingsViewController::tableViewHeadViewBackgroundColor() {
    return Hex::colorWithHexString("#35c5d2");
}

std::shared_ptr<UIColor> SettingsViewController::tableViewHeadViewTextColor() {
    return UIColor::whiteColor();
}

// Sections and rows

std::vector<std::string>* SettingsViewController::rowsOfKind(long kind) {
    // Maps a section kind to its list; any other value gives nullptr, which callers check.
    switch (kind) {
    case Product:
        return &productSectionDataArray_;
    case Purchase:
        return &purchaseSectionDataArray_;
    case General:
        return &generalSectionDataArray_;
    default:
        return nullptr;
    }
}

// The const overload reuses the mutable one, so both always name the same lists.
const std::vector<std::string>* SettingsViewController::rowsOfKind(long kind) const {
    return const_cast<SettingsViewController*>(this)->rowsOfKind(kind);
}

void SettingsViewController::setPurchaseSectionItems() {
    // The upgrade row always comes first. The native row follows it only while an ad view exists.
    purchaseSectionDataArray_.push_back(upgradeTitle());
    if (shouldShowNativeAdView()) {
        purchaseSectionDataArray_.push_back(kNativeRowTitle);
    }
}

void SettingsViewController::setGeneralSectionItems() {
    // Rate and suggestions are always present. More Apps is added only when shouldRecommendMoreApp
    // allows.
    generalSectionDataArray_.push_back(rateTitle());
    generalSectionDataArray_.push_back(suggestionsTitle());
    if (shouldRecommendMoreApp()) {
        generalSectionDataArray_.push_back(moreAppsTitle());
    }
}

// Example: with no ad and More Apps off, sections_ is {Purchase, General}. Section 0 then has one
// row (upgrade), and section 1 has two.
void SettingsViewController::reloadTableViewData() {
    sections_.clear();
    for (long kind : {Product, Purchase, General}) {
        auto rows = rowsOfKind(kind);
        // The set...Items methods append, so each list is cleared first. Without the clear, every
        // reload would duplicate the rows.
        rows->clear();
        switch (kind) {
        case Product:
            setProductSectionItems();
            break;
        case Purchase:
            setPurchaseSectionItems();
            break;
        default:
            setGeneralSectionItems();
            break;
        }
        // A kind with no rows gets no section. Product adds none, so it is currently always left
        // out.
        if (!rows->empty()) {
            sections_.push_back(kind);
        }
    }
    // The table may not exist yet when the ad arrives before viewDidLoad. The lists are still
    // rebuilt so the first load shows them.
    if (tableView_) {
        tableView_->reloadData();
    }
}

bool SettingsViewController::shouldRecommendMoreApp() const {
    auto config = RZCommonConfig::shareInstance();
    // Both must hold: the configuration wants the list shown, and this version is live in the
    // store.
    return config->shouldShowMoreAppsInSettings() && config->isCurrentVersionOnline();
}

std::string SettingsViewController::titleForIndexPath(const NSIndexPath& indexPath) const {
    // Out-of-range sections or rows give an empty title. A cell then shows blank text, and a
    // selection matches no action.
    if (indexPath.section() < 0 || size_t(indexPath.section()) >= sections_.size()) {
        return "";
    }
    const auto rows = rowsOfKind(sections_[size_t(indexPath.section())]);
    if (!rows || indexPath.row() < 0 || size_t(indexPath.row()) >= rows->size()) {
        return "";
    }
    return (*rows)[size_t(indexPath.row())];
}

// Table

long SettingsViewController::numberOfSectionsInTableView(UITableView&) {
    return long(sections_.size());
}

long SettingsViewController::tableViewNumberOfRowsInSection(UITableView&, long section) {
    if (section < 0 || size_t(section) >= sections_.size()) {
        return 0;
    }
    const auto rows = rowsOfKind(sections_[size_t(section)]);
    return rows ? long(rows->size()) : 0;
}

std::shared_ptr<UITableViewCell>
SettingsViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                       const NSIndexPath& indexPath) {
    const std::string title = titleForIndexPath(indexPath);
    // The native row is recognised only by its title, so no localised title may equal "native".
    const bool native = title == kNativeRowTitle;
    const char* identifier = native ? kNativeCellIdentifier : kSettingsCellIdentifier;
    // A dequeued cell keeps its old contents, so every field this method sets must be set on each
    // pass.
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell =
            UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle::Value1, identifier);
    }
    if (native) {
        // The ad view becomes a subview of the cell. Its flexible side margins keep its horizontal
        // place as the cell's width changes.
        if (auto ad = nativeAdView()) {
            ad->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                    UIViewAutoresizingFlexibleRightMargin);
            cell->addSubview(ad);
        }
    } else {
        // Text, accessory and colours are set each time because the cell may be reused from
        // another text row.
        cell->textLabel()->setText(title);
        cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        cell->textLabel()->setTextColor(tableViewCellTextColor());
        cell->setBackgroundColor(tableViewCellBackgroundColor());
    }
    return cell;
}

std::shared_ptr<UIView> SettingsViewController::tableViewViewForHeaderInSection(UITableView&,
                                                                                long section) {
    // The header's width follows the screen's view, not the table.
    const CGFloat width = view()->frame().size.width;
    auto header = UIView::initWithFrame(CGRectMake(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(tableViewHeadViewBackgroundColor());
    auto label = UILabel::initWithFrame(CGRectMake(12, 0, width, kHeaderHeight));
    label->setTextColor(tableViewHeadViewTextColor());
    label->setBackgroundColor(UIColor::clearColor());
    // An unknown section index still gets a coloured header, just with no label text.
    if (section >= 0 && size_t(section) < sections_.size()) {
        switch (sections_[size_t(section)]) {
        case Product:
            label->setText(settingsText("user.Settings", "Settings"));
            break;
        case Purchase:
            label->setText(settingsText("Buy", "Purchase"));
            break;
        case General:
            label->setText(settingsText("General", "General"));
            break;
        default:
            break;
        }
    }
    header->addSubview(label);
    return header;
}

CGFloat SettingsViewController::tableViewHeightForRowAtIndexPath(UITableView&,
                                                                 const NSIndexPath& indexPath) {
    // The native row gets 80 points of height for the ad; every other row gets 45.
    return titleForIndexPath(indexPath) == kNativeRowTitle ? 80 : 45;
}

void SettingsViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                              const NSIndexPath& indexPath) {
    // Deselects first, so the highlight clears even when the title matches no action.
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    const std::string title = titleForIndexPath(indexPath);
    // Compares against freshly localised titles. The native row and empty titles match none of
    // them and do nothing.
    if (title == upgradeTitle()) {
        RZCommonConfig::shareInstance()->gotoBuyProVersion();
    } else if (title == rateTitle()) {
        RZCommonConfig::shareInstance()->openRatingsPageInAppStore();
    } else if (title == suggestionsTitle()) {
        // The subject carries the app, build, country, device and system, so the feedback mail
        // identifies its source.
        SendEmailManager::sharedInstance()->sendFadebackEmail(feedbackMailSubject());
    } else if (title == moreAppsTitle()) {
        showMoreApps();
    }
}

// Actions

void SettingsViewController::addBarButtonItem() {
    if (auto navigation = navigationController()) {
        // A white tint for the bar. viewDidLoad reads this tint afterwards for the ad button's
        // colour, so this call must come first.
        navigation->navigationBar()->setTintColor(UIColor::whiteColor());
    }
    const auto screen = self<SettingsViewController>();
    auto back = UIBarButtonItem::initWithImageStyleTargetAction(
        UIImage::imageNamed("back.png"), UIBarButtonItemStyle::Plain, screen,
        weakAction(screen, &SettingsViewController::goBack));
    back->setAccessibilityLabel("Back");
    navigationItem()->setLeftBarButtonItem(back);
}

void SettingsViewController::goBack() {
    // Without a navigation controller, back does nothing.
    if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void SettingsViewController::showMoreApps() {
    // Example: an empty configured value gives kDefaultArtistId. A value of "42" gives 42 through
    // integerValue.
    const std::string configured = RZCommonConfig::shareInstance()->artistId();
    const int64_t artistId =
        configured.empty() ? kDefaultArtistId : NSString::integerValue(configured);
    auto list = MAAppsViewController::init();
    list->setPageTitle(moreAppsTitle());
    list->loadAppsWithArtistIdExceptAppIdsCompletionBlock(
        artistId, {RZCommonConfig::shareInstance()->currentAppID()}, nullptr);
    // The list is built and asked to load even when there is no navigation controller to push it
    // onto.
    if (auto navigation = navigationController()) {
        navigation->pushViewControllerAnimated(list, true);
    }
}

std::string SettingsViewController::deviceModelName() {
    // Any other idiom gives an empty field in the feedback subject.
    switch (UIDevice::currentDevice()->userInterfaceIdiom()) {
    case UIUserInterfaceIdiom::Phone:
        return "iPhone/iPod";
    case UIUserInterfaceIdiom::Pad:
        return "iPad";
    case UIUserInterfaceIdiom::TV:
        return "Apple TV";
    case UIUserInterfaceIdiom::CarPlay:
        return "CarPlay";
    default:
        return "";
    }
}

std::string SettingsViewController::feedbackMailSubject() {
    // The %@ fields fill in order. For example, "Suggections", "Demo", "3", "FR", iPad and "16.2"
    // give "Suggections-Demo(V3),FR,iPad,16.2".
    return NSString::stringWithFormat("%@-%@(V%@),%@,%@,%@", suggestionsTitle(),
                                      infoString("CFBundleName"), infoString("CFBundleVersion"),
                                      NSLocale::currentLocale()->countryCode(), deviceModelName(),
                                      UIDevice::currentDevice()->systemVersion());
}

void SettingsViewController::productViewControllerDidFinish(
    SKStoreProductViewController& viewController) {
    // The store sheet dismisses itself; the screen does not dismiss it.
    viewController.dismissViewControllerAnimatedCompletion(true, nullptr);
}
