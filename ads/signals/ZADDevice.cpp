/*
 * Collects device, screen, audio, radio and application facts into one Facts record guarded by the
 * serial lockQueue_. Reads run synchronously on that queue and writes run asynchronously, so a
 * read issued after a write from the same thread sees the write. cacheStaticParameters fills the
 * once-only facts on the main thread, then runs every dynamic update and marks the cache done;
 * updateDynamicParameters refreshes the changing facts, also on the main thread. parameters()
 * turns these facts, plus live application, bluetooth and purchase state, into the device part of
 * an ad request. One instance is shared per process through a resettable singleton.
 */
#include "ads/signals/ZADDevice.h"

#include "ads/base/NSString+ZADStringNumberAdditions.h"
#include "ads/base/ZADOrientationCodeFromMask.h"
#include "ads/base/ZADRunOnMainThread.h"
#include "ads/base/ZADStringFromDouble.h"
#include "ads/base/public/ZADAdServer.h"
#include "ads/signals/ZADApplication.h"
#include "ads/signals/ZADBluetoothMonitor.h"
#include "ads/signals/ZADNetwork.h"
#include "ads/signals/ZADRectForStatusBarOrientation.h"
#include "ads/signals/ZADSignalsResetStage.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/avfoundation/AVAudioSession.h"
#include "platform/base/Check.h"
#include "platform/base/NSThread.h"
#include "platform/base/ProcessResets.h"
#include "platform/base/ResettableSingleton.h"
#include "platform/coretelephony/CTTelephonyNetworkInfo.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/mediaplayer/MPVolumeView.h"
#include "platform/messageui/MFMessageComposeViewController.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <sys/utsname.h>
#include <utility>

namespace {

// As long as the process: letting the device go waits on its network's lock queue, which
// must not happen while the process exits.
ResettableSingleton<ZADDevice>& sharedDevice() {
    // The holder is allocated and never freed, so no static destructor runs for it at exit, while
    // reset still lets tests drop the instance.
    static auto& device = *new ResettableSingleton<ZADDevice>;
    return device;
}

bool isLandscape(long orientation) {
    // Only 3 and 4 count as landscape; any other value reads as portrait.
    return orientation == 3 || orientation == 4;
}

// "7.1" -> 7, 1, 0; "8.4.1.2" -> 8, 4, 1; a part that is no number reads 0.
std::array<int64_t, 3> versionNumbers(const std::string& text) {
    std::array<int64_t, 3> numbers{0, 0, 0};
    auto parts = NSString::componentsSeparatedByString(text, ".");
    for (size_t i = 0; i < numbers.size() && i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // from_chars stops at the first non-digit and leaves 0 on failure, so "10b" reads 10 and
        // "x" reads 0. Parts after the third are ignored.
        std::from_chars(part.data(), part.data() + part.size(), numbers[i]);
    }
    return numbers;
}

// The route's port names as requests code them; a name equal to a port type's text gets
// its code, any other passes through.
std::string portCode(const std::string& name) {
    static const std::map<std::string, std::string> codes{
        {AVAudioSessionPortLineOut, "zma_lo"},
        {AVAudioSessionPortHeadphones, "zma_h"},
        {AVAudioSessionPortBluetoothA2DP, "zma_ba2dp"},
        {AVAudioSessionPortBuiltInReceiver, "zma_bir"},
        {AVAudioSessionPortBuiltInSpeaker, "zma_bis"},
        {AVAudioSessionPortHDMI, "zma_hdmi"},
        {AVAudioSessionPortAirPlay, "zma_ap"}};
    // An empty name gets its own code instead of passing through as empty text.
    if (name.empty()) {
        return "zma_invalid";
    }
    auto found = codes.find(name);
    return found == codes.end() ? name : found->second;
}

PlistValue arrayOfTexts(const std::vector<std::string>& texts) {
    return PlistValue(PlistValue::Array(texts.begin(), texts.end()));
}

} // namespace

