/*
 * Returns one process-wide session, built on first use, and a fixed route with a single speaker
 * output.
 */
#include "platform/avfoundation/AVAudioSession.h"

std::shared_ptr<AVAudioSession> AVAudioSession::sharedInstance() {
    static const std::shared_ptr<AVAudioSession> session = make<AVAudioSession>();
    return session;
}

AVAudioSessionRouteDescription AVAudioSession::currentRoute() const {
    return {{{AVAudioSessionPortBuiltInSpeaker, AVAudioSessionPortBuiltInSpeaker}}, {}};
}
