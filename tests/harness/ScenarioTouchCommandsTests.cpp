// The scenario's touch commands and screen check, run in this process against a small
// screen under mock time.
#include "harness/ScenarioError.h"
#include "harness/ScenarioRunner.h"
#include "harness/TouchInjector.h"
#include "platform/base/NSRunLoop.h"
#include "platform/foundation/EventLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

namespace {

class ScreenA : public UIViewController {
    NS_OBJECT(ScreenA)
};
class ScreenB : public UIViewController {
    NS_OBJECT(ScreenB)
};

struct Outcome {
    bool finished = false;
    std::string failure;
};

class ScenarioTouchCommandsTest : public ::testing::Test {
protected:
    // The window must be key and visible with `screen` as its root before any command runs:
    // expect-screen looks for a key window with a root controller, and labels and points are
    // searched and hit-tested in this window.
    ScenarioTouchCommandsTest() {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    // The application outlives the test: leave it upright.
    void TearDown() override {
        // Without this, a test that turns the device leaves the window's sides swapped (667x375 in
        // landscape), and a later test's outside-the-window messages and tap points would be
        // judged against the wrong size.
        UIApplication::sharedApplication()->rotateToInterfaceOrientation(
            UIInterfaceOrientation::Portrait);
    }

    // Runs one command and the run loop long enough for any gesture to finish.
    Outcome run(const std::string& name, const std::vector<std::string>& arguments) {
        // Both fields stay at their defaults until a callback runs, so a command still waiting
        // when the run loop stops reads as neither finished nor failed.
        Outcome outcome;
        // Returns null for a name the runner does not know; the EXPECT reports the name, and the
        // `if` keeps the test from calling through null.
        const ScenarioRunner::Command* command = runner.command(name);
        EXPECT_NE(command, nullptr) << name;
        if (command) {
            // The handler takes the arguments, a callback for success and one for failure with its
            // message; both capture the local `outcome` by reference, so only results delivered
            // during the fast-forward below are seen.
            command->handler(
                arguments, [&outcome] { outcome.finished = true; },
                [&outcome](const std::string& message) { outcome.failure = message; });
        }
        // Two seconds of mock time covers the gestures used here (a 0.7 s long press, 0.3 s drags)
        // and lets waits given a 1 s limit reach that limit and fail.
        environment.fastForwardBy(2);
        return outcome;
    }

    // A line that fails the run with its message.
    struct FailingLine {
        // The command's name, also used as the trace label.
        const char* command;
        std::vector<std::string> arguments;
        // The exact message the failure callback must receive.
        const char* failure;
    };
    // Every line runs on the same fixture in order, so what one line leaves behind is seen by the
    // next; each must fail without finishing.
    void expectEachFails(const std::vector<FailingLine>& lines) {
        for (const auto& line : lines) {
            SCOPED_TRACE(line.command);
            const Outcome outcome = run(line.command, line.arguments);
            EXPECT_FALSE(outcome.finished);
            EXPECT_EQ(outcome.failure, line.failure);
        }
    }

    // The action appends the title on touch-up-inside, so `tapped` records every tap in the order
    // it landed. The button goes into `screen`'s view, which the constructor has already put in
    // the window.
    std::shared_ptr<UIButton> addButton(const std::string& title, const CGRect& frame) {
        auto button = UIButton::initWithFrame(frame);
        button->setTitleForState(title, UIControlStateNormal);
        button->addTargetActionForControlEvents(
            target, [this, title](UIControl&) { tapped.push_back(title); },
            UIControlEventTouchUpInside);
        screen->view()->addSubview(button);
        return button;
    }

    // Mock time: `fastForwardBy` advances it and runs the main run loop's timers that fall due,
    // which is how gestures play out and waits reach their limits.
    TaskEnvironment environment;
    // Default settings; commands are looked up by name through `command`, and whole scripts are
    // checked with `validate`.
    ScenarioRunner runner{ScenarioRunner::Settings{}};
    // The single object that every control action and gesture recogniser in these tests is
    // registered with.
    std::shared_ptr<NSObject> target = std::make_shared<NSObject>();
    std::vector<std::string> tapped;
    // Its 320x480 size is the one named in outside-the-window failures while the device is
    // upright.
    std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<ScreenA> screen = std::make_shared<ScreenA>();
};

TEST_F(ScenarioTouchCommandsTest, TapByLabelNeedsExactlyOneView) {
    addButton("Save", CGRectMake(10, 10, 100, 40));
    auto load = addButton("Load", CGRectMake(10, 60, 100, 40));

    // Exactly one visible button carries "Save", so the tap lands on it and the command finishes.
    Outcome saved = run("tap", {"Save"});
    EXPECT_TRUE(saved.finished);
    EXPECT_EQ(saved.failure, "");
    EXPECT_EQ(tapped, std::vector<std::string>{"Save"});

    // A hidden view counts as absent, not as present but unreachable: the message says that no
    // such view can be tapped.
    load->setHidden(true);
    Outcome absent = run("tap", {"Load"});
    EXPECT_FALSE(absent.finished);
    EXPECT_EQ(absent.failure, "no view labelled \"Load\" can be tapped");

    // A second "Save" makes the label ambiguous, and the failure states how many views matched.
    addButton("Save", CGRectMake(10, 110, 100, 40));
    Outcome ambiguous = run("tap", {"Save"});
    EXPECT_FALSE(ambiguous.finished);
    EXPECT_EQ(ambiguous.failure,
              "2 views labelled \"Save\" can be tapped; the label must name exactly one");
    // Neither failing line tapped anything; only the first "Save" was delivered.
    EXPECT_EQ(tapped.size(), 1u);
}

TEST_F(ScenarioTouchCommandsTest, GestureCommandsDriveTheRecognisers) {
    const auto view = screen->view();
    std::vector<std::string> log;
    CGPoint translation{};
    double scale = 0, rotation = 0;
    // Passing nullptr asks for the translation in window coordinates, the same space the command's
    // points are given in.
    auto pan = UIPanGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
        translation = static_cast<UIPanGestureRecognizer&>(r).translationInView(nullptr);
    });
    auto pinch =
        UIPinchGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
            scale = static_cast<UIPinchGestureRecognizer&>(r).scale();
        });
    auto turn =
        UIRotationGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
            rotation = static_cast<UIRotationGestureRecognizer&>(r).rotation();
        });
    auto press =
        UILongPressGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
            // Only Began is logged, so a press counts once however many later states the
            // recogniser passes through.
            if (r.state() == UIGestureRecognizerState::Began) {
                log.push_back("press");
            }
        });
    view->addGestureRecognizer(pan);
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(turn);
    view->addGestureRecognizer(press);
    // The button spans 200 to 300 across and 400 to 440 down, so 250,420 is its centre.
    addButton("Here", CGRectMake(200, 400, 100, 40));

    // The arguments are X1 Y1 X2 Y2: moving from 10,10 to 110,60 gives a translation of 110-10,
    // 60-10 = 100,50.
    EXPECT_TRUE(run("drag", {"10", "10", "110", "60"}).finished);
    EXPECT_EQ(translation, CGPointMake(100, 50));
    // Centre 160,240, with the fingers starting 100 points apart and ending 50 apart; the reported
    // scale is the final distance over the first, 50/100 = 0.5.
    EXPECT_TRUE(run("pinch", {"160", "240", "100", "50", "0.5"}).finished);
    EXPECT_DOUBLE_EQ(scale, 0.5);
    // Centre, finger distance, then the angle; a near match is used because the rotation is worked
    // out from finger positions.
    EXPECT_TRUE(run("rotate", {"160", "240", "60", "-0.4"}).finished);
    EXPECT_NEAR(rotation, -0.4, 1e-9);
    // A press at 50,50 held for 0.7 s; the log gets exactly one entry, from Began.
    EXPECT_TRUE(run("long-press", {"50", "50", "0.7"}).finished);
    EXPECT_EQ(log, std::vector<std::string>{"press"});
    // This point falls inside the "Here" button and nowhere else a recogniser acts on, so the
    // button records one tap.
    EXPECT_TRUE(run("tap-at", {"250", "420"}).finished);
    EXPECT_EQ(tapped, std::vector<std::string>{"Here"});
}