ZADDevice::ZADDevice()
    : lockQueue_(dispatch_queue_create("com.zivido.vazer.device", DISPATCH_QUEUE_SERIAL)),
      network_(ZADNetwork::init()), bluetoothMonitor_(ZADBluetoothMonitor::init()) {
    // Every launch starts without the files an earlier one left, in the home alone: a link
    // in place of the temporary folder (to one elsewhere) is not followed.
    dispatch_async(dispatch_get_main_queue(), [] {
        // With create false the folder path is only built; no folder is made.
        const std::filesystem::path folder(temporaryPathWithCreation(false));
        HomeFolder(folder.parent_path().string()).removeTree(folder.filename().string());
    });
}

ZADDevice::~ZADDevice() {
    // Network checking is turned off and the radio observer removed, so neither keeps acting for a
    // device that is gone.
    network_->disableNetworkChecking();
    if (radioObserver_) {
        NSNotificationCenter::defaultCenter()->removeObserver(radioObserver_);
    }
}

std::shared_ptr<ZADDevice> ZADDevice::sharedInstance() {
    // The instance is made on the first call, and later calls return it until a reset.
    return sharedDevice().instance([] { return make<ZADDevice>(); });
}

void ZADDevice::resetForTesting() {
    sharedDevice().reset();
}

namespace {
const ProcessResets::Registration kZADDeviceReset(kZADSignalsResetStage,
                                                  &ZADDevice::resetForTesting);
} // namespace

template <class F> auto ZADDevice::read(F&& reader) const {
    // The result type follows the reader and must be default-constructible. It is filled inside
    // the synchronous block, so read must not be called from inside a write's change, which
    // already runs on lockQueue_.
    decltype(reader(std::declval<const Facts&>())) value{};
    dispatch_sync(lockQueue_, [&] { value = reader(*facts_); });
    return value;
}

void ZADDevice::write(std::function<void(Facts&)> change) {
    // The change holds a strong reference to the device, which keeps the facts alive until it
    // runs; the caller does not wait for it.
    dispatch_async(lockQueue_, [self = self<ZADDevice>(), change = std::move(change)] {
        change(*self->facts_);
    });
}

// Static facts.

void ZADDevice::cacheStaticParameters() {
    // Has an effect only on the main thread, where the UIKit calls below are made, and only until
    // the cache is marked done.
    if (!NSThread::isMainThread() || hasCachedStaticParameters()) {
        return;
    }
    const std::string version = UIDevice::currentDevice()->systemVersion();
    const auto numbers = versionNumbers(version);
    auto application = UIApplication::sharedApplication();
    auto screen = UIScreen::mainScreen();
    const long orientation = static_cast<long>(application->statusBarOrientation());
    CGRect portrait = CGRectStandardize(screen->bounds());
    // From OS 8, in landscape, width and height are swapped so that the stored bounds are
    // portrait: 667 × 375 becomes 375 × 667.
    if (isLandscape(orientation) && numbers >= std::array<int64_t, 3>{8, 0, 0}) {
        portrait = CGRectMake(0, 0, portrait.size.height, portrait.size.width);
    }
    const unsigned long supported = application->supportedInterfaceOrientationsForWindow(
        ZADApplication::sharedInstance()->mainWindow());
    auto device = UIDevice::currentDevice();
    // Written synchronously so these facts, the version among them, are in place before the
    // version checks and updates below read them.
    dispatch_sync(lockQueue_, [&] {
        auto& facts = *facts_;
        facts.systemVersion = version;
        facts.operatingSystemVersion = numbers;
        facts.infoPlist = NSBundle::mainBundle()->infoDictionary();
        facts.deviceModel = device->model();
        facts.userInterfaceIdiomIsPhone =
            device->userInterfaceIdiom() == UIUserInterfaceIdiom::Phone;
        facts.mainScreenDensity = screen->scale();
        facts.statusBarOrientation = orientation;
        facts.portraitBounds = portrait;
        facts.supportedInterfaceOrientationsForKeyWindow = supported;
        facts.landscapeBounds = CGRectMake(0, 0, portrait.size.height, portrait.size.width);
    });
    if (isOSAtLeastMajorMinorPatch(7, 0, 0)) {
        auto telephony = CTTelephonyNetworkInfo::init();
        // These writes and the later carrier update run in queue order, so
        // updateMobileCarrierInformation finds this telephony object.
        write([telephony](Facts& facts) { facts.telephonyNetworkInfo = telephony; });
        setRadioAccessTechnology(telephony->currentRadioAccessTechnology());
        std::weak_ptr<ZADDevice> weak = self<ZADDevice>();
        // The observer holds the device weakly so it does not keep the device alive, and the
        // destructor removes it.
        radioObserver_ =
            NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                CTRadioAccessTechnologyDidChangeNotification, nullptr, dispatch_get_main_queue(),
                [weak, telephony](const NSNotification&) {
                    if (auto self = weak.lock()) {
                        self->setRadioAccessTechnology(telephony->currentRadioAccessTechnology());
                    }
                });
    }
    // A base URL that does not parse leaves network checking off.
    if (auto server = NSURL::URLWithString(ZADAdServer::baseURL())) {
        network_->enableNetworkCheckingForHost(server->host());
    }
    updateDynamicParameters();
    // Set last, after every write above is queued, so anyone who sees the flag also sees the
    // cached facts. Until then the screen getters fall back to live values.
    dispatch_sync(lockQueue_, [&] { facts_->hasCachedStaticParameters = true; });
}

