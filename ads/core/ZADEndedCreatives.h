// The creatives whose page was ended in this launch for going past a bound of the web engine
// (the memory a web process may hold, the home's web storage budget): such a creative does
// the same each time it is shown, so no slot and no mediated network shows it again until
// the next launch. A creative is known by its HTML's digest, and by its source: the ad unit
// it answered and, for a mediated ad, the unit's network that gave it. Neither its ad URL
// nor its HTML alone would do: an ad URL carries every parameter of its request, and a
// creative's HTML may change at each load (a cache-buster, a macro filled per request), so
// once a source's creative went past a bound, that source is held back for the launch.
//
// One record for the launch, kept on the main thread; it holds at most kMaximumCreatives
// creatives (the oldest go first), as each costs a page past a bound to add.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class ZADEndedCreatives {
public:
    static constexpr size_t kMaximumCreatives = 256;

    static ZADEndedCreatives& ofThisLaunch();
    // Forgets every creative (between tests).
    static void resetForTesting();

    // The source of an ad the ad server answered for `adUnitID`, or of one a network of the
    // unit's mediation gave (`network` its identifier): empty without a unit.
    static std::string sourceOf(const std::string& adUnitID, const std::string& network = {});

    void add(const std::string& html, const std::string& source);
    // Whether the HTML, or anything from the source, went past a bound in this launch.
    bool contains(const std::string& html, const std::string& source) const;

private:
    using Digest = std::array<uint8_t, 16>;
    static Digest digestOf(const std::string& text);
    struct Creative {
        Digest html;
        Digest source;
        bool hasSource;
    };

    std::deque<Creative> creatives_;
};