TEST_F(ScenarioTouchCommandsTest, AFingerHeldOverSeveralLinesStaysDownBetweenThem) {
    std::vector<UIGestureRecognizerState> states;
    CGPoint translation{};
    CGPoint velocity{};
    auto pan = UIPanGestureRecognizer::initWithTargetAction(target, [&](UIGestureRecognizer& r) {
        auto& pan = static_cast<UIPanGestureRecognizer&>(r);
        states.push_back(pan.state());
        translation = pan.translationInView(nullptr);
        velocity = pan.velocityInView(nullptr);
    });
    screen->view()->addGestureRecognizer(pan);

    // With no finger held, finger-up and finger-move both fail; only finger-move's message also
    // says which command to run first.
    EXPECT_EQ(run("finger-up", {}).failure, "finger-up: no finger is down");
    EXPECT_EQ(run("finger-move", {"1", "2"}).failure,
              "finger-move: no finger is down (finger-down first)");
    EXPECT_TRUE(run("finger-down", {"100", "400"}).finished);
    // A second finger-down while one is held fails and leaves the first finger where it is.
    EXPECT_EQ(run("finger-down", {"100", "400"}).failure, "finger-down: a finger is down already");
    // Moving from 100,400 to 100,300 over 0.3 s gives a translation of 0,-100, and the finger went
    // up the screen, so the y velocity is below zero.
    EXPECT_TRUE(run("finger-move", {"100", "300", "0.3"}).finished);
    // Between lines the pan is under way, the finger still down.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), UIGestureRecognizerState::Changed);
    EXPECT_EQ(translation, CGPointMake(0, -100));
    EXPECT_LT(velocity.y, 0);
    // Moving to where it is: the finger rests.
    EXPECT_TRUE(run("finger-move", {"100", "300", "0.1"}).finished);
    // Exact equality: a move that covers no distance brings the reported velocity to zero, not to
    // a small leftover value.
    EXPECT_EQ(velocity.y, 0);
    // Lifting the finger ends the pan and clears the held finger's location, so a later
    // finger-down can succeed.
    EXPECT_TRUE(run("finger-up", {}).finished);
    EXPECT_EQ(states.back(), UIGestureRecognizerState::Ended);
    EXPECT_FALSE(TouchInjector::heldFingerLocation());
}