bool ZADDevice::hasCachedStaticParameters() const {
    return read([](const Facts& facts) { return facts.hasCachedStaticParameters; });
}

// Dynamic facts.

void ZADDevice::updateDynamicParameters() {
    // Each update reads live state here and stores it with an asynchronous write.
    DCHECK_ON_MAIN_THREAD();
    updateOrientation();
    updateBookstores();
    updateMobileCarrierInformation();
    updateOrientedKeyWindowSize();
    updateAudioVolume();
    updateAudioPortNames();
}

void ZADDevice::updateOrientation() {
    auto application = UIApplication::sharedApplication();
    const long orientation = static_cast<long>(application->statusBarOrientation());
    const unsigned long mainWindowMask =
        ZADApplication::sharedInstance()->mainWindowSupportedInterfaceOrientations();
    write([orientation, mainWindowMask](Facts& facts) {
        facts.statusBarOrientation = orientation;
        facts.mainWindowSupportedInterfaceOrientations = mainWindowMask;
    });
}

void ZADDevice::updateBookstores() {
    const auto answers = canOpenURLs({"itms-books://", "kindle://home"});
    unsigned bookstores = 0;
    // From OS 8 the books store counts as present whatever the URL check says. at() cannot miss,
    // because canOpenURLs answers for every URL it is given.
    if (isOSAtLeastMajorMinorPatch(8, 0, 0) || answers.at("itms-books://")) {
        bookstores |= kBookstoreBooks;
    }
    if (answers.at("kindle://home")) {
        bookstores |= kBookstoreReader;
    }
    write([bookstores](Facts& facts) { facts.bookstores = bookstores; });
}

void ZADDevice::updateMobileCarrierInformation() {
    // Runs on the lock queue so it can read the telephony object stored in the facts. Before that
    // object exists, both codes are cleared.
    write([](Facts& facts) {
        auto carrier = facts.telephonyNetworkInfo
                           ? facts.telephonyNetworkInfo->subscriberCellularProvider()
                           : nullptr;
        facts.mobileCountryCode =
            carrier ? std::optional(carrier->mobileCountryCode()) : std::nullopt;
        facts.mobileNetworkCode =
            carrier ? std::optional(carrier->mobileNetworkCode()) : std::nullopt;
    });
}

void ZADDevice::updateOrientedKeyWindowSize() {
    auto window = ZADApplication::sharedInstance()->mainWindow();
    // With no main window the size is 0 × 0.
    CGSize size = window ? CGRectStandardize(window->frame()).size : CGSize{};
    const long orientation =
        static_cast<long>(UIApplication::sharedApplication()->statusBarOrientation());
    // Below OS 8 in landscape, width and height are swapped before storing. The stored size is the
    // oriented one that standardizedPortraitKeyWindowSize swaps back.
    if (isLandscape(orientation) && !isOSAtLeastMajorMinorPatch(8, 0, 0)) {
        std::swap(size.width, size.height);
    }
    write([size](Facts& facts) { facts.orientedKeyWindowSize = size; });
}

