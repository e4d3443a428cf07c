// A request for the search-ads page that a dynamic-height search banner loads in a web view
// of its own: every setting is also a named parameter, and the parameters with the ad unit
// become the fragment of the page's URL, which the page reads. The page's host is
// "customDomain" when one is set, else our ad server.
//
// A setter always stores its property, but sets the parameter only for a string or a
// number: clearing a text property leaves its earlier parameter in place.
#pragma once

#include "ads/core/public/ZADRequest.h"

#include <memory>
#include <optional>
#include <string>

class NSURL;

// Each property lives twice: a typed field in properties_ that the getter returns, and an entry in
// requestParameters_ under the page's parameter name. That name may differ from the property's
// (hostLanguage is "hl", numberOfAds is "number", titleUnderlineHidden is "noTitleUnderline").
// Only the parameter dictionary reaches the URL, so the getters report what was set, not what is
// sent.
class ZADDynamicHeightSearchRequest : public ZADRequest {
    NS_OBJECT(ZADDynamicHeightSearchRequest)
public:
    // Where the search-ads page lives on its host.
    static constexpr const char* kPagePath = "zfs/ads/i/webview.html";
    // The parameter that names the page's host instead of being sent.
    static constexpr const char* kCustomDomainKey = "customDomain";

    // All three factories return a fresh, empty request: until a setter runs, the fragment holds
    // only pubId, SDKVersion and OSType.
    static std::shared_ptr<ZADDynamicHeightSearchRequest> request() { return init(); }
    static std::shared_ptr<ZADDynamicHeightSearchRequest> init() {
        return make<ZADDynamicHeightSearchRequest>();
    }
    // alloc returns a ready, initialised object, not a blank allocation.
    static std::shared_ptr<ZADDynamicHeightSearchRequest> alloc() { return init(); }

    // Any named parameter, with the setters' rule: only a string or a number is stored.
    void setAdvancedOptionValueForKey(const PlistValue& value, const std::string& key);
    // The live dictionary, with customDomain and adTest included, exactly as the fragment builder
    // reads it. An advanced option under a key that a setter also uses ("query", say) replaces
    // that parameter but not the property, so the getter and the URL can then disagree.
    const PlistValue::Dictionary& requestParameters() const { return requestParameters_; }

    // "name=value" pairs joined by "&", sorted by name (plain byte order: upper case
    // first): the stored parameters but "customDomain", names and text values escaped as
    // URL parameters, numbers as plain text (booleans 1 and 0), then "pubId" (the escaped
    // ad unit), "SDKVersion" and "OSType".
    std::string dynamicHeightAdURLFragmentsWithAdUnitID(const std::string& adUnitID) const;
    // The page's URL with that fragment; null when the host makes no valid URL.
    std::shared_ptr<NSURL>
    ZSADynamicHeightSearchRequestURLWithAdUnitID(const std::string& adUnitID) const;

