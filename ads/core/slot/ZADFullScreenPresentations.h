// The full-screen presentations of ads that are up in the process (an interstitial's or an
// expanded ad's screen, a mediated network's), whoever made them. Beginning one posts
// "kAdModalViewControllerWillPresentFullScreen"; its end, once it is off the count, posts
// "kAdModalViewControllerDidDismissFullScreen", so that a slot that hears either can ask
// whether anything is still up, even if it was made while one already was.
//
// A presentation ends exactly once: when its holder ends it, else when the holder lets the
// handle go, so a presenter that goes without saying its screen went does not leave the
// count up for good. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

class NSObject;

class ZADFullScreenPresentations {
public:
    // One presentation, up from `begin` until `end` or the handle's release; an empty
    // handle is none.
    class Presentation {
    public:
        Presentation() = default;
        Presentation(Presentation&& other) noexcept;
        Presentation& operator=(Presentation&& other) noexcept;
        Presentation(const Presentation&) = delete;
        Presentation& operator=(const Presentation&) = delete;
        ~Presentation() { end(); }

        bool isUp() const { return id_ != 0; }
        // Takes it off the count and posts its end (with the object it began with, if that
        // still lives); nothing for an empty handle.
        void end();

    private:
        friend class ZADFullScreenPresentations;
        Presentation(std::uint64_t id, std::weak_ptr<NSObject> object)
            : id_(id), object_(std::move(object)) {}

        std::uint64_t id_ = 0;
        std::weak_ptr<NSObject> object_;
    };

    // Counts a presentation and posts its beginning with `object` (may be null).
    [[nodiscard]] static Presentation begin(const std::shared_ptr<NSObject>& object);
    // How many are up.
    static std::size_t count();
    // Forgets every presentation: handles from before end without a word.
    static void resetForTesting();
};
