/*
 * Makes data tasks for this session and passes session-wide settings straight to URLLoader's
 * static setters, so each setting applies to every loader rather than to this session alone.
 * resetForTesting restores those settings at the Foundation reset stage.
 */
#include "platform/foundation/NSURLSession.h"

#include "platform/base/ProcessResets.h"

NSURLSession::NSURLSession()
    : delegateQueue_(dispatch_queue_create("NSURLSession.delegateQueue", DISPATCH_QUEUE_SERIAL)) {}

std::shared_ptr<NSURLSession> NSURLSession::sharedSession() {
    // Never destroyed: the program's end stops its loading thread instead.
    static const auto& session = *[] {
        // A heap-held shared_ptr that is never deleted, so the shared session is never destroyed;
        // the loader is asked to stop its thread at process end instead.
        auto* made = new std::shared_ptr<NSURLSession>(make<NSURLSession>());
        (*made)->loader_.stopAtProcessEnd();
        return made;
    }();
    return session;
}

std::shared_ptr<NSURLSessionDataTask> NSURLSession::dataTaskWithRequestCompletionHandler(
    std::shared_ptr<NSURLRequest> request, NSURLSessionDataTask::CompletionHandler handler) {
    // The task is given this session as a shared pointer taken from self.
    return std::shared_ptr<NSURLSessionDataTask>(
        new NSURLSessionDataTask(self<NSURLSession>(), std::move(request), std::move(handler)));
}

std::shared_ptr<NSURLSessionDataTask>
NSURLSession::dataTaskWithURLCompletionHandler(std::shared_ptr<NSURL> url,
                                               NSURLSessionDataTask::CompletionHandler handler) {
    return dataTaskWithRequestCompletionHandler(NSURLRequest::requestWithURL(std::move(url)),
                                                std::move(handler));
}

void NSURLSession::setAdditionalTrustedCertificatesFile(const std::string& pemPath) {
    URLLoader::setAdditionalTrustedCertificatesFile(pemPath);
}

void NSURLSession::setMaximumBodySize(size_t bytes) {
    URLLoader::setMaximumBodySize(bytes);
}

void NSURLSession::setLoopbackOnly(bool loopbackOnly) {
    URLLoader::setLoopbackOnly(loopbackOnly);
}

void NSURLSession::resetForTesting() {
    // Puts back the defaults: an empty certificates path, kDefaultMaximumBodySize, and no loopback
    // restriction.
    URLLoader::setAdditionalTrustedCertificatesFile("");
    URLLoader::setMaximumBodySize(URLLoader::kDefaultMaximumBodySize);
    URLLoader::setLoopbackOnly(false);
}

namespace {
const ProcessResets::Registration kNSURLSessionReset(ProcessResets::Stage::Foundation,
                                                     &NSURLSession::resetForTesting);
} // namespace