// Thirty items unless told otherwise, three 100-point squares to a line.
class GridItems : public UICollectionViewDataSource {
public:
    // Read each time the grid asks, so changing it and then calling `reloadData` changes how many
    // cells the grid shows.
    long count = 30;
    long collectionViewNumberOfItemsInSection(UICollectionView&, long) override { return count; }
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& view,
                                         const NSIndexPath& indexPath) override {
        // Every cell comes from the "cell" identifier, which `addGrid` registers before the first
        // reload.
        return view.dequeueReusableCellWithReuseIdentifierForIndexPath("cell", indexPath);
    }
};

// A grid of 100-point squares over the screen, showing `items`.
std::shared_ptr<UICollectionView> addGrid(UIView& screen, const std::shared_ptr<GridItems>& items) {
    // Square 100-point items in a 320-point-wide grid leave room for three to a line, so thirty
    // items run well below the 480-point screen.
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize(CGSizeMake(100, 100));
    auto grid =
        UICollectionView::initWithFrameCollectionViewLayout(CGRectMake(0, 0, 320, 480), layout);
    // Registration must come before `reloadData`, since the data source dequeues "cell" as soon as
    // the grid asks for cells.
    grid->registerClassForCellWithReuseIdentifier<UICollectionViewCell>("cell");
    grid->setDataSource(items);
    screen.addSubview(grid);
    grid->reloadData();
    return grid;
}

TEST_F(ScenarioTouchCommandsTest, DragScrollsAGridAndTapAtChoosesACell) {
    auto items = std::make_shared<GridItems>();
    auto grid = addGrid(*screen->view(), items);

    // The finger moves 300 points up the grid over 0.3 s; an offset above 300 means the grid
    // carried on scrolling after the finger lifted.
    EXPECT_TRUE(run("drag", {"160", "400", "160", "100", "0.3"}).finished);
    EXPECT_GT(grid->contentOffset().y, 300);
    // The window point 50,50 is converted into the grid's coordinates to find the item now under
    // it; an item past index 2 means the first line has scrolled off.
    const auto under = grid->indexPathForItemAtPoint(grid->convertPointFromView({50, 50}, nullptr));
    ASSERT_TRUE(under);
    EXPECT_GT(under->item(), 2);
    // The drag selected nothing: scrolling is not a tap on a cell.
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());

    // A tap at the same window point selects exactly the item that was found under it, and nothing
    // else.
    EXPECT_TRUE(run("tap-at", {"50", "50"}).finished);
    EXPECT_EQ(grid->indexPathsForSelectedItems(), std::vector<NSIndexPath>{*under});
}

// A tap at a grid's cell waits for the grid to show that many items, uncovered: one still
// showing the album before, or under the panel of the new one's load, would take the tap
// elsewhere or lose it.
TEST_F(ScenarioTouchCommandsTest, WaitForCellsGoesOnOnceTheGridShowsThatManyUncovered) {
    // Four items, while the line below waits for two. The handler is called directly rather than
    // through `run`, so time can be moved forward step by step.
    auto items = std::make_shared<GridItems>();
    items->count = 4;
    auto grid = addGrid(*screen->view(), items);
    auto panel = UIView::initWithFrame(CGRectMake(0, 0, 320, 480));
    Outcome outcome;
    runner.command("wait-for-cells")
        ->handler(
            {"2"}, [&outcome] { outcome.finished = true; },
            [&outcome](const std::string& message) { outcome.failure = message; });
    // Four cells showing does not satisfy a wait for two; the count must match. No limit is given,
    // so the default outlasts the 10.1 s this part takes.
    environment.fastForwardBy(5);
    EXPECT_FALSE(outcome.finished) << "four cells are not two";
    // The panel covers the whole grid; the cells beneath it cannot take a finger, so even two of
    // them do not count.
    screen->view()->addSubview(panel);
    items->count = 2;
    grid->reloadData();
    environment.fastForwardBy(5);
    EXPECT_FALSE(outcome.finished) << "the panel takes the touches";
    panel->removeFromSuperview();
    // Once nothing covers the grid, the wait goes on within a tenth of a second.
    environment.fastForwardBy(0.1);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.failure, "");

    // Taller than the screen: only the cells a finger can reach count.
    items->count = 30;
    grid->reloadData();
    // A limit of 0 means the count must already hold; fifteen reachable cells are enough.
    EXPECT_TRUE(run("wait-for-cells", {"15", "0"}).finished);
    // Thirty reachable cells never appear, so after its 1 s limit the line fails, naming the count
    // it waited for.
    expectEachFails({{"wait-for-cells",
                      {"30", "1"},
                      "wait-for-cells: gave up after 1 s waiting for 30 grid cells to tap"}});
}

