/*
 * Checks a queue of content records of bounded size. Past its capacity the oldest record goes, and
 * deduplicate removes older records that share a given record's fingerprint. The same record
 * stored twice keeps one place. contentWithHighestScore returns the best record above zero, and
 * the older one on a tie. A record's score here is its counted text length plus its sequence
 * number, as the worked comments show.
 */
#include "ads/signals/ZADContentQueue.h"

#include "ads/signals/ZADContent.h"
#include "tests/support/TaskEnvironment.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ZADContentQueueTest : public ::testing::Test {
protected:
    // A record of walk `sequenceNumber` whose fingerprint and score follow from the text.
    static std::shared_ptr<ZADContent> record(uint64_t sequenceNumber, const std::string& text) {
        auto content = ZADContent::initWithSequenceNumber(sequenceNumber);
        content->updateContentWithText(text);
        return content;
    }

    TaskEnvironment environment;
    TestHome home;
};

TEST_F(ZADContentQueueTest, TheEleventhRecordPushesOutTheOldest) {
    auto queue = ZADContentQueue::initWithQueueSize(10);
    for (uint64_t number = 1; number <= 11; ++number) {
        queue->enqueueContent(record(number, "walk number " + std::to_string(number)));
    }
    // Eleven records go into ten places, so number 1, the oldest, is the one pushed out.
    EXPECT_EQ(queue->sequenceNumbers(), (std::vector<uint64_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(queue->contentWithSequenceNumber(1), nullptr);
    EXPECT_EQ(queue->contentWithSequenceNumber(11)->sequenceNumber(), 11u);

    // Nothing is kept by a queue of no size, nor is a null record.
    auto none = ZADContentQueue::initWithQueueSize(0);
    none->enqueueContent(record(1, "some longer text"));
    none->enqueueContent(nullptr);
    EXPECT_TRUE(none->sequenceNumbers().empty());
    EXPECT_EQ(none->contentWithHighestScore(), nullptr);
}

TEST_F(ZADContentQueueTest, AnOlderRecordWithTheSameFingerprintGoes) {
    auto queue = ZADContentQueue::initWithQueueSize(10);
    queue->enqueueContent(record(1, "the same screen text"));
    queue->enqueueContent(record(2, "another screen text"));
    auto again = record(3, "the same screen text");
    // Called before storing, so record 1, which has the same fingerprint, goes and record 2 stays.
    queue->deduplicate(again);
    queue->enqueueContent(again);
    EXPECT_EQ(queue->sequenceNumbers(), (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(queue->contentWithSequenceNumber(3), again);

    // A record stored again keeps one place.
    queue->enqueueContent(again);
    EXPECT_EQ(queue->sequenceNumbers(), (std::vector<uint64_t>{2, 3}));
}

TEST_F(ZADContentQueueTest, TheBestScoreAboveZeroIsServedUntilServingWearsItDown) {
    auto queue = ZADContentQueue::initWithQueueSize(10);
    EXPECT_EQ(queue->contentWithHighestScore(), nullptr);
    auto shorter = record(1, "a short text here");          // 17 + 1
    auto longer = record(2, "a somewhat longer text here"); // 27 + 2
    queue->enqueueContent(shorter);
    queue->enqueueContent(longer);
    EXPECT_EQ(queue->contentWithHighestScore(), longer);
    // Serving drops 29 below zero, leaving the shorter record's 18 as the best.
    longer->deductServedPenalty();
    EXPECT_EQ(queue->contentWithHighestScore(), shorter);
    shorter->deductServedPenalty();
    // Both scores now fall below zero, so nothing is served.
    EXPECT_EQ(queue->contentWithHighestScore(), nullptr);

    // Of equal scores, the older.
    auto first = record(1, "abcdefghi");
    auto second = record(2, "abcdefgh");
    auto even = ZADContentQueue::initWithQueueSize(10);
    // The newer record is stored first, so the tie is broken by sequence number, not by the order
    // of storing.
    even->enqueueContent(second);
    even->enqueueContent(first);
    EXPECT_EQ(even->contentWithHighestScore(), first);
}

} // namespace
