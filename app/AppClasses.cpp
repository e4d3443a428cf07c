/*
 * Registers the app's classes with the shared class registry, each paired with the class it
 * derives from, after the services, output, editor and message UI layers have registered theirs.
 */
#include "app/AppClasses.h"

#include "app/AppDelegate.h"
#include "app/BackImageChooseViewController.h"
#include "app/BaseViewController.h"
#include "app/DavuVovEditViewController.h"
#include "app/FreeEditMixView.h"
#include "app/ImagePickerViewController.h"
#include "app/MainViewController.h"
#include "app/MixPhotosEditView.h"
#include "app/MixPhotosEditViewController.h"
#include "app/MixStyleCollectionViewCell.h"
#include "app/PhotosPickerCollectionViewCell.h"
#include "app/PhotosSelectedView.h"
#include "app/RZCommonConfig.h"
#include "app/RZInterstitialButton.h"
#include "app/SendEmailManager.h"
#include "app/SettingsViewController.h"
#include "app/output/AppOutputClasses.h"
#include "editor/EditorClasses.h"
#include "platform/base/ClassRegistry.h"
#include "platform/messageui/MessageUIClasses.h"
#include "services/ServicesClasses.h"

void registerAppClasses() {
    // The lower layers' registrations come first, in this order, before any of the app's own
    // classes is added.
    registerServicesClasses();
    registerAppOutputClasses();
    registerEditorClasses();
    registerMessageUIClasses();
    ClassRegistry& registry = ClassRegistry::shared();
    // AppDelegate is the only class here registered with an initialize function, which fills the
    // shared configuration and sets up the advertising controller.
    registry.add<AppDelegate, UIResponder>(&AppDelegate::initialize);
    registry.add<BackImageChooseViewController, BaseViewController>();
    registry.add<BaseViewController, UIViewController>();
    registry.add<DavuVovEditViewController, UIViewController>();
    registry.add<FreeEditMixView, UIView>();
    registry.add<ImagePickerViewController, BaseViewController>();
    registry.add<MainViewController, BaseViewController>();
    registry.add<MixPhotosEditView, UIScrollView>();
    registry.add<MixPhotosEditViewController, UIViewController>();
    registry.add<MixStyleCollectionViewCell, UICollectionViewCell>();
    registry.add<PhotosPickerCollectionViewCell, UICollectionViewCell>();
    registry.add<PhotosSelectedView, UIView>();
    registry.add<RZCommonConfig, NSObject>();
    registry.add<RZInterstitialButton, UIButton>();
    registry.add<SendEmailManager, NSObject>();
    registry.add<SettingsViewController, BaseViewController>();
}
