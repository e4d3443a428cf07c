// An opener's action that asks the user to store a rich-media ad's picture in the photo
// album: web pictures only, one request per URL at a time, at most kMaximumPendingPictures
// at once; a picture that cannot be fetched or stored tells the page why ("onError").
// Main thread.
#pragma once

#include "ads/render/mraid/ZADMRAIDPictureDelegate.h"
#include "ads/render/opener/ZADOpenerAction.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class NSURL;

class ZADOpenerPictureAction : public ZADOpenerAction, public ZADMRAIDPictureDelegate {
    NS_OBJECT(ZADOpenerPictureAction)
public:
    // Pictures a creative may have asked to store and not yet stored (or given up).
    static constexpr size_t kMaximumPendingPictures = 4;

    static std::shared_ptr<ZADOpenerPictureAction>
    initWithContext(std::shared_ptr<ZADOpenerContext> context) {
        return make<ZADOpenerPictureAction>(std::move(context));
    }

    void storePictureAtURL(const std::shared_ptr<NSURL>& URL);

    void MRAIDPictureDidStorePictureWithURL(ZADMRAIDPicture& picture,
                                            const std::shared_ptr<NSURL>& URL) override;
    void MRAIDPictureFailedToStorePictureWithURLMessage(ZADMRAIDPicture& picture,
                                                        const std::shared_ptr<NSURL>& URL,
                                                        const std::string& message) override;
    // By URL (its text).
    const std::map<std::string, std::shared_ptr<ZADMRAIDPicture>>& pendingPictureDownloads() const {
        return pendingPictureDownloads_;
    }

private:
    using ZADOpenerAction::ZADOpenerAction;

    std::map<std::string, std::shared_ptr<ZADMRAIDPicture>> pendingPictureDownloads_;
};