    // Properties, each with its parameter.
    const std::optional<std::string>& query() const { return properties_.query; }
    // setQuery("shoes") then setQuery(nullopt): query() is empty but the fragment still carries
    // query=shoes.
    void setQuery(std::optional<std::string> v) {
        setText(properties_.query, "query", std::move(v));
    }
    long adPage() const { return properties_.adPage; }
    // Number setter: the parameter is written on every call, zero included, so setAdPage(0) sends
    // adPage=0, while a request that never set it sends no adPage at all.
    void setAdPage(long v) { setNumber(properties_.adPage, "adPage", v); }
    bool adTestEnabled() const { return properties_.adTestEnabled; }
    // Defined with the request: it stores "on" or "off" as text, not a boolean.
    void setAdTestEnabled(bool v);
    const std::optional<std::string>& channel() const { return properties_.channel; }
    void setChannel(std::optional<std::string> v) {
        setText(properties_.channel, "channel", std::move(v));
    }
    const std::optional<std::string>& hostLanguage() const { return properties_.hostLanguage; }
    void setHostLanguage(std::optional<std::string> v) {
        // Sent as "hl".
        setText(properties_.hostLanguage, "hl", std::move(v));
    }
    const std::optional<std::string>& locationExtensionTextColor() const {
        return properties_.locationExtensionTextColor;
    }
    void setLocationExtensionTextColor(std::optional<std::string> v) {
        // Parameter "colorLocation"; the color parameters all start with "color", so they sit
        // together in the sorted fragment.
        setText(properties_.locationExtensionTextColor, "colorLocation", std::move(v));
    }
    double locationExtensionFontSize() const { return properties_.locationExtensionFontSize; }
    void setLocationExtensionFontSize(double v) {
        // Font sizes are reals. Like every number setter, the value is sent once set, even 0,
        // which is also the default the getter shows before any set.
        setNumber(properties_.locationExtensionFontSize, "fontSizeLocation", v);
    }
    bool clickToCallExtensionEnabled() const { return properties_.clickToCallExtensionEnabled; }
    void setClickToCallExtensionEnabled(bool v) {
        // Flag setters store a boolean parameter, which the fragment writes as 1 or 0: enabling
        // gives clickToCall=1, and disabling afterwards gives clickToCall=0 rather than dropping
        // the key.
        setNumber(properties_.clickToCallExtensionEnabled, "clickToCall", v);
    }
    bool locationExtensionEnabled() const { return properties_.locationExtensionEnabled; }
    void setLocationExtensionEnabled(bool v) {
        // Sent as "location"; this flag has nothing to do with the request's geographic location,
        // which the base request sends under "uule".
        setNumber(properties_.locationExtensionEnabled, "location", v);
    }
    bool plusOnesExtensionEnabled() const { return properties_.plusOnesExtensionEnabled; }
    void setPlusOnesExtensionEnabled(bool v) {
        setNumber(properties_.plusOnesExtensionEnabled, "plusOnes", v);
    }
    bool sellerRatingsExtensionEnabled() const { return properties_.sellerRatingsExtensionEnabled; }
    void setSellerRatingsExtensionEnabled(bool v) {
        setNumber(properties_.sellerRatingsExtensionEnabled, "sellerRatings", v);
    }
    bool siteLinksExtensionEnabled() const { return properties_.siteLinksExtensionEnabled; }
    void setSiteLinksExtensionEnabled(bool v) {
        setNumber(properties_.siteLinksExtensionEnabled, "siteLinks", v);
    }
    const std::optional<std::string>& CSSWidth() const { return properties_.CSSWidth; }
    void setCSSWidth(std::optional<std::string> v) {
        // The width goes out as escaped text, so it may carry a unit such as "100%"; its parameter
        // name is "width".
        setText(properties_.CSSWidth, "width", std::move(v));
    }
    long numberOfAds() const { return properties_.numberOfAds; }
    // Sent as "number".
    void setNumberOfAds(long v) { setNumber(properties_.numberOfAds, "number", v); }
    const std::optional<std::string>& fontFamily() const { return properties_.fontFamily; }
    void setFontFamily(std::optional<std::string> v) {
        setText(properties_.fontFamily, "fontFamily", std::move(v));
    }
    const std::optional<std::string>& attributionFontFamily() const {
        return properties_.attributionFontFamily;
    }
    void setAttributionFontFamily(std::optional<std::string> v) {
        // Parameter "fontFamilyAttribution", not "attributionFontFamily".
        setText(properties_.attributionFontFamily, "fontFamilyAttribution", std::move(v));
    }
    double annotationFontSize() const { return properties_.annotationFontSize; }
    void setAnnotationFontSize(double v) {
        setNumber(properties_.annotationFontSize, "fontSizeAnnotation", v);
    }
    double attributionFontSize() const { return properties_.attributionFontSize; }
    void setAttributionFontSize(double v) {
        setNumber(properties_.attributionFontSize, "fontSizeAttribution", v);
    }
    double descriptionFontSize() const { return properties_.descriptionFontSize; }
    void setDescriptionFontSize(double v) {
        setNumber(properties_.descriptionFontSize, "fontSizeDescription", v);
    }
    double domainLinkFontSize() const { return properties_.domainLinkFontSize; }
    void setDomainLinkFontSize(double v) {
        setNumber(properties_.domainLinkFontSize, "fontSizeDomainLink", v);
    }
    double titleFontSize() const { return properties_.titleFontSize; }
    // Sent as "fontSizeTitle"; the size parameters all start with "fontSize", so they sit together
    // in the sorted fragment.
    void setTitleFontSize(double v) { setNumber(properties_.titleFontSize, "fontSizeTitle", v); }
    const std::optional<std::string>& adBorderColor() const { return properties_.adBorderColor; }
    void setAdBorderColor(std::optional<std::string> v) {
        // Colors are plain text, passed on as given apart from escaping; nothing checks their
        // form.
        setText(properties_.adBorderColor, "colorAdBorder", std::move(v));
    }
    const std::optional<std::string>& adSeparatorColor() const {
        return properties_.adSeparatorColor;
    }
    void setAdSeparatorColor(std::optional<std::string> v) {
        setText(properties_.adSeparatorColor, "colorAdSeparator", std::move(v));
    }
    const std::optional<std::string>& annotationTextColor() const {
        return properties_.annotationTextColor;
    }
    void setAnnotationTextColor(std::optional<std::string> v) {
        setText(properties_.annotationTextColor, "colorAnnotation", std::move(v));
    }
    const std::optional<std::string>& attributionTextColor() const {
        return properties_.attributionTextColor;
    }
    void setAttributionTextColor(std::optional<std::string> v) {
        setText(properties_.attributionTextColor, "colorAttribution", std::move(v));
    }
    const std::optional<std::string>& backgroundColor() const {
        return properties_.backgroundColor;
    }
    void setBackgroundColor(std::optional<std::string> v) {
        setText(properties_.backgroundColor, "colorBackground", std::move(v));
    }
    const std::optional<std::string>& borderColor() const { return properties_.borderColor; }
    void setBorderColor(std::optional<std::string> v) {
        setText(properties_.borderColor, "colorBorder", std::move(v));
    }
    const std::optional<std::string>& domainLinkColor() const {
        return properties_.domainLinkColor;
    }
    void setDomainLinkColor(std::optional<std::string> v) {
        setText(properties_.domainLinkColor, "colorDomainLink", std::move(v));
    }
    const std::optional<std::string>& textColor() const { return properties_.textColor; }
    void setTextColor(std::optional<std::string> v) {
        setText(properties_.textColor, "colorText", std::move(v));
    }
    const std::optional<std::string>& titleLinkColor() const { return properties_.titleLinkColor; }
    void setTitleLinkColor(std::optional<std::string> v) {
        setText(properties_.titleLinkColor, "colorTitleLink", std::move(v));
    }
    const std::optional<std::string>& adBorderCSSSelections() const {
        return properties_.adBorderCSSSelections;
    }
    void setAdBorderCSSSelections(std::optional<std::string> v) {
        // Parameter "adBorderSelections"; the border variant below uses "borderSelections".
        setText(properties_.adBorderCSSSelections, "adBorderSelections", std::move(v));
    }
    double adjustableLineHeight() const { return properties_.adjustableLineHeight; }
    void setAdjustableLineHeight(double v) {
        setNumber(properties_.adjustableLineHeight, "adjustableLineHeight", v);
    }
    double attributionBottomSpacing() const { return properties_.attributionBottomSpacing; }
    void setAttributionBottomSpacing(double v) {
        // Sent as "attributionSpacingBelow".
        setNumber(properties_.attributionBottomSpacing, "attributionSpacingBelow", v);
    }
    const std::optional<std::string>& borderCSSSelections() const {
        return properties_.borderCSSSelections;
    }
    void setBorderCSSSelections(std::optional<std::string> v) {
        setText(properties_.borderCSSSelections, "borderSelections", std::move(v));
    }
    bool titleUnderlineHidden() const { return properties_.titleUnderlineHidden; }
    void setTitleUnderlineHidden(bool v) {
        // Sent as "noTitleUnderline": true hides the underline.
        setNumber(properties_.titleUnderlineHidden, "noTitleUnderline", v);
    }
    bool boldTitleEnabled() const { return properties_.boldTitleEnabled; }
    // Sent as "titleBold".
    void setBoldTitleEnabled(bool v) { setNumber(properties_.boldTitleEnabled, "titleBold", v); }
    double verticalSpacing() const { return properties_.verticalSpacing; }
    void setVerticalSpacing(double v) {
        setNumber(properties_.verticalSpacing, "verticalSpacing", v);
    }
    bool detailedAttributionExtensionEnabled() const {
        return properties_.detailedAttributionExtensionEnabled;
    }
    void setDetailedAttributionExtensionEnabled(bool v) {
        setNumber(properties_.detailedAttributionExtensionEnabled, "detailedAttribution", v);
    }
    bool longerHeadlinesExtensionEnabled() const {
        return properties_.longerHeadlinesExtensionEnabled;
    }
    void setLongerHeadlinesExtensionEnabled(bool v) {
        setNumber(properties_.longerHeadlinesExtensionEnabled, "longerHeadlines", v);
    }

protected:
    // Protected so that construction goes through init, which builds the object with make.
    ZADDynamicHeightSearchRequest() = default;

