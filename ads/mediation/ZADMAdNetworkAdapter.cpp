/*
 * Checks the adapter names the server sends, at the level of classes. Each name is looked up with
 * NSClassFromString and then tested against the class registry, either for conformance to
 * ZADMAdNetworkAdapter::ClassMethods or for conformance to the reward-based video adapter's class
 * methods. availableAdapterNamesAmong merges the built-in names with the candidates in a std::set,
 * which removes duplicates and keeps the names in lexicographic order. It then keeps only the
 * names whose classes pass.
 */
#include "ads/mediation/ZADMAdNetworkAdapter.h"

#include "ads/mediation/ZADMRewardBasedVideoAdNetworkAdapter.h"
#include "platform/base/ClassRegistry.h"

const std::vector<std::string>& ZADMAdNetworkAdapter::builtInAdapterNames() {
    // A function-local static is built once, on the first call. Its reference stays valid for the
    // life of the program, which the iterator pair below relies on.
    static const std::vector<std::string> names = {"ZADMAdapterZividoVaZerAds",
                                                   "ZADMAdapterCustomEvents", "ZADMAdapterHTML",
                                                   "ZADMAdURLAdapter"};
    return names;
}

const ZADMAdNetworkAdapter::ClassMethods*
ZADMAdNetworkAdapter::adapterClassMethods(const Class& cls) {
    return ClassRegistry::shared().classConformingTo<ClassMethods>(cls);
}

std::set<std::string>
ZADMAdNetworkAdapter::availableAdapterNamesInSet(const std::set<std::string>& names) {
    std::set<std::string> available;
    for (const auto& name : names) {
        // A name with no class is dropped. So is a class that conforms only to the reward-based
        // interface, because adapterClassMethods asks for ClassMethods alone.
        if (const Class* cls = NSClassFromString(name); cls && adapterClassMethods(*cls)) {
            available.insert(name);
        }
    }
    return available;
}

bool ZADMAdNetworkAdapter::classIsAdapterClass(const Class& cls) {
    return adapterClassMethods(cls) ||
           ClassRegistry::shared()
               .classConformingTo<ZADMRewardBasedVideoAdNetworkAdapter::ClassMethods>(cls);
}

bool ZADMAdNetworkAdapter::classImplementsCurrentAdapterAPI(const Class& cls) {
    const auto& registry = ClassRegistry::shared();
    // A reward-based video adapter class counts as current without any check of its selectors.
    if (registry.classConformingTo<ZADMRewardBasedVideoAdNetworkAdapter::ClassMethods>(cls)) {
        return true;
    }
    // Either the banner selector or the interstitial selector is enough. A class that does not
    // conform to ZADMInstanceSelectors gives null, and so false.
    const auto* selectors = registry.classConformingTo<ZADMInstanceSelectors>(cls);
    return selectors && (selectors->instancesRespondToSelector("getBannerWithSize:") ||
                         selectors->instancesRespondToSelector("getInterstitial"));
}

std::vector<std::string>
ZADMAdNetworkAdapter::availableAdapterNamesAmong(const std::vector<std::string>& candidates) {
    // Both calls return the same static vector, so begin and end belong to one range.
    std::set<std::string> names(builtInAdapterNames().begin(), builtInAdapterNames().end());
    names.insert(candidates.begin(), candidates.end());
    const auto available = availableAdapterNamesInSet(names);
    return {available.begin(), available.end()};
}
