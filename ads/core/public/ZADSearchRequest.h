// A request for search ads: the user's query and the look the application wants for the
// ads (colours, font, border, call button). The settings travel inside the request's
// parameters as one dictionary under "search", and come back from it when a request is
// rebuilt from its parameters. Never pooled: search ads answer one query.
#pragma once

#include "ads/core/public/ZADRequest.h"

#include <memory>
#include <optional>
#include <string>

class UIColor;

class ZADSearchRequest : public ZADRequest {
    NS_OBJECT(ZADSearchRequest)
public:
    // How the ads' border is drawn ("btype").
    enum BorderType : unsigned long { None = 0, Dashed = 1, Dotted = 2, Solid = 3 };
    // How dark the call button is ("callbuttoncolor").
    enum CallButtonColor : unsigned long { Light = 0, Medium = 1, Dark = 2 };

    static std::shared_ptr<ZADSearchRequest> request() { return init(); }
    static std::shared_ptr<ZADSearchRequest> init() { return make<ZADSearchRequest>(); }
    static std::shared_ptr<ZADSearchRequest> alloc() { return init(); }

    // A plain background: no gradient.
    void setBackgroundSolid(std::shared_ptr<UIColor> color);
    // A gradient background, only when both colours are given; otherwise nothing changes.
    void setBackgroundGradientFromToColor(std::shared_ptr<UIColor> from,
                                          std::shared_ptr<UIColor> to);

    // The base parameters and "search": the style keys set ("headersize" and "bthick"
    // always, unknown border types and call-button colours left out).
    PlistValue::Dictionary threadSafeParameters() const override;
    bool cacheable() const override { return false; }

    // The colour as the style keys send it: "#rrggbb", each component times 255 truncated
    // toward zero; a pattern, which has no colour of its own, is black. Alpha is not sent.
    static std::string colorText(const UIColor& color);

    const std::optional<std::string>& query() const { return query_; }
    void setQuery(std::optional<std::string> query) { query_ = std::move(query); }
    const std::shared_ptr<UIColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::shared_ptr<UIColor> color) { backgroundColor_ = std::move(color); }
    const std::shared_ptr<UIColor>& gradientFrom() const { return gradientFrom_; }
    void setGradientFrom(std::shared_ptr<UIColor> color) { gradientFrom_ = std::move(color); }
    const std::shared_ptr<UIColor>& gradientTo() const { return gradientTo_; }
    void setGradientTo(std::shared_ptr<UIColor> color) { gradientTo_ = std::move(color); }
    const std::shared_ptr<UIColor>& headerColor() const { return headerColor_; }
    void setHeaderColor(std::shared_ptr<UIColor> color) { headerColor_ = std::move(color); }
    const std::shared_ptr<UIColor>& descriptionTextColor() const { return descriptionTextColor_; }
    void setDescriptionTextColor(std::shared_ptr<UIColor> color) {
        descriptionTextColor_ = std::move(color);
    }
    const std::shared_ptr<UIColor>& anchorTextColor() const { return anchorTextColor_; }
    void setAnchorTextColor(std::shared_ptr<UIColor> color) { anchorTextColor_ = std::move(color); }
    const std::optional<std::string>& fontFamily() const { return fontFamily_; }
    void setFontFamily(std::optional<std::string> family) { fontFamily_ = std::move(family); }
    unsigned long headerTextSize() const { return headerTextSize_; }
    void setHeaderTextSize(unsigned long size) { headerTextSize_ = size; }
    const std::shared_ptr<UIColor>& borderColor() const { return borderColor_; }
    void setBorderColor(std::shared_ptr<UIColor> color) { borderColor_ = std::move(color); }
    unsigned long borderType() const { return borderType_; }
    void setBorderType(unsigned long type) { borderType_ = type; }
    unsigned long borderThickness() const { return borderThickness_; }
    void setBorderThickness(unsigned long thickness) { borderThickness_ = thickness; }
    const std::optional<std::string>& customChannels() const { return customChannels_; }
    void setCustomChannels(std::optional<std::string> channels) {
        customChannels_ = std::move(channels);
    }
    unsigned long callButtonColor() const { return callButtonColor_; }
    void setCallButtonColor(unsigned long color) { callButtonColor_ = color; }

protected:
    ZADSearchRequest() = default;

    void readParameters(const PlistValue::Dictionary& parameters) override;
    void copyFieldsTo(ZADRequest& copy) const override;
    std::shared_ptr<ZADRequest> emptyOfSameClass() const override { return init(); }

private:
    std::optional<std::string> query_;
    // Colours are immutable: sharing one is copying it.
    std::shared_ptr<UIColor> backgroundColor_;
    std::shared_ptr<UIColor> gradientFrom_;
    std::shared_ptr<UIColor> gradientTo_;
    std::shared_ptr<UIColor> headerColor_;
    std::shared_ptr<UIColor> descriptionTextColor_;
    std::shared_ptr<UIColor> anchorTextColor_;
    std::optional<std::string> fontFamily_;
    unsigned long headerTextSize_ = 0;
    std::shared_ptr<UIColor> borderColor_;
    unsigned long borderType_ = None;
    unsigned long borderThickness_ = 0;
    std::optional<std::string> customChannels_;
    unsigned long callButtonColor_ = Light;
};
