// What a picture a creative asked to store tells of its end. Both optional.
#pragma once

#include <memory>
#include <string>

class NSURL;
class ZADMRAIDPicture;

class ZADMRAIDPictureDelegate {
public:
    virtual ~ZADMRAIDPictureDelegate() = default;
    // The picture is in the album.
    virtual void MRAIDPictureDidStorePictureWithURL(ZADMRAIDPicture& picture,
                                                    const std::shared_ptr<NSURL>& URL) {}
    // It is not, and why (the creative hears the message).
    virtual void MRAIDPictureFailedToStorePictureWithURLMessage(ZADMRAIDPicture& picture,
                                                                const std::shared_ptr<NSURL>& URL,
                                                                const std::string& message) {}
};