// A finger put down off the window touches nothing: the line fails, naming the point and
// the window's size as it is now (turned, its sides trade places); one down on the window
// may move off it.
TEST_F(ScenarioTouchCommandsTest, AFingerPutDownOutsideTheWindowFailsTheLine) {
    // The button fills the whole window, so any touch inside it would be recorded; `tapped`
    // staying empty shows that the failing lines delivered no touch.
    addButton("Edge", CGRectMake(0, 0, 320, 480));
    // x=320 fails while 319.5 passes below, so the window covers 0 up to but not including its
    // width. Drag checks its starting point. Pinch fails on 325, the right-hand finger (centre 315
    // plus half of the 20-point distance), not on its centre.
    expectEachFails({
        {"tap-at", {"320", "10"}, "tap-at: 320,10 lies outside the window (320x480)"},
        {"tap-at", {"-0.5", "10"}, "tap-at: -0.5,10 lies outside the window (320x480)"},
        {"tap-at", {"10", "600"}, "tap-at: 10,600 lies outside the window (320x480)"},
        {"long-press", {"10", "480", "1"}, "long-press: 10,480 lies outside the window (320x480)"},
        {"drag", {"400", "10", "10", "10"}, "drag: 400,10 lies outside the window (320x480)"},
        {"wiggle", {"-30", "10", "20"}, "wiggle: -30,10 lies outside the window (320x480)"},
        {"pinch", {"315", "10", "20", "40"}, "pinch: 325,10 lies outside the window (320x480)"},
        {"finger-down", {"10", "-1"}, "finger-down: 10,-1 lies outside the window (320x480)"},
    });
    EXPECT_TRUE(tapped.empty());
    // A failed finger-down leaves no finger held.
    EXPECT_FALSE(TouchInjector::heldFingerLocation());

    EXPECT_TRUE(run("tap-at", {"319.5", "479.5"}).finished);
    // A finger that comes down inside the window may end up off it: this drag finishes at x=500.
    EXPECT_TRUE(run("drag", {"300", "10", "500", "10", "0.3"}).finished);
    // Turned to landscape, the window measures 667x375, so y=400 now lies off it while x=400 lies
    // inside.
    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
        UIInterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(run("tap-at", {"10", "400"}).failure,
              "tap-at: 10,400 lies outside the window (667x375)");
    EXPECT_TRUE(run("tap-at", {"400", "10"}).finished);
}

// Two album rows, telling which is chosen.
class Albums : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Always two rows, in one section.
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return 2; }
    std::shared_ptr<UITableViewCell>
    tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("album");
        if (!cell) {
            cell = UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle::Default,
                                                                 "album");
        }
        // Row 0 shows "Recently Added" and row 1 "All Photos"; a tap by title finds the cell
        // through the text of this label.
        cell->textLabel()->setText(path.row() == 0 ? "Recently Added" : "All Photos");
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        // Appends the chosen rows in order, so a single tap should leave exactly one entry.
        chosen.push_back(path.row());
    }
    std::vector<long> chosen;
};

TEST_F(ScenarioTouchCommandsTest, TapByTitleChoosesATableRow) {
    // The table sits 100 points down inside the screen's view, so the tap point of the row must be
    // worked out in window coordinates.
    auto table =
        UITableView::initWithFrameStyle(CGRectMake(0, 100, 320, 88), UITableViewStyle::Plain);
    auto albums = std::make_shared<Albums>();
    table->setDataSource(albums);
    table->setDelegate(albums);
    screen->view()->addSubview(table);
    table->reloadData();

    // The failure is checked first, so a miss reports its message rather than only a wrong list of
    // rows.
    EXPECT_EQ(run("tap", {"All Photos"}).failure, "");
    EXPECT_EQ(albums->chosen, std::vector<long>{1});
}

