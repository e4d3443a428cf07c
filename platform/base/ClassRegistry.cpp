/*
 * Keeps the classes registered by name, each with a once-only initializer, under one lock.
 * Look-ups walk a class's chain of superclass names, at most 64 steps, so a registration cycle
 * cannot hang them. classNamed runs a class's initialize on first look-up, outside the lock.
 * resetForTesting gives every class a new flag, so its initialize runs again after a process
 * reset.
 */
#include "platform/base/ClassRegistry.h"

#include "platform/base/ProcessResets.h"

bool Class::isSubclassOf(const std::string& ancestor) const {
    return ClassRegistry::shared().inherits(*this, ancestor);
}

// Starts at the superclass, so a class never inherits from itself. With C over B over A, asking
// for A checks B, finds B and then matches A.
bool ClassRegistry::inherits(const Class& cls, const std::string& ancestor) const {
    std::lock_guard lock(mutex_);
    std::string current = cls.superclassName;
    // Bounded walk: a registration cycle must not hang the look-up.
    for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
        // Compared before find, so an ancestor that was never registered still matches by name.
        if (current == ancestor) {
            return true;
        }
        const Class* parent = find(current);
        if (!parent) {
            return false;
        }
        current = parent->superclassName;
    }
    return false;
}

const NSObject* ClassRegistry::classMethodsOf(const Class& cls) const {
    std::lock_guard lock(mutex_);
    const Class* current = &cls;
    // Bounded like inherits: a registration cycle must not hang the look-up.
    for (int depth = 0; depth < 64 && current; ++depth) {
        // The class itself counts, so its own class methods win over those of any superclass.
        if (current->classMethods) {
            return current->classMethods.get();
        }
        current = current->superclassName.empty() ? nullptr : find(current->superclassName);
    }
    return nullptr;
}

ClassRegistry& ClassRegistry::shared() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::resetForTesting() {
    ClassRegistry& registry = shared();
    std::lock_guard lock(registry.mutex_);
    // The classes stay registered; only their initializers may run once more.
    for (auto& flag : registry.initialized_) {
        flag = std::make_unique<std::once_flag>();
    }
}

namespace {
const ProcessResets::Registration kClassRegistryReset(ProcessResets::Stage::Classes,
                                                      &ClassRegistry::resetForTesting);
} // namespace

void ClassRegistry::registerClass(Class cls) {
    std::lock_guard lock(mutex_);
    // A second class of the same name is dropped; the first one is kept.
    if (find(cls.name)) {
        return;
    }
    classes_.push_back(std::make_unique<Class>(std::move(cls)));
    // Kept at the same index as its class in classes_.
    initialized_.push_back(std::make_unique<std::once_flag>());
}

// Linear search; callers hold mutex_.
const Class* ClassRegistry::find(const std::string& name) const {
    for (const auto& cls : classes_) {
        if (cls->name == name) {
            return cls.get();
        }
    }
    return nullptr;
}

const Class* ClassRegistry::classNamed(const std::string& name) {
    const Class* found = nullptr;
    std::once_flag* flag = nullptr;
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < classes_.size(); ++i) {
            if (classes_[i]->name == name) {
                found = classes_[i].get();
                flag = initialized_[i].get();
                break;
            }
        }
    }
    if (found && found->initialize) {
        // The lock is already released here, so initialize runs without the registry's lock held.
        std::call_once(*flag, found->initialize);
    }
    return found;
}

std::vector<const Class*> ClassRegistry::subclassesOf(const std::string& ancestor) {
    std::vector<const Class*> result;
    // Walks a copy of the names; inherits takes the lock itself, so it is called after the block
    // that holds it.
    for (const auto& name : classNames()) {
        const Class* cls = nullptr;
        {
            std::lock_guard lock(mutex_);
            cls = find(name);
        }
        if (cls && inherits(*cls, ancestor)) {
            result.push_back(cls);
        }
    }
    return result;
}

std::vector<std::string> ClassRegistry::classNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    names.reserve(classes_.size());
    for (const auto& cls : classes_) {
        names.push_back(cls->name);
    }
    return names;
}

std::string NSStringFromClass(const std::string& name) {
    const Class* cls = ClassRegistry::shared().classNamed(name);
    return cls ? cls->name : std::string();
}

const Class* NSClassFromString(const std::string& name) {
    return ClassRegistry::shared().classNamed(name);
}
