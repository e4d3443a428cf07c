// What a message composer tells its delegate when the user is done with it. Dismissing
// the composer is the delegate's part.
#pragma once

class MFMessageComposeViewController;

// Numbered as the platform numbers them.
enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MFMessageComposeViewControllerDelegate {
public:
    virtual ~MFMessageComposeViewControllerDelegate() = default;
    virtual void
    messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController& controller,
                                                    MessageComposeResult result) = 0;
};
