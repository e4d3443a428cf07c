// The creatives whose page was ended in this launch for going past a bound of the web engine
// (the memory a web process may hold, the home's web storage budget): such a creative does
// the same each time it is shown, so no slot and no mediated network shows it again until
// the next launch. A creative is the page the ad server answered, known by its HTML's digest:
// an ad URL carries every parameter of its request and differs at each load of the same
// creative, while the HTML is the creative itself.
//
// One record for the launch, kept on the main thread; it holds at most kMaximumCreatives
// digests (the oldest go first), as each costs a page past a bound to add.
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

    void add(const std::string& html);
    bool contains(const std::string& html) const;

private:
    using Digest = std::array<uint8_t, 16>;
    static Digest digestOf(const std::string& html);

    std::deque<Digest> digests_;
};