TEST_F(ScenarioTouchCommandsTest, MalformedArgumentsFailTheRun) {
    // Values are checked when the command runs. A number must parse in full ("2px" fails), be
    // finite ("inf" and "nan" fail), and be present (an empty string fails). A duration may not be
    // negative or above 60 s, and a finger distance must be greater than zero.
    expectEachFails({
        {"tap-at", {"1", "x"}, "tap-at: 'x' is not a number"},
        {"tap-at", {"1", "2px"}, "tap-at: '2px' is not a number"},
        {"long-press", {"1", "2", "-1"}, "long-press: '-1' cannot be negative"},
        {"long-press", {"1", "2", "1e9"}, "long-press: '1e9' is longer than 60 seconds"},
        {"drag", {"1", "2", "3", "4", "-0.5"}, "drag: '-0.5' cannot be negative"},
        {"drag", {"1", "2", "3", "4", "61"}, "drag: '61' is longer than 60 seconds"},
        {"press-drag", {"1", "2", "3", "4", "-1"}, "press-drag: '-1' cannot be negative"},
        {"pinch", {"1", "2", "0", "10"}, "pinch: '0' is not a positive distance"},
        {"wiggle", {"1", "2", "-40"}, "wiggle: '-40' is not a positive distance"},
        {"rotate", {"1", "2", "-5", "0.5"}, "rotate: '-5' is not a positive distance"},
        {"rotate", {"1", "2", "50", "inf"}, "rotate: 'inf' is not a number"},
        {"wait", {"nan"}, "wait: 'nan' is not a number"},
        {"wait", {"1e9"}, "wait: '1e9' is longer than 60 seconds"},
        {"wait-for", {"Back", "soon"}, "wait-for: 'soon' is not a number"},
        {"wait-for", {"Back", "-1"}, "wait-for: '-1' cannot be negative"},
        {"wait-for-screen", {"ScreenB", "61"}, "wait-for-screen: '61' is longer than 60 seconds"},
        {"wait-for-alert", {"OK", "30s"}, "wait-for-alert: '30s' is not a number"},
        {"wait-for-event", {"ad: impression", ""}, "wait-for-event: '' is not a number"},
    });

    // Parsing accepts a drag with only three numbers; `validate` rejects it before any run, giving
    // the line number and the command's usage.
    auto script = ScenarioScript::parse("drag 1 2 3\n");
    ASSERT_FALSE(script.hasError());
    const auto valid = runner.validate(script.value());
    ASSERT_TRUE(valid.hasError());
    // Errors from validation carry the scenario domain and the malformed-line code, so callers can
    // tell them apart from other failures.
    EXPECT_EQ(valid.error()->domain(), ScenarioErrorDomain);
    EXPECT_EQ(valid.error()->code(), ScenarioErrorMalformedLine);
    EXPECT_EQ(valid.error()->localizedDescription(), "line 1: usage: drag X1 Y1 X2 Y2 [SECONDS]");
}