void ZADDevice::updateAudioVolume() {
    // With the switch off, any volume view is torn down and the audio session's output volume is
    // stored instead.
    if (!NSUserDefaults::standardUserDefaults()->boolForKey(kVolumeViewKey)) {
        // Made again, should the switch come back on; it leaves the window with it.
        if (auto view = std::exchange(volumeView_, nullptr)) {
            view->removeFromSuperview();
        }
        volumeSliderView_.reset();
        const float volume = AVAudioSession::sharedInstance()->outputVolume();
        write([volume](Facts& facts) { facts.audioVolume = volume; });
        return;
    }
    if (!volumeView_) {
        // In a window, where the system keeps a volume view up to date, but off any screen.
        volumeView_ = MPVolumeView::initWithFrame(CGRectMake(0, 600, 300, 50));
        ZADApplication::sharedInstance()->placeholderWindow()->addSubview(volumeView_);
        for (const auto& subview : volumeView_->subviews()) {
            if (auto slider = std::dynamic_pointer_cast<UISlider>(subview)) {
                volumeSliderView_ = std::move(slider);
                break;
            }
        }
    }
    // Without a slider, the volume reads as full.
    float volume = 1.0f;
    if (volumeSliderView_) {
        const float minimum = volumeSliderView_->minimumValue();
        const float range = volumeSliderView_->maximumValue() - minimum;
        // A slider whose range is empty tells no position.
        if (range > 0) {
            // Normalised to 0–1: a range of 0 to 16 with a value of 4 gives 0.25.
            volume = (volumeSliderView_->value() - minimum) / range;
        }
    }
    write([volume](Facts& facts) { facts.audioVolume = volume; });
}

void ZADDevice::updateAudioPortNames() {
    std::vector<std::string> names;
    for (const auto& port : AVAudioSession::sharedInstance()->currentRoute().outputs) {
        names.push_back(portCode(port.portName));
    }
    write([names = std::move(names)](Facts& facts) {
        facts.audioRoutePortNames = names;
        // Set even for an empty route, so after the first update the request always sends a port
        // list, possibly empty.
        facts.hasAudioRoute = true;
    });
}

// The request's device part.