    // A copy holds the properties and parameters only: none of the general request's
    // fields (test devices, extras ...) are carried over.
    void copyFieldsTo(ZADRequest& copy) const override;
    // Returns this class so that the inherited copy builds a search request and copyFieldsTo can
    // cast to it.
    std::shared_ptr<ZADRequest> emptyOfSameClass() const override { return init(); }

private:
    // Moves the value into the property first and reads it back from there, so the parameter gets
    // the same text the getter returns.
    void setText(std::optional<std::string>& field, const char* name,
                 std::optional<std::string> value);
    // T is deduced from both the field and the value, so a setter whose argument type differs from
    // its field will not compile. The parameter keeps the value's own PlistValue kind, which
    // decides how the fragment prints it.
    template <typename T> void setNumber(T& field, const char* name, T value) {
        field = value;
        requestParameters_[name] = PlistValue(value);
    }

    // Keyed by parameter name; holds each set property's value plus any advanced option, including
    // customDomain, which only picks the host.
    PlistValue::Dictionary requestParameters_;
    // The properties, copied whole.
    struct Properties {
        std::optional<std::string> query;
        // The numeric and flag defaults here are what the getters report before any set; none of
        // them is sent until its setter runs.
        long adPage = 0;
        // False by default, yet no adTest parameter exists until setAdTestEnabled runs.
        bool adTestEnabled = false;
        std::optional<std::string> channel;
        std::optional<std::string> hostLanguage;
        std::optional<std::string> locationExtensionTextColor;
        double locationExtensionFontSize = 0;
        bool clickToCallExtensionEnabled = false;
        bool locationExtensionEnabled = false;
        bool plusOnesExtensionEnabled = false;
        bool sellerRatingsExtensionEnabled = false;
        bool siteLinksExtensionEnabled = false;
        std::optional<std::string> CSSWidth;
        // 0 by default; the page gets no "number" until setNumberOfAds runs, and after that any
        // value, negative included.
        long numberOfAds = 0;
        std::optional<std::string> fontFamily;
        std::optional<std::string> attributionFontFamily;
        double annotationFontSize = 0;
        double attributionFontSize = 0;
        double descriptionFontSize = 0;
        double domainLinkFontSize = 0;
        double titleFontSize = 0;
        std::optional<std::string> adBorderColor;
        std::optional<std::string> adSeparatorColor;
        std::optional<std::string> annotationTextColor;
        std::optional<std::string> attributionTextColor;
        std::optional<std::string> backgroundColor;
        std::optional<std::string> borderColor;
        std::optional<std::string> domainLinkColor;
        std::optional<std::string> textColor;
        std::optional<std::string> titleLinkColor;
        std::optional<std::string> adBorderCSSSelections;
        double adjustableLineHeight = 0;
        double attributionBottomSpacing = 0;
        std::optional<std::string> borderCSSSelections;
        bool titleUnderlineHidden = false;
        bool boldTitleEnabled = false;
        double verticalSpacing = 0;
        bool detailedAttributionExtensionEnabled = false;
        bool longerHeadlinesExtensionEnabled = false;
    } properties_;
};