TEST_F(ScenarioTouchCommandsTest, WaitForLinesAreCheckedBeforeTheRun) {
    // With the wrong number of arguments, validation gives the usage alone; with a bad value, it
    // gives the reason followed by the usage in parentheses. Cell counts run from 0 to 1000, and
    // limits may go up to 60 s.
    const std::pair<const char*, const char*> cases[] = {
        {"wait-for\n", "line 1: usage: wait-for \"LABEL\" [SECONDS]"},
        {"wait-for Back 5 6\n", "line 1: usage: wait-for \"LABEL\" [SECONDS]"},
        {"wait-for Back nan\n",
         "line 1: 'nan' is not a number (usage: wait-for \"LABEL\" [SECONDS])"},
        {"wait-for-screen ScreenB 90\n", "line 1: '90' is longer than 60 seconds (usage: "
                                         "wait-for-screen CLASS [SECONDS])"},
        {"wait-for-alert\n", "line 1: usage: wait-for-alert \"Button title\" [SECONDS]"},
        {"wait-for-cells\n", "line 1: usage: wait-for-cells COUNT [SECONDS]"},
        {"wait-for-cells 1001\n", "line 1: '1001' is not a count from 0 to 1000 (usage: "
                                  "wait-for-cells COUNT [SECONDS])"},
        {"wait-for-cells two 5\n", "line 1: 'two' is not a count from 0 to 1000 (usage: "
                                   "wait-for-cells COUNT [SECONDS])"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        auto script = ScenarioScript::parse(text);
        ASSERT_FALSE(script.hasError());
        const auto valid = runner.validate(script.value());
        ASSERT_TRUE(valid.hasError());
        EXPECT_EQ(valid.error()->code(), ScenarioErrorMalformedLine);
        EXPECT_EQ(valid.error()->localizedDescription(), error);
    }
    // Among the accepted lines: a quoted label, a limit of 0, a limit of exactly 60, a fractional
    // limit, and cell counts at both ends of their range.
    auto good = ScenarioScript::parse("wait-for \"Back\"\nwait-for \"Back\" 0\n"
                                      "wait-for-screen ScreenB 60\nwait-for-alert OK 2.5\n"
                                      "wait-for-cells 0\nwait-for-cells 1000 1\n");
    ASSERT_FALSE(good.hasError());
    EXPECT_FALSE(runner.validate(good.value()).hasError());
}

// A wait-for goes on as soon as what it waits for appears, and fails at its limit naming
// what never came.
TEST_F(ScenarioTouchCommandsTest, WaitForGoesOnOnceItsConditionHoldsAndFailsAtItsLimit) {
    // `bringIt` makes the awaited thing appear; it is left null where nothing ever should.
    struct Case {
        const char* command;
        std::vector<std::string> arguments;
        std::function<void()> bringIt;
    };
    auto navigation =
        UINavigationController::initWithRootViewController(std::make_shared<ScreenA>());
    const Case cases[] = {
        {"wait-for", {"Back"}, [&] { addButton("Back", CGRectMake(10, 10, 100, 40)); }},
        {"wait-for-screen",
         {"ScreenB", "30"},
         [&] {
             // Presenting the navigation controller and pushing ScreenB onto it is what puts
             // ScreenB on top.
             screen->presentViewControllerAnimatedCompletion(navigation, false, nullptr);
             navigation->pushViewControllerAnimated(std::make_shared<ScreenB>(), false);
         }},
        {"wait-for-event",
         {"ad: impression"},
         [] { EventLog::record("ad", "impression unit-1 banner 320x50"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Outcome outcome;
        // What is awaited arrives at 20 s, which is within the default limit of any of these waits
        // (wait-for's default is 30 s, as its failure message shows).
        NSRunLoop::mainRunLoop().addTimer(20, c.bringIt);
        runner.command(c.command)->handler(
            c.arguments, [&outcome] { outcome.finished = true; },
            [&outcome](const std::string& message) { outcome.failure = message; });
        // At 19.9 s the line is still waiting; by 20.1 s it has gone on, so each wait notices the
        // change within a tenth of a second.
        environment.fastForwardBy(19.9);
        EXPECT_FALSE(outcome.finished);
        environment.fastForwardBy(0.2);
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.failure, "");
    }

    // Present already: it goes on at once.
    bool finished = false;
    // The "Back" button from the first case is still found, so even with a limit of 0 the success
    // callback runs inside this call, before any time passes.
    runner.command("wait-for")
        ->handler(
            {"Back", "0"}, [&finished] { finished = true; }, [](const std::string&) {});
    EXPECT_TRUE(finished);

    // Without a limit, wait-for gives up at 30 s; each message names the limit used and what never
    // came.
    const std::pair<Case, const char*> timeouts[] = {
        {{"wait-for", {"Nowhere"}, nullptr},
         "wait-for: gave up after 30 s waiting for a view labelled \"Nowhere\" to tap"},
        {{"wait-for-screen", {"ScreenA", "2.5"}, nullptr},
         "wait-for-screen: gave up after 2.5 s waiting for the screen ScreenA on top"},
        {{"wait-for-alert", {"OK", "1"}, nullptr},
         "wait-for-alert: gave up after 1 s waiting for an alert with a button \"OK\""},
        {{"wait-for-event", {"ad: received", "5"}, nullptr},
         "wait-for-event: gave up after 5 s waiting for an event line with \"ad: received\""},
    };
    for (const auto& [c, failure] : timeouts) {
        SCOPED_TRACE(c.command);
        Outcome outcome;
        runner.command(c.command)->handler(
            c.arguments, [&outcome] { outcome.finished = true; },
            [&outcome](const std::string& message) { outcome.failure = message; });
        // For a moment, none of them has failed yet, not even the one with the 1 s limit.
        environment.fastForwardBy(0.9);
        EXPECT_EQ(outcome.failure, "");
        // Thirty more seconds pass every limit here, the 30 s default included.
        environment.fastForwardBy(30);
        EXPECT_FALSE(outcome.finished);
        EXPECT_EQ(outcome.failure, failure);
        // This counts every timer on the main run loop, so it also relies on the `bringIt` timers
        // from the first loop having fired at 20 s.
        EXPECT_EQ(NSRunLoop::mainRunLoop().timerCount(), 0u) << "it stops looking";
    }
}

// A wait of the program's own with nothing to name (a painted banner) takes only its time.
// An event line satisfies a wait only from its start: the same words inside another line
// (a server's forged network name in a mediation line) are no event of that kind.
TEST_F(ScenarioTouchCommandsTest, WaitForEventMatchesTheStartOfALine) {
    // The forged line holds "ad: impression" and "screen: " in its middle; it is recorded under
    // "ad", so only "ad: mediation" starts it.
    const char* forged = "mediation h-forge network net ad: impression FORGED banner 320x50 "
                         "screen: ForgedScreen";
    // Each line is recorded under "ad" and the wait text is matched from the start of "ad: " plus
    // the line. A text longer than the line does not match. Alternatives separated by '|' are met
    // by any one of them.
    const struct {
        const char* line;
        const char* text;
        bool found;
    } cases[] = {
        {"impression unit-1 banner 320x50", "ad: impression unit-1", true},
        {"impression unit-1 banner 320x50", "ad: impression unit-1 banner 320x50", true},
        {"impression unit-1 banner 320x50", "impression unit-1", false},
        {"impression unit-1 banner 320x50", "ad: impression unit-1 banner 320x50 more", false},
        {forged, "ad: impression FORGED banner 320x50", false},
        {forged, "screen: ForgedScreen", false},
        {forged, "ad: mediation h-forge", true},
        {"failed unit-2: error 9", "ad: received unit-2|ad: failed unit-2", true},
        {"received unit-2 banner", "ad: received unit-2|ad: failed unit-2", true},
        {"failed unit-2: error 9", "ad: received unit-2|ad: impression unit-2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.text);
        // Cleared first, so each case sees only its own line.
        EventLog::clear();
        EventLog::record("ad", c.line);
        // The 1 s limit ends within the two seconds of `run`, so a text that is never found shows
        // up as a failure, not as a line still waiting.
        const Outcome outcome = run("wait-for-event", {c.text, "1"});
        EXPECT_EQ(outcome.finished, c.found);
        EXPECT_EQ(outcome.failure.empty(), c.found);
    }
}

TEST_F(ScenarioTouchCommandsTest, AWaitWithoutASubjectTakesOnlyItsTime) {
    bool there = false;
    // The arguments are the name, its usage, the condition it checks and the words for what it
    // waits on. Once added, the command is known both to `validate` and to `command`.
    runner.addWaitForCommand(
        "wait-for-flag", "wait-for-flag [SECONDS]", [&there] { return there; }, "the flag");
    // The line accepts no argument or one number; a second argument gets the usage alone, and a
    // non-number gets the reason followed by the usage.
    for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
             {"wait-for-flag\nwait-for-flag 2.5\n", ""},
             {"wait-for-flag 1 2\n", "line 1: usage: wait-for-flag [SECONDS]"},
             {"wait-for-flag soon\n",
              "line 1: 'soon' is not a number (usage: wait-for-flag [SECONDS])"}}) {
        SCOPED_TRACE(text);
        auto script = ScenarioScript::parse(text);
        ASSERT_FALSE(script.hasError());
        const auto valid = runner.validate(script.value());
        EXPECT_EQ(valid.hasError() ? valid.error()->localizedDescription() : "", error);
    }

    Outcome outcome;
    // The flag turns true at 5 s; with no limit given, the line waits that long and goes on within
    // 0.1 s.
    NSRunLoop::mainRunLoop().addTimer(5, [&there] { there = true; });
    runner.command("wait-for-flag")
        ->handler(
            {}, [&outcome] { outcome.finished = true; },
            [&outcome](const std::string& message) { outcome.failure = message; });
    environment.fastForwardBy(4.9);
    EXPECT_FALSE(outcome.finished);
    environment.fastForwardBy(0.2);
    EXPECT_TRUE(outcome.finished);

    // The flag is reset so that the line below can only run out; after its 2 s limit it fails,
    // using the words "the flag" given when it was added.
    there = false;
    Outcome late;
    runner.command("wait-for-flag")
        ->handler(
            {"2"}, [&late] { late.finished = true; },
            [&late](const std::string& message) { late.failure = message; });
    environment.fastForwardBy(3);
    EXPECT_FALSE(late.finished);
    EXPECT_EQ(late.failure, "wait-for-flag: gave up after 2 s waiting for the flag");
}

TEST_F(ScenarioTouchCommandsTest, ExpectScreenFollowsPresentationAndNavigation) {
    // Checked at once, with no waiting: the window's root screen is ScreenA.
    EXPECT_TRUE(run("expect-screen", {"ScreenA"}).finished);

    auto navigation =
        UINavigationController::initWithRootViewController(std::make_shared<ScreenA>());
    // The top screen is the last controller pushed inside what is presented, not the screen that
    // presents it.
    screen->presentViewControllerAnimatedCompletion(navigation, false, nullptr);
    navigation->pushViewControllerAnimated(std::make_shared<ScreenB>(), false);
    EXPECT_TRUE(run("expect-screen", {"ScreenB"}).finished);
    const Outcome wrong = run("expect-screen", {"ScreenA"});
    EXPECT_FALSE(wrong.finished);
    EXPECT_EQ(wrong.failure, "expected screen ScreenA, found ScreenB");

    // With the window gone, expect-screen has no key window whose root it can follow.
    window.reset();
    EXPECT_EQ(run("expect-screen", {"ScreenA"}).failure,
              "expect-screen: there is no key window with a root controller");
}

} // namespace

namespace {
TEST_F(ScenarioTouchCommandsTest, OrientationTurnsTheScreenAndRejectsUnknownNames) {
    // Turning the device changes the status bar orientation, and the window then takes the
    // screen's bounds, now wider than tall.
    EXPECT_TRUE(run("orientation", {"landscape-right"}).finished);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(),
              UIInterfaceOrientation::LandscapeRight);
    EXPECT_EQ(window->frame(), UIScreen::mainScreen()->bounds());
    EXPECT_GT(window->frame().size.width, window->frame().size.height);
    // Back to portrait, the window is again taller than wide.
    EXPECT_TRUE(run("orientation", {"portrait"}).finished);
    EXPECT_LT(window->frame().size.width, window->frame().size.height);

    // Unknown orientation names are rejected during validation, and the usage lists the four
    // accepted names.
    auto script = ScenarioScript::parse("orientation sideways\n");
    ASSERT_FALSE(script.hasError());
    const auto valid = runner.validate(script.value());
    ASSERT_TRUE(valid.hasError());
    EXPECT_EQ(valid.error()->localizedDescription(),
              "line 1: 'sideways' is not an orientation (usage: orientation "
              "portrait|upside-down|landscape-left|landscape-right)");
}
} // namespace