PlistValue::Dictionary ZADDevice::parameters() const {
    PlistValue::Dictionary parameters;
    auto put = [&](const std::string& key, PlistValue value) {
        parameters[key] = std::move(value);
    };
    auto application = ZADApplication::sharedInstance();
    // Read once up front, which on the main thread also refreshes the stored orientation.
    const bool landscape = orientationLandscape();
    // A phone application running on a tablet.
    if (read([](const Facts& facts) {
            return facts.deviceModel == "iPad" && facts.userInterfaceIdiomIsPhone;
        })) {
        put("ios_ipadc", "1");
    }
    put("ios_metadata", application->iTunesMetadata());
    if (auto info = read([](const Facts& facts) { return facts.infoPlist; })) {
        put("ios_info_plist", std::move(*info));
    }
    if (auto base = baseSDKVersion()) {
        put("ios_base_sdk", *base);
    }
    const std::string& version = application->version();
    // Version "3.2" and identifier "a.b" give "3.2.iphone.a.b"; an empty version also drops its
    // dot, giving "iphone.a.b".
    put("app_name", (version.empty() ? "" : version + ".") + "iphone." +
                        application->mainBundleIdentifier().value_or(""));
    if (auto model = deviceModel(); !model.empty()) {
        put("platform", model);
    }
    if (auto submodel = deviceSubmodel(); !submodel.empty()) {
        put("submodel", submodel);
    }
    if (auto language = locale()) {
        put("hl", *language);
    }
    if (read([](const Facts& facts) { return facts.hasAudioRoute; })) {
        put("ios_audio_ports", arrayOfTexts(audioRoutePortNames()));
    }
    put("ios_output_volume", ZADStringFromDouble(audioVolume()));
    put("u_so", landscape ? "l" : "p");
    // Both masks come from one read, so they describe the same moment; a mask with no code is left
    // out.
    const auto masks = read([](const Facts& facts) {
        return std::array<unsigned long, 2>{facts.supportedInterfaceOrientationsForKeyWindow,
                                            facts.mainWindowSupportedInterfaceOrientations};
    });
    if (auto code = ZADOrientationCodeFromMask(masks[0])) {
        put("u_sso", *code);
    }
    if (auto code = ZADOrientationCodeFromMask(masks[1])) {
        put("u_mwsso", *code);
    }
    if (auto radio = radioAccessTechnology()) {
        put("ios_radio", *radio);
    }
    if (auto radio = lastKnownRadioAccessTechnology()) {
        put("ios_radio_last", *radio);
    }
    if (auto code = mobileCountryCode()) {
        put("cellular_country_code", *code);
    }
    if (auto code = mobileNetworkCode()) {
        put("cellular_network_code", *code);
    }
    put("u_sd", ZADStringFromDouble(mainScreenDensity()));
    const CGRect portrait = standardizedPortraitScreenBounds();
    put("u_w", ZADStringFromDouble(portrait.size.width));
    put("u_h", ZADStringFromDouble(portrait.size.height));
    const CGSize window = standardizedPortraitKeyWindowSize();
    put("ios_key_window_w", ZADStringFromDouble(window.width));
    put("ios_key_window_h", ZADStringFromDouble(window.height));
    // The bookstore bits are sent only when at least one is set.
    if (const unsigned stores = bookstores(); stores != 0) {
        put("cap_bs", stores);
    }
    // Inverted: "1" means the device cannot make payments.
    put("cap_noiap", SKPaymentQueue::canMakePayments() ? "0" : "1");
    put("ios_app_volume", static_cast<double>(application->clampedApplicationVolume()));
    put("ios_app_muted", application->applicationMuted() ? "1" : "0");
    // Low-energy devices come first, with audio devices appended after them in one list.
    PlistValue::Array devices = bluetoothMonitor_->retrieveConnectedBluetoothLowEnergyDevices();
    for (auto& device : bluetoothMonitor_->retrieveConnectedBluetoothAudioDevices()) {
        devices.emplace_back(std::move(device));
    }
    put("device", PlistValue::Dictionary{
                      {"bluetooth", PlistValue::Dictionary{
                                        {"state", PlistValue(bluetoothMonitor_->bluetoothState())},
                                        {"connected_devices", std::move(devices)}}}});
    return parameters;
}

// Versions.

std::string ZADDevice::systemVersion() const {
    // Before the static facts, the device's own text.
    std::string version = read([](const Facts& facts) { return facts.systemVersion; });
    return version.empty() ? UIDevice::currentDevice()->systemVersion() : version;
}

std::array<int64_t, 3> ZADDevice::operatingSystemVersion() const {
    // Parsed from the text on each call, so it follows systemVersion's live fallback before
    // caching.
    return versionNumbers(systemVersion());
}

bool ZADDevice::isOSAtLeastMajorMinorPatch(int64_t major, int64_t minor, int64_t patch) const {
    // Compared element by element, so 8.0.1 is at least 8.0.0 and 7.9.9 is not.
    return operatingSystemVersion() >= std::array<int64_t, 3>{major, minor, patch};
}

bool ZADDevice::OSIsSupported() const {
    return isOSAtLeastMajorMinorPatch(kMinimumMajorSystemVersion, 0, 0);
}

std::optional<std::string> ZADDevice::baseSDKVersion() const {
    // Computed once per process; a missing or non-text DTSDKName leaves nothing for good.
    std::call_once(baseSDKVersionOnce_, [this] {
        const auto info = NSBundle::mainBundle()->infoDictionary();
        auto name = info.find("DTSDKName");
        if (name == info.end() || !name->second.string()) {
            return;
        }
        std::string text = *name->second.string();
        if (auto platform = info.find("DTPlatformName"); platform != info.end() &&
                                                         platform->second.string() &&
                                                         !platform->second.string()->empty()) {
            // The platform name is cut out of the SDK name: "iphoneos8.1" with platform "iphoneos"
            // gives "8.1".
            text = NSString::stringByReplacingOccurrencesOfStringWithString(
                text, *platform->second.string(), "");
        }
        baseSDKVersion_ = text;
    });
    return baseSDKVersion_;
}

