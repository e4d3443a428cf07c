/*
 * Keeps a dictionary of statistics behind a per-instance serial queue. Changes are posted to the
 * queue asynchronously through modify, reads wait on it, and a notifying change queues one
 * delegate callback that covers every change posted before that callback runs. The delegate is
 * held weakly and is called on its own notification queue. didFinishModifying closes the
 * dictionary to changes, waits for callbacks already sent and drops the delegate; reads still work
 * afterwards.
 */
#include "ads/signals/ZADStatisticDictionary.h"

#include "platform/foundation/NSJSONSerialization.h"

#include <cstdio>

ZADStatisticDictionary::ZADStatisticDictionary(const std::string& label)
    : serialQueue_(dispatch_queue_create(label, DISPATCH_QUEUE_SERIAL)), label_(label) {}

std::shared_ptr<ZADStatisticDictionary> ZADStatisticDictionary::initWithQueueLabelDelegate(
    const std::string& label, std::weak_ptr<ZADStatisticDictionaryDelegate> delegate) {
    auto dictionary = make<ZADStatisticDictionary>(label);
    dictionary->delegate_.store(std::move(delegate));
    return dictionary;
}

std::shared_ptr<ZADStatisticDictionary>
ZADStatisticDictionary::initWithDelegate(std::weak_ptr<ZADStatisticDictionaryDelegate> delegate) {
    return initWithQueueLabelDelegate(kDefaultQueueLabel, std::move(delegate));
}

std::shared_ptr<ZADStatisticDictionary> ZADStatisticDictionary::init() {
    return initWithDelegate({});
}

void ZADStatisticDictionary::modify(std::function<void(PlistValue::Dictionary&)> change,
                                    bool notify) {
    dispatch_async(serialQueue_,
                   [self = self<ZADStatisticDictionary>(), change = std::move(change), notify] {
                       // Once didFinishModifying has run, later changes are dropped without
                       // notice.
                       if (!*self->allowDictionaryModification_) {
                           return;
                       }
                       change(*self->statistics_);
                       // Three notifying changes posted quickly queue only one callback, since the
                       // flag stays set until the notification block runs behind them.
                       if (!notify || *self->hasEnqueuedNotificationBlock_) {
                           return;
                       }
                       *self->hasEnqueuedNotificationBlock_ = true;
                       dispatch_async(self->serialQueue_, [self] {
                           *self->hasEnqueuedNotificationBlock_ = false;
                           // A delegate already gone, or one without a notification queue, gets
                           // nothing.
                           auto delegate = self->delegate();
                           if (!delegate) {
                               return;
                           }
                           if (auto queue = delegate->notificationQueue()) {
                               dispatch_async(queue, [delegate, self] {
                                   delegate->didUpdateStatisticDictionary(self);
                               });
                           }
                       });
                   });
}

void ZADStatisticDictionary::setObjectForKeyShouldNotifyDelegate(PlistValue value,
                                                                 const std::string& key,
                                                                 bool notify) {
    modify(
        [value = std::move(value), key](PlistValue::Dictionary& statistics) {
            // A null value removes the key rather than storing null.
            if (value.isNull()) {
                statistics.erase(key);
            } else {
                statistics[key] = value;
            }
        },
        notify);
}

PlistValue ZADStatisticDictionary::objectForKeyedSubscript(const std::string& key) const {
    PlistValue value;
    // Being on the same serial queue, a read sees every change posted earlier from the calling
    // thread; an absent key gives a default PlistValue.
    dispatch_sync(serialQueue_, [&] {
        if (auto found = statistics_->find(key); found != statistics_->end()) {
            value = found->second;
        }
    });
    return value;
}

void ZADStatisticDictionary::addNumberToNumberForKeyShouldNotifyDelegate(int64_t amount,
                                                                         const std::string& key,
                                                                         bool notify) {
    modify(
        [amount, key](PlistValue::Dictionary& statistics) {
            auto found = statistics.find(key);
            if (found == statistics.end()) {
                // An absent key starts at the amount. A real or text value under the key is left
                // unchanged, so adding 2 to 1.5 does nothing.
                statistics[key] = PlistValue(static_cast<long long>(amount));
            } else if (found->second.type() == PlistValue::Type::Integer) {
                found->second =
                    PlistValue(static_cast<long long>(found->second.integerValue() + amount));
            }
        },
        notify);
}

void ZADStatisticDictionary::addObjectToArrayWithKeyShouldNotifyDelegate(PlistValue value,
                                                                         const std::string& key,
                                                                         bool notify) {
    modify(
        [value = std::move(value), key](PlistValue::Dictionary& statistics) {
            auto found = statistics.find(key);
            if (found == statistics.end()) {
                statistics[key] = PlistValue(PlistValue::Array{value});
            } else if (const auto* array = found->second.array()) {
                // The array is copied, extended and stored back; a non-array value stays as it is.
                PlistValue::Array longer = *array;
                longer.push_back(value);
                found->second = PlistValue(std::move(longer));
            }
        },
        notify);
}

PlistValue::Dictionary ZADStatisticDictionary::dictionary() const {
    PlistValue::Dictionary copy;
    dispatch_sync(serialQueue_, [&] { copy = *statistics_; });
    return copy;
}

void ZADStatisticDictionary::didFinishModifying() {
    // After this returns, every change posted earlier has run and later ones are refused.
    dispatch_sync(serialQueue_, [&] { *allowDictionaryModification_ = false; });
    // Any notification block queued by those changes sits ahead of this one, so it has posted its
    // callback before the empty block is sent to wait behind it.
    dispatch_sync(serialQueue_, [&] {
        // Notifications already posted to the delegate run before it is let go.
        if (auto delegate = this->delegate()) {
            if (auto queue = delegate->notificationQueue()) {
                dispatch_sync(queue, [] {});
            }
        }
    });
    setDelegate({});
}

std::shared_ptr<ZADStatisticDictionaryDelegate> ZADStatisticDictionary::delegate() const {
    return delegate_.load().lock();
}

void ZADStatisticDictionary::setDelegate(std::weak_ptr<ZADStatisticDictionaryDelegate> delegate) {
    delegate_.store(std::move(delegate));
}

std::string ZADStatisticDictionary::description() const {
    const PlistValue contents(dictionary());
    std::string text;
    // Pretty JSON when the contents serialize, else the dictionary's own description.
    if (auto json = NSJSONSerialization::dataWithJSONObjectOptionsError(
            contents, NSJSONWritingPrettyPrinted, nullptr)) {
        text.assign(json->begin(), json->end());
    } else {
        text = contents.description();
    }
    char head[160];
    std::snprintf(head, sizeof head, "<%s: %p>\nqueue: %s\nstatistics: ", className().c_str(),
                  static_cast<const void*>(this), label_.c_str());
    return head + text;
}
