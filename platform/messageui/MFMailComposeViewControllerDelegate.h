// What a mail composer tells its delegate when the user is done with it. Dismissing the
// composer is the delegate's part.
#pragma once

#include <memory>

class MFMailComposeViewController;
class NSError;

// Numbered as the platform numbers them.
enum class MFMailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    // The error is set for a failed mail only.
    virtual void
    mailComposeControllerDidFinishWithResultError(MFMailComposeViewController& controller,
                                                  MFMailComposeResult result,
                                                  const std::shared_ptr<NSError>& error) {}
};