std::map<std::string, bool> ZADDevice::canOpenURLs(const std::vector<std::string>& URLs) const {
    std::vector<std::string> declared;
    const PlistValue schemes =
        NSBundle::mainBundle()->objectForInfoDictionaryKey("LSApplicationQueriesSchemes");
    if (const auto* list = schemes.array()) {
        for (const auto& scheme : *list) {
            declared.push_back(scheme.stringValue());
        }
    }
    // From OS 9 a URL's scheme must also be listed among the application's queried schemes before
    // the system is asked.
    const bool mustDeclare = isOSAtLeastMajorMinorPatch(9, 0, 0);
    auto application = UIApplication::sharedApplication();
    std::map<std::string, bool> answers;
    for (const auto& text : URLs) {
        auto url = NSURL::URLWithString(text);
        bool open = url != nullptr;
        if (open && mustDeclare) {
            open = std::find(declared.begin(), declared.end(), url->scheme()) != declared.end();
        }
        // A URL that does not parse answers false, and a URL given twice keeps one entry.
        answers[text] = open && application->canOpenURL(text);
    }
    return answers;
}

// Identity.

bool ZADDevice::limitAdTracking() const {
    return !ASIdentifierManager::sharedManager()->isAdvertisingTrackingEnabled();
}

std::string ZADDevice::rawDeviceIdentifier() const {
    return ASIdentifierManager::sharedManager()->advertisingIdentifierUUIDString();
}

std::string ZADDevice::deviceIdentifier() const {
    // With tracking limited the identifier is empty. Otherwise it is the zad_MD5String of the
    // advertising identifier, or empty when that gives nothing.
    if (limitAdTracking()) {
        return {};
    }
    return ZADStringNumberAdditions::zad_MD5String(rawDeviceIdentifier()).value_or("");
}

// Model and locale.

std::string ZADDevice::deviceModel() const {
    return read([](const Facts& facts) { return facts.deviceModel; });
}

std::string ZADDevice::deviceSubmodel() {
    // The machine name from uname is read once per process. A failed call gives an empty name, and
    // parameters then omits the submodel.
    static const std::string submodel = [] {
        utsname name{};
        return ::uname(&name) == 0 ? std::string(name.machine) : std::string();
    }();
    return submodel;
}

