/*
 * Tests the view hierarchy traverser on a five-view tree. The global queues are in manual mode, so
 * the test runs background tasks one at a time. The fixture records, for each visit, the view's
 * name and its traversal number, plus every completion flag. The cases cover depth-first visits at
 * one view per background turn, walks that are refused at once, a view removed before its turn,
 * and a traverser released partway through a walk.
 */
#include "ads/signals/ZADViewHierarchyTraverser.h"

#include "platform/dispatch/GlobalThreadPool.h"
#include "platform/uikit/UIView.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

class ZADViewHierarchyTraverserTest : public ::testing::Test {
protected:
    // The names map turns raw view pointers back into names, so the visit callback can record
    // readable order.
    ZADViewHierarchyTraverserTest() {
        // root -> a (a1, a2), b
        for (const char* name : {"root", "a", "a1", "a2", "b"}) {
            views[name] = UIView::alloc();
            names[views[name].get()] = name;
        }
        views["root"]->addSubview(views["a"]);
        views["root"]->addSubview(views["b"]);
        views["a"]->addSubview(views["a1"]);
        views["a"]->addSubview(views["a2"]);
    }

    void traverse(const std::shared_ptr<UIView>& root) {
        traverser->traverseViewTraversalBlockCompletionBlock(
            root,
            [this](const std::shared_ptr<UIView>& view, long traversal) {
                visited.push_back(names[view.get()]);
                traversals.push_back(traversal);
            },
            [this](bool finished) { completions.push_back(finished); });
    }
    // One turn of the background queue, then the main loop until idle.
    void step() {
        GlobalThreadPool::shared().runNextTask();
        environment.runMainLoopUntilIdle();
    }

    // In manual mode, background tasks run only when step calls runNextTask, which lets each visit
    // be counted.
    TaskEnvironment environment{TaskEnvironment::GlobalQueues::Manual};
    std::shared_ptr<ZADViewHierarchyTraverser> traverser = ZADViewHierarchyTraverser::init();
    std::map<std::string, std::shared_ptr<UIView>> views;
    std::map<const UIView*, std::string> names;
    std::vector<std::string> visited;
    std::vector<long> traversals;
    std::vector<bool> completions;
};

TEST_F(ZADViewHierarchyTraverserTest, VisitsOneViewPerTurnOfTheMainLoopDepthFirst) {
    traverse(views["root"]);
    EXPECT_TRUE(traverser->traversing());
    EXPECT_EQ(traverser->sequenceNumber(), 1);
    // Each visit waits for its turn on the background queue: the main loop alone never
    // gets further than one view.
    environment.runMainLoopUntilIdle();
    EXPECT_TRUE(visited.empty());
    for (size_t expected = 1; expected <= 5; ++expected) {
        step();
        EXPECT_EQ(visited.size(), expected);
        environment.runMainLoopUntilIdle();
        EXPECT_EQ(visited.size(), expected);
    }
    // At each level the last subview added is visited first: b before a, and a2 before a1.
    EXPECT_EQ(visited, (std::vector<std::string>{"root", "b", "a", "a2", "a1"}));
    EXPECT_EQ(traversals, (std::vector<long>(5, 1)));
    EXPECT_TRUE(completions.empty());
    // One more background turn after the fifth visit is what delivers the completion.
    step();
    EXPECT_EQ(completions, (std::vector<bool>{true}));
    EXPECT_FALSE(traverser->traversing());

    // The next walk has the next number.
    traverse(views["a"]);
    // runUntilIdle drains both queues, and the second walk's visits carry number 2.
    environment.runUntilIdle();
    EXPECT_EQ(traversals.back(), 2);
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(ZADViewHierarchyTraverserTest, AWalkThatCannotStartCompletesWithFalse) {
    traverse(views["root"]);
    // Three walks cannot start: one while a walk is already running, one with a null root, and one
    // with a null visit block. Each completes false on the main loop before any view is visited.
    traverse(views["b"]); // while the first runs
    traverse(nullptr);
    traverser->traverseViewTraversalBlockCompletionBlock(
        views["root"], nullptr, [this](bool finished) { completions.push_back(finished); });
    environment.runMainLoopUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{false, false, false}));
    environment.runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(visited.size(), 5u);
    // Refused walks do not use up a sequence number.
    EXPECT_EQ(traverser->sequenceNumber(), 1);
}

TEST_F(ZADViewHierarchyTraverserTest, AViewGoneBeforeItsTurnIsPassedOver) {
    traverse(views["root"]);
    step(); // root
    step(); // b
    step(); // a: a1 and a2 wait their turn
    // Index 1 is a2, the second subview added to a. With a2 out of both the tree and the map, its
    // pending visit is skipped and the walk still finishes true.
    views["a"]->subviews()[1]->removeFromSuperview();
    views.erase("a2");
    environment.runUntilIdle();
    EXPECT_EQ(visited, (std::vector<std::string>{"root", "b", "a", "a1"}));
    EXPECT_EQ(completions, (std::vector<bool>{true}));
}

TEST_F(ZADViewHierarchyTraverserTest, AWalkWhoseTraverserWentEndsUnheard) {
    traverse(views["root"]);
    step();
    // After the traverser is released, no further view is visited and no completion is reported.
    traverser = nullptr;
    environment.runUntilIdle();
    EXPECT_EQ(visited, (std::vector<std::string>{"root"}));
    EXPECT_TRUE(completions.empty());
}

} // namespace
