// The options of an ad configuration: one copy per option class, the first of a class wins,
// and what is left out is said in the public log.
#include "ads/core/public/ZADCorrelator.h"
#include "ads/core/public/ZADCorrelatorAdLoaderOptions.h"
#include "ads/formats/native/ZADAdConfiguration.h"
#include "ads/render/public/ZADVideoOptions.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TaskEnvironment.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Not an ad loader option type. Its fixed description makes the "Invalid ad loader option" log
// line predictable.
class PlainObject : public NSObject {
    NS_OBJECT(PlainObject)
public:
    static std::shared_ptr<PlainObject> init() { return make<PlainObject>(); }
    std::string description() const override { return "<PlainObject 7>"; }
};

// The startMuted flag tells the first video option apart from a later one of the same class: true
// for the kept one, false for the duplicate.
std::shared_ptr<ZADVideoOptions> videoOptions(bool startMuted) {
    auto options = ZADVideoOptions::init();
    options->setStartMuted(startMuted);
    return options;
}

// The list holds a valid video option, an object of a foreign class, a second video option, a
// correlator option and null. Only the first video option and the correlator option are kept, so
// the size is 2. The other three each produce one log line, in list order.
TEST(ZADAdConfigurationTest, KeepsACopyOfTheFirstOptionOfEachClassAndLogsTheRest) {
    TaskEnvironment environment;
    CapturedLog log;
    auto first = videoOptions(true);
    auto correlatorOptions = ZADCorrelatorAdLoaderOptions::init();
    correlatorOptions->setCorrelator(ZADCorrelator::init());
    auto configuration = ZADAdConfiguration::initWithOptions(
        {first, PlainObject::init(), videoOptions(false), correlatorOptions, nullptr});
    // The application's own object may change later; the configuration keeps its copy.
    first->setStartMuted(false);
    // Pending tasks are run before the options and the log are read.
    environment.runUntilIdle();

    ASSERT_TRUE(configuration->options().has_value());
    EXPECT_EQ(configuration->options()->size(), 2u);
    auto video = configuration->optionOfClass<ZADVideoOptions>();
    ASSERT_NE(video, nullptr);
    // The kept option is a different object from the one passed in. It still reads muted after
    // `first` was unmuted, so its state was taken when the configuration was made.
    EXPECT_NE(video, first);
    EXPECT_TRUE(video->startMuted()) << "the first video option is the one kept";
    auto correlator = configuration->optionOfClass<ZADCorrelatorAdLoaderOptions>();
    ASSERT_NE(correlator, nullptr);
    // The shared_ptrs are compared by identity, so the kept correlator option refers to the very
    // correlator object set on the application's option.
    EXPECT_EQ(correlator->correlator(), correlatorOptions->correlator());
    EXPECT_THAT(log.lines(),
                ElementsAre("<Zivido> Invalid ad loader option will be ignored (<PlainObject 7>).",
                            "<Zivido> Options already provided for ZADVideoOptions. Ignoring "
                            "option object (<ZADVideoOptions>).",
                            "<Zivido> Invalid ad loader option will be ignored ((null))."));
}

TEST(ZADAdConfigurationTest, HasNoOptionsWhenNoneWasTaken) {
    TaskEnvironment environment;
    CapturedLog log;
    // An empty list gives an unset optional, not an empty list, and logs nothing.
    EXPECT_FALSE(ZADAdConfiguration::initWithOptions({})->options().has_value());
    auto onlyInvalid = ZADAdConfiguration::initWithOptions({PlainObject::init()});
    EXPECT_FALSE(onlyInvalid->options().has_value());
    EXPECT_EQ(onlyInvalid->optionOfClass<ZADVideoOptions>(), nullptr);
    environment.runUntilIdle();
    // Only the foreign object is logged, which is the single line counted here.
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