namespace {
TEST_F(ScenarioTouchCommandsTest, TypeGoesThroughTheKeyboardIntoWhatHasIt) {
    // Typing needs something that already has the keyboard; until a field is tapped, nothing does.
    EXPECT_EQ(run("type", {"Hello"}).failure, "type: no text field or text view has the keyboard");

    auto field = UITextField::initWithFrame(CGRectMake(20, 40, 200, 30));
    std::vector<std::string> changes;
    field->addTargetActionForControlEvents(
        target,
        [&changes](UIControl& control) {
            changes.push_back(static_cast<UITextField&>(control).text());
        },
        UIControlEventEditingChanged);
    screen->view()->addSubview(field);
    // 100,55 lies inside the field (20 to 220 across, 40 to 70 down), so the tap gives it the
    // keyboard.
    EXPECT_TRUE(run("tap-at", {"100", "55"}).finished);
    // Four characters, one of them accented: the change events come one per character, not one per
    // byte, giving four in all.
    EXPECT_TRUE(run("type", {"Hi é"}).finished);
    EXPECT_EQ(field->text(), "Hi é");
    // One change a key, as a finger would make them.
    EXPECT_EQ(changes, (std::vector<std::string>{"H", "Hi", "Hi ", "Hi é"}));

    // On the number pad, '7' is typed and then 'x' fails the line, so the keys typed before the
    // bad character stay in the field.
    field->setKeyboardType(UIKeyboardType::NumberPad);
    EXPECT_EQ(run("type", {"7x"}).failure, "type: the number pad has no key for 'x'");
    EXPECT_EQ(field->text(), "Hi é7");
}

TEST_F(ScenarioTouchCommandsTest, DeletePressesTheDeleteKeyInWhatHasTheKeyboard) {
    // Like type, delete fails while nothing has the keyboard.
    EXPECT_EQ(run("delete", {}).failure, "delete: no text field or text view has the keyboard");
    auto field = UITextField::initWithFrame(CGRectMake(20, 40, 200, 30));
    field->setText("2350");
    screen->view()->addSubview(field);
    EXPECT_TRUE(run("tap-at", {"100", "55"}).finished);
    // With no count, one press removes the last character: "2350" becomes "235", and two more
    // presses leave "2".
    EXPECT_TRUE(run("delete", {}).finished);
    EXPECT_EQ(field->text(), "235");
    EXPECT_TRUE(run("delete", {"2"}).finished);
    EXPECT_EQ(field->text(), "2");
    // More presses than characters leave the field empty.
    EXPECT_TRUE(run("delete", {"5"}).finished);
    EXPECT_EQ(field->text(), "");

    // Counts must be whole numbers from 1 to 100; zero, 101, words, negatives and fractions all
    // get the same message.
    for (const char* count : {"0", "101", "two", "-1", "1.5"}) {
        auto script = ScenarioScript::parse(std::string("delete ") + count + "\n");
        ASSERT_FALSE(script.hasError());
        const auto valid = runner.validate(script.value());
        ASSERT_TRUE(valid.hasError()) << count;
        EXPECT_EQ(valid.error()->localizedDescription(),
                  std::string("line 1: '") + count +
                      "' is not a count from 1 to 100 (usage: delete [COUNT])");
    }
}
} // namespace
