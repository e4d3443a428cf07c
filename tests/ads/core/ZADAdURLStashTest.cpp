/*
 * A stash mapping a canonical form of a URL to a view. Spellings of one page that differ only by a
 * fragment, a trailing "/" or the default port find the same view, while another port or path
 * finds none. The stash does not keep a view alive: a view that has been destroyed is found as
 * nullptr. Removing by any spelling empties the stash.
 */
#include "ads/core/ZADAdURLStash.h"

#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIView.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<NSURL> stashURL(const std::string& text) {
    return NSURL::URLWithString(text);
}

TEST(ZADAdURLStashTest, SpellingsOfOnePageFindOneView) {
    auto view = UIView::initWithFrame(CGRectZero);
    ZADAdURLStash::addForView(stashURL("https://ads.test/page?x=1"), view);
    for (const char* spelling : {"https://ads.test/page?x=1", "https://ads.test/page?x=1#top",
                                 "https://ads.test/page?x=1/", "https://ads.test:80/page?x=1"}) {
        EXPECT_EQ(ZADAdURLStash::viewForURL(stashURL(spelling)), view) << spelling;
    }
    // An explicit port is never changed: not even its fragment or final "/" go.
    for (const char* other : {"https://ads.test:443/page?x=1", "https://ads.test/other"}) {
        EXPECT_EQ(ZADAdURLStash::viewForURL(stashURL(other)), nullptr) << other;
    }
    EXPECT_EQ(
        ZADAdURLStash::canonicalURLForURL(stashURL("http://ads.test:8080/a/#f"))->absoluteString(),
        "http://ads.test:8080/a/#f");
    EXPECT_EQ(ZADAdURLStash::canonicalURLForURL(stashURL("http://ads.test/a/ads.test/"))
                  ->absoluteString(),
              "http://ads.test:80/a/ads.test:80");

    ZADAdURLStash::remove(stashURL("https://ads.test/page?x=1#gone"));
    EXPECT_FALSE(ZADAdURLStash::hasStashedURLs());
}

TEST(ZADAdURLStashTest, AViewThatHasGoneIsFoundAsNone) {
    {
        auto view = UIView::initWithFrame(CGRectZero);
        ZADAdURLStash::addForView(stashURL("https://ads.test/page"), view);
    }
    EXPECT_EQ(ZADAdURLStash::viewForURL(stashURL("https://ads.test/page")), nullptr);
    // Adding under a null URL is accepted, and looking up a null URL gives nullptr.
    ZADAdURLStash::addForView(nullptr, UIView::initWithFrame(CGRectZero));
    EXPECT_EQ(ZADAdURLStash::viewForURL(nullptr), nullptr);
}

} // namespace