std::optional<std::string> ZADDevice::locale() const {
    // The first preferred language, lowercased and computed once: "en-US" becomes "en-us". With no
    // list, or a non-text first entry, nothing is returned for the rest of the process.
    std::call_once(localeOnce_, [this] {
        const PlistValue languages = NSUserDefaults::standardUserDefaults()->objectForKey(
            NSUserDefaults::kAppleLanguagesKey);
        const auto* list = languages.array();
        if (!list || list->empty() || !list->front().string()) {
            return;
        }
        std::string first = *list->front().string();
        std::transform(first.begin(), first.end(), first.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        locale_ = first;
    });
    return locale_;
}

// Geometry.

double ZADDevice::mainScreenDensity() const {
    return read([](const Facts& facts) { return facts.mainScreenDensity; });
}

CGRect ZADDevice::standardizedPortraitScreenBounds() const {
    // The cached bounds are used only once the static facts are complete.
    const auto cached = read([](const Facts& facts) {
        return facts.hasCachedStaticParameters ? std::optional(facts.portraitBounds) : std::nullopt;
    });
    if (cached) {
        return *cached;
    }
    // Before the static facts: the screen as it is, held upright.
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    // Fallback example: a live 667 × 375 screen gives 0, 0, 375, 667.
    return CGRectMake(0, 0, std::min(size.width, size.height), std::max(size.width, size.height));
}

CGRect ZADDevice::standardizedLandscapeScreenBounds() const {
    return read([](const Facts& facts) { return facts.landscapeBounds; });
}

CGRect ZADDevice::standardizedOrientedScreenBounds() const {
    CGRect bounds = standardizedPortraitScreenBounds();
    // The portrait bounds are swapped in landscape: 375 × 667 becomes 667 × 375.
    if (orientationLandscape()) {
        std::swap(bounds.size.width, bounds.size.height);
    }
    return bounds;
}

CGSize ZADDevice::standardizedOrientedKeyWindowSize() const {
    return read([](const Facts& facts) { return facts.orientedKeyWindowSize; });
}

CGSize ZADDevice::standardizedPortraitKeyWindowSize() const {
    CGSize size = standardizedOrientedKeyWindowSize();
    // The stored size is oriented, so in landscape it is swapped back to portrait.
    if (orientationLandscape()) {
        std::swap(size.width, size.height);
    }
    return size;
}

bool ZADDevice::orientationLandscape() const {
    if (NSThread::isMainThread()) {
        // On the main thread the orientation is refreshed first. Its asynchronous write is queued
        // ahead of the synchronous read on the same serial queue, so the read sees it. Other
        // threads get the last stored value.
        const_cast<ZADDevice*>(this)->updateOrientation();
    }
    return read([](const Facts& facts) { return isLandscape(facts.statusBarOrientation); });
}

CGRect ZADDevice::standardizedOrientedApplicationFrame() const {
    if (NSThread::isMainThread()) {
        const_cast<ZADDevice*>(this)->updateOrientation();
    }
    // After the same refresh as orientationLandscape, the screen's application frame is turned to
    // this orientation.
    const long orientation =
        read([](const Facts& facts) { return static_cast<long>(facts.statusBarOrientation); });
    const auto screen = UIScreen::mainScreen();
    return CGRectStandardize(
        ZADRectForInterfaceOrientation(orientation, screen->applicationFrame(), screen->bounds()));
}

// Audio, radio, carrier.

bool ZADDevice::canText() const {
    return MFMessageComposeViewController::canSendText();
}

float ZADDevice::audioVolume() const {
    return read([](const Facts& facts) { return facts.audioVolume; });
}

std::vector<std::string> ZADDevice::audioRoutePortNames() const {
    return read([](const Facts& facts) { return facts.audioRoutePortNames; });
}

std::optional<std::string> ZADDevice::radioAccessTechnology() const {
    return read([](const Facts& facts) { return facts.radioAccessTechnology; });
}

std::optional<std::string> ZADDevice::lastKnownRadioAccessTechnology() const {
    return read([](const Facts& facts) { return facts.lastKnownRadioAccessTechnology; });
}

void ZADDevice::setRadioAccessTechnology(std::optional<std::string> technology) {
    write([technology = std::move(technology)](Facts& facts) {
        // A null technology clears only the current value; the last known value keeps the latest
        // non-null one.
        facts.radioAccessTechnology = technology;
        if (technology) {
            facts.lastKnownRadioAccessTechnology = technology;
        }
    });
}

std::optional<std::string> ZADDevice::mobileCountryCode() const {
    return read([](const Facts& facts) { return facts.mobileCountryCode; });
}

std::optional<std::string> ZADDevice::mobileNetworkCode() const {
    return read([](const Facts& facts) { return facts.mobileNetworkCode; });
}

void ZADDevice::setMobileCountryCode(std::optional<std::string> code) {
    write([code = std::move(code)](Facts& facts) { facts.mobileCountryCode = code; });
}

void ZADDevice::setMobileNetworkCode(std::optional<std::string> code) {
    write([code = std::move(code)](Facts& facts) { facts.mobileNetworkCode = code; });
}

unsigned ZADDevice::bookstores() const {
    return read([](const Facts& facts) { return facts.bookstores; });
}

std::string ZADDevice::userAgent() const {
    return read([](const Facts& facts) { return facts.userAgent; });
}

void ZADDevice::setUserAgentString(const std::string& userAgent) {
    // An empty agent is ignored and the previous one is kept.
    if (userAgent.empty()) {
        return;
    }
    write([userAgent](Facts& facts) { facts.userAgent = userAgent; });
}

std::string ZADDevice::temporaryPathWithCreation(bool create) {
    const std::string path = stringByAppendingPathComponent(NSTemporaryDirectory(), "VaZerTemp");
    if (create) {
        // Creation errors are ignored, and the path is returned whether or not the folder exists.
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
    }
    return path;
}
