/*
 * Checks a scenario's lines and then plays them against the running app, one command at a time.
 * The constructor fills a table, keyed by name, with commands that each hold an argument count
 * range, a usage text, a handler and an optional check. validate uses the counts and checks before
 * anything runs. startAfterLaunch stores the script and, once launching ends, calls runFrom, which
 * hands each command a `next` that queues the following index on the main queue and a `fail` that
 * ends the app with kExitFailed. After the last command the end checks run, and the app ends with
 * 0 or kExitFailed; relaunch ends the process and resumes at the following line.
 */
#include "harness/ScenarioRunner.h"

#include "harness/ScenarioError.h"

#include "harness/TouchInjector.h"
#include "platform/base/Clock.h"
#include "platform/base/NSRunLoop.h"
#include "platform/base/ProcessEnd.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/EventLog.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/AlertPanelView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {
// The controllers on screen: each with its children indented, and what it presents after
// "presents".
std::string controllerTree(const UIViewController& controller, const std::string& indent) {
    // Children go two spaces deeper, and a presented controller goes under a "presents" line at
    // the same depth: for a root Nav whose child A presents B, this gives "Nav", "  A", "
    // presents", "    B".
    std::string text = indent + controller.className() + "\n";
    for (const auto& child : controller.childViewControllers()) {
        text += controllerTree(*child, indent + "  ");
    }
    if (auto presented = controller.presentedViewController()) {
        text += indent + "presents\n" + controllerTree(*presented, indent + "  ");
    }
    return text;
}
// Where a finger would tap the button of that title on the visible alert: a presented
// alert controller, or else the front-most classic alert view.
ErrorOr<CGPoint> alertButtonPoint(const std::string& title) {
    // With no key window, topMostPresentedBy is given nullptr and only the classic alert search is
    // skipped as well.
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto top =
        UIViewController::topMostPresentedBy(window ? window->rootViewController() : nullptr);
    std::shared_ptr<AlertPanelView> panel;
    std::string alertTitle;
    // A presented alert controller takes precedence; its view must itself be the AlertPanelView,
    // or no panel is found.
    if (auto alert = std::dynamic_pointer_cast<UIAlertController>(top)) {
        panel = std::dynamic_pointer_cast<AlertPanelView>(alert->view());
        alertTitle = alert->title();
    } else if (window) {
        auto subviews = window->subviews();
        // Subviews are walked from last to first, so the front-most alert view is tried first, and
        // the loop stops at the first alert holding a panel.
        for (auto it = subviews.rbegin(); it != subviews.rend() && !panel; ++it) {
            if (auto alert = std::dynamic_pointer_cast<UIAlertView>(*it)) {
                alertTitle = alert->title();
                for (const auto& subview : alert->subviews()) {
                    // When an alert view holds several panels, the last one among its subviews is
                    // used.
                    if (auto found = std::dynamic_pointer_cast<AlertPanelView>(subview)) {
                        panel = found;
                    }
                }
            }
        }
    }
    // These errors are CommandFailed rather than MalformedLine because they depend on what is on
    // screen at run time, not on the line's words.
    if (!panel) {
        return makeError(ScenarioErrorDomain, ScenarioErrorCommandFailed,
                         "there is no alert on screen to tap '" + title + "' on");
    }
    auto rect = panel->buttonRectForTitle(title);
    if (!rect) {
        return makeError(ScenarioErrorDomain, ScenarioErrorCommandFailed,
                         "the alert '" + alertTitle + "' has no button '" + title + "'");
    }
    // The button's centre is moved out of the panel's coordinates, the coordinates playGesture
    // checks against the key window's bounds.
    return panel->convertPointToView(CGPointMake(CGRectGetMidX(*rect), CGRectGetMidY(*rect)),
                                     nullptr);
}

// The screen the user sees: the key window's root, followed through what it presents and,
// for a navigation controller, its top screen.
std::shared_ptr<UIViewController> topScreen(std::shared_ptr<UIViewController> controller) {
    // A presented controller wins over a navigation controller's top: a navigation controller
    // whose top screen presents a modal yields the modal, and the walk goes on from there.
    while (controller) {
        if (auto presented = controller->presentedViewController()) {
            controller = std::move(presented);
        } else if (const auto navigation =
                       std::dynamic_pointer_cast<UINavigationController>(controller);
                   navigation && navigation->topViewController()) {
            controller = navigation->topViewController();
        } else {
            break;
        }
    }
    return controller;
}

// The arguments as numbers, one of each kind; an error names the first word that is not
// one, or not in its kind's range.
ErrorOr<std::vector<double>> numbers(const std::vector<std::string>& arguments,
                                     const std::vector<ScenarioRunner::Number>& kinds) {
    using Number = ScenarioRunner::Number;
    // Every error here is MalformedLine, so at validation it names the line as ill-written, not as
    // a failed command.
    const auto malformed = [](const std::string& problem) {
        return makeError(ScenarioErrorDomain, ScenarioErrorMalformedLine, problem);
    };
    // Only the upper count is checked here; fewer words are allowed, and callers give defaults to
    // the missing trailing numbers or rely on the command's minimum.
    if (arguments.size() > kinds.size()) {
        return malformed("takes at most " + std::to_string(kinds.size()) + " numbers");
    }
    std::vector<double> values;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        double value = 0;
        // from_chars neither skips spaces nor accepts a leading '+', and the end test rejects
        // trailing text: "3s" stops at 's' and fails. "inf" and "nan" parse, but isfinite rejects
        // them.
        const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (status != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
            return malformed("'" + word + "' is not a number");
        }
        // Only Distance, Seconds and their limits are range-checked; Coordinate and Angle accept
        // any finite value, negative included.
        if (kinds[i] == Number::Distance && value <= 0) {
            return malformed("'" + word + "' is not a positive distance");
        }
        // "-0" reads as a negative zero, which compares equal to zero: its sign says it.
        if (kinds[i] == Number::Seconds && std::signbit(value)) {
            return malformed("'" + word + "' cannot be negative");
        }
        // Zero seconds passes; kMaxSeconds itself passes too, since only larger values fail.
        if (kinds[i] == Number::Seconds && value > ScenarioRunner::kMaxSeconds) {
            return malformed("'" + word + "' is longer than " +
                             std::to_string(int(ScenarioRunner::kMaxSeconds)) + " seconds");
        }
        values.push_back(value);
    }
    return values;
}

// Checks that the arguments are numbers of those kinds.
ScenarioRunner::Check numbersCheck(std::vector<ScenarioRunner::Number> kinds) {
    // The parsed values are dropped: only whether the words parse matters at validation.
    return [kinds = std::move(kinds)](const std::vector<std::string>& arguments) -> ErrorOr<void> {
        TRY(numbers(arguments, kinds));
        return {};
    };
}

// A count from `least` to `most` written in plain digits, or an error saying it is not one.
ErrorOr<int> countIn(const std::string& word, int least, int most) {
    // At most four plain digits, so stoi cannot overflow or meet a sign or space; "0012" reads as
    // 12, and "12345" fails even when `most` is larger.
    const bool digits =
        !word.empty() && word.size() <= 4 &&
        std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(word) < least || std::stoi(word) > most) {
        return makeError(ScenarioErrorDomain, ScenarioErrorMalformedLine,
                         "'" + word + "' is not a count from " + std::to_string(least) + " to " +
                             std::to_string(most));
    }
    return std::stoi(word);
}

// A screenshot is written as NAME.png into the shots folder: the name must stay a plain
// file name there, whatever the scenario says (a scenario holds no control characters).
ErrorOr<void> checkShotName(const std::string& name) {
    // What the atomic write can put in place (its temporary's name, longer, must fit NAME_MAX
    // too), less ".png".
    const size_t longest = NSData::longestWritableName() - 4;
    // Shot-name errors are MalformedLine, as the name is checked when the scenario is validated as
    // well as when the shot is taken.
    const auto refused = [](const std::string& why) {
        return makeError(ScenarioErrorDomain, ScenarioErrorMalformedLine,
                         "a screenshot name " + why);
    };
    // Empty is refused first, so the front() test below always has a character.
    if (name.empty()) {
        return refused("cannot be empty");
    }
    if (name.size() > longest) {
        return refused("has at most " + std::to_string(longest) + " bytes");
    }
    // A leading '.' rules out ".", ".." and hidden files; "../x" is already refused for its '/'.
    if (name.find('/') != std::string::npos || name.front() == '.') {
        return refused("is a plain file name, without '/' or a leading '.', not " + name);
    }
    return {};
}

// Plays a gesture for command `name`: the scenario goes on once the fingers lifted. A
// finger put down outside the key window would touch nothing and the line would pass
// unnoticed: the scenario fails instead.
void playGesture(const std::string& name, const TouchGesture& gesture, ScenarioRunner::Next next,
                 const std::function<void(const std::string&)>& fail) {
    // Each gesture is checked against the key window as it is when the line runs, not as it was at
    // validation.
    const auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) {
        fail("there is no key window to touch");
        return;
    }
    const CGRect bounds = window->bounds();
    // Only fingers going down are checked: a drag may move or lift outside the window once it
    // began inside it.
    for (const auto& frame : gesture.frames()) {
        for (const auto& finger : frame.fingers) {
            if (finger.phase == UITouchPhase::Began &&
                !CGRectContainsPoint(bounds, finger.location)) {
                // A longer message, such as one with a long command name, is cut at 159 characters
                // by snprintf.
                char text[160];
                std::snprintf(text, sizeof text, "%s: %g,%g lies outside the window (%gx%g)",
                              name.c_str(), finger.location.x, finger.location.y, bounds.size.width,
                              bounds.size.height);
                fail(text);
                return;
            }
        }
    }
    // The injector is handed `next` and calls it once the fingers lift; a false return means it
    // could not play the gesture, and `next` is then never called.
    if (!TouchInjector::performAsync(gesture, std::move(next))) {
        fail("there is no key window to touch");
    }
}

// A wait for a condition in progress: it is looked at again on a run-loop timer until it
// holds (the scenario goes on) or the deadline on the run loop's clock has passed.
struct ConditionWait {
    // Looked at once per poll, from the run loop's timer.
    std::function<bool()> holds;
    // An absolute time on Clock's monotonic clock, in seconds: the start time plus the limit.
    double deadline = 0;
    ScenarioRunner::Next next;
    std::function<void(const std::string&)> fail;
    // The message passed to fail at the deadline, built once when the wait starts.
    std::string failure;
};

// The condition is looked at before the deadline, so one that holds on the last poll still passes;
// with a limit of 0 the first look decides, calling next or fail at once without a timer.
void lookAgainUntilDeadline(const std::shared_ptr<ConditionWait>& wait) {
    if (wait->holds()) {
        wait->next();
        return;
    }
    if (Clock::current().monotonicNow() >= wait->deadline) {
        wait->fail(wait->failure);
        return;
    }
    // The timer's closure holds the shared pointer, which keeps the wait alive between polls;
    // nothing else keeps it.
    NSRunLoop::mainRunLoop().addTimer(ScenarioRunner::kWaitForPollSeconds,
                                      [wait] { lookAgainUntilDeadline(wait); });
}
} // namespace

// The built-in commands are in the table as soon as the runner exists, so validate and command()
// see them before any other registration.
ScenarioRunner::ScenarioRunner(Settings settings) : settings_(std::move(settings)) {
    addBuiltInCommands();
}

void ScenarioRunner::addCommand(const std::string& name, Command command) {
    // A name already in the table is replaced, so the last registration under a name wins.
    commands_[name] = std::move(command);
}

// Null for a name not in the table; the pointer leads into the table itself.
const ScenarioRunner::Command* ScenarioRunner::command(const std::string& name) const {
    const auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : &found->second;
}

// Stops at the first faulty line. Counts are checked before a command's check, so a check may read
// arguments[0] whenever the minimum is 1: "wait" alone gives "line N: usage: wait SECONDS", and
// "wait x" gives "line N: 'x' is not a number (usage: wait SECONDS)".
ErrorOr<void> ScenarioRunner::validate(const ScenarioScript& script) const {
    for (const auto& command : script.commands()) {
        auto found = commands_.find(command.name);
        const auto malformed = [&](const std::string& problem) {
            return makeError(ScenarioErrorDomain, ScenarioErrorMalformedLine,
                             "line " + std::to_string(command.line) + ": " + problem);
        };
        if (found == commands_.end()) {
            return malformed("unknown command '" + command.name + "'");
        }
        size_t count = command.arguments.size();
        if (count < found->second.minArguments || count > found->second.maxArguments) {
            return malformed("usage: " + found->second.usage);
        }
        if (found->second.check) {
            if (auto checked = found->second.check(command.arguments); checked.hasError()) {
                return malformed(checked.error()->localizedDescription() +
                                 " (usage: " + found->second.usage + ")");
            }
        }
    }
    return {};
}

// The lambdas below hold `this`, so the runner must outlive the whole run.
void ScenarioRunner::startAfterLaunch(ScenarioScript script) {
    script_ = std::move(script);
    // The run's account on standard output: each event the platform publishes, one line.
    EventLog::setObserver([](const std::string& line) {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    });
    launchObserver_ =
        NSNotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            UIApplicationDidFinishLaunchingNotification, nullptr, nullptr,
            [this](const NSNotification&) {
                // Go on once the launch, including becoming active, is complete.
                dispatch_async(dispatch_get_main_queue(), [this] {
                    size_t first = 0;
                    const auto& commands = script_.commands();
                    while (first < commands.size() &&
                           commands[first].line < settings_.resumeAtLine) {
                        ++first;
                    }
                    // Handed to dispatch_async, so the first command runs on a later turn of the
                    // main queue, after the launch handlers have returned.
                    runFrom(first);
                });
            });
}

// Each command calls exactly one of next or fail to go on; a handler that calls neither leaves the
// scenario waiting.
void ScenarioRunner::runFrom(size_t index) {
    const auto& commands = script_.commands();
    auto application = UIApplication::sharedApplication();
    if (index >= commands.size()) {
        // End checks run in registration order, and the first failure ends the app without running
        // the rest.
        for (const auto& check : endChecks_) {
            if (auto checked = check(); checked.hasError()) {
                std::fprintf(stderr, "scenario end: %s\n",
                             checked.error()->localizedDescription().c_str());
                application->terminate(kExitFailed);
                return;
            }
        }
        application->terminate(0);
        return;
    }
    // Kept for relaunch, which reads the running command's line from it.
    currentIndex_ = index;
    const ScenarioCommand& command = commands[index];
    // Going on through the main queue starts the next command on a fresh turn, not inside the
    // stack of the handler that finished, so long scenarios do not nest calls.
    auto next = [this, index] {
        dispatch_async(dispatch_get_main_queue(), [this, index] { runFrom(index + 1); });
    };
    auto fail = [line = command.line, application](const std::string& message) {
        std::fprintf(stderr, "scenario line %d: %s\n", line, message.c_str());
        application->terminate(kExitFailed);
    };
    // at throws for a name not in the table; validate is where such a name is reported as an
    // unknown command with its line.
    commands_.at(command.name).handler(command.arguments, next, fail);
}

namespace {
// Any other word gives Unknown, which the orientation command's check treats as a malformed line.
UIInterfaceOrientation orientationNamed(const std::string& name) {
    if (name == "portrait") {
        return UIInterfaceOrientation::Portrait;
    }
    if (name == "upside-down") {
        return UIInterfaceOrientation::PortraitUpsideDown;
    }
    if (name == "landscape-left") {
        return UIInterfaceOrientation::LandscapeLeft;
    }
    if (name == "landscape-right") {
        return UIInterfaceOrientation::LandscapeRight;
    }
    return UIInterfaceOrientation::Unknown;
}
} // namespace

void ScenarioRunner::addBuiltInCommands() {
    // The handler parses the number again, since it is called with the raw words; 0 seconds still
    // goes through the run loop's timer.
    addCommand("wait", {1, 1, "wait SECONDS",
                        [](const auto& arguments, Next next, auto fail) {
                            const auto seconds = numbers(arguments, {Number::Seconds});
                            if (seconds.hasError()) {
                                fail("wait: " + seconds.error()->localizedDescription());
                                return;
                            }
                            NSRunLoop::mainRunLoop().addTimer(seconds.value()[0], std::move(next));
                        },
                        numbersCheck({Number::Seconds})});
    // Prints every default with its description, then goes on; this command never fails.
    addCommand("defaults",
               {0, 0, "defaults", [](const auto&, Next next, auto) {
                    auto values =
                        NSUserDefaults::standardUserDefaults()->dictionaryRepresentation();
                    for (const auto& [key, value] : values) {
                        std::printf("%s = %s\n", key.c_str(), value.description().c_str());
                    }
                    std::fflush(stdout);
                    next();
                }});
    // Fails only without a key window or root controller; otherwise it prints the controller tree
    // of the root.
    addCommand("screens", {0, 0, "screens", [](const auto&, Next next, auto fail) {
                               auto window = UIApplication::sharedApplication()->keyWindow();
                               if (!window || !window->rootViewController()) {
                                   fail("there is no key window with a root controller");
                                   return;
                               }
                               std::fputs(controllerTree(*window->rootViewController(), "").c_str(),
                                          stdout);
                               std::fflush(stdout);
                               next();
                           }});
    // The check runs checkShotName at validation, and takeScreenshot checks the name again when
    // the shot is taken.
    addCommand("shot", {1, 1, "shot NAME",
                        [this](const auto& arguments, Next next, auto fail) {
                            if (auto shot = takeScreenshot(arguments[0]); shot.hasError()) {
                                fail(shot.error()->localizedDescription());
                                return;
                            }
                            next();
                        },
                        [](const std::vector<std::string>& arguments) {
                            return checkShotName(arguments[0]);
                        }});
    // Taps the centre of the named button on the front alert, through the same window check as any
    // gesture.
    addCommand("alert",
               {1, 1, "alert \"Button title\"", [](const auto& arguments, Next next, auto fail) {
                    auto point = alertButtonPoint(arguments[0]);
                    if (point.hasError()) {
                        fail(point.error()->localizedDescription());
                        return;
                    }
                    playGesture("alert", TouchGesture::tap(point.value()), std::move(next), fail);
                }});
    // Never calls next: the scenario goes on only in the program relaunch starts.
    addCommand("relaunch", {0, 0, "relaunch", [this](const auto&, Next, auto) { relaunch(); }});
    // Calls next as soon as the rotation is requested, without waiting for the screens to lay out
    // again.
    addCommand("orientation",
               {1, 1, "orientation portrait|upside-down|landscape-left|landscape-right",
                [](const auto& arguments, Next next, auto) {
                    UIApplication::sharedApplication()->rotateToInterfaceOrientation(
                        orientationNamed(arguments[0]));
                    next();
                },
                [](const std::vector<std::string>& arguments) -> ErrorOr<void> {
                    if (orientationNamed(arguments[0]) == UIInterfaceOrientation::Unknown) {
                        return makeError(ScenarioErrorDomain, ScenarioErrorMalformedLine,
                                         "'" + arguments[0] + "' is not an orientation");
                    }
                    return {};
                }});
    addTouchCommands();
}

void ScenarioRunner::addTouchCommands() {
    // The label must match exactly one tappable view: no match and several matches both fail, so a
    // tap never lands on a view chosen by chance.
    addCommand("tap", {1, 1, "tap \"LABEL\"", [](const auto& arguments, Next next, auto fail) {
                           const std::string& label = arguments[0];
                           const auto window = UIApplication::sharedApplication()->keyWindow();
                           const auto views = TouchInjector::viewsWithLabel(window, label);
                           if (views.empty()) {
                               fail("no view labelled \"" + label + "\" can be tapped");
                               return;
                           }
                           if (views.size() > 1) {
                               fail(std::to_string(views.size()) + " views labelled \"" + label +
                                    "\" can be tapped; the label must name exactly one");
                               return;
                           }
                           playGesture("tap",
                                       TouchGesture::tap(TouchInjector::tapPointOfView(*views[0])),
                                       std::move(next), fail);
                       }});
    using enum Number;
    // The third value is the minimum count: tap-at and long-press take every number, while drag,
    // press-drag, wiggle, pinch and rotate may leave out their last one.
    addGestureCommand("tap-at", "tap-at X Y", 2, {Coordinate, Coordinate},
                      [](const auto& v) { return TouchGesture::tap(CGPointMake(v[0], v[1])); });
    addGestureCommand(
        "long-press", "long-press X Y SECONDS", 3, {Coordinate, Coordinate, Seconds},
        [](const auto& v) { return TouchGesture::longPress(CGPointMake(v[0], v[1]), v[2]); });
    addGestureCommand("drag", "drag X1 Y1 X2 Y2 [SECONDS]", 4,
                      {Coordinate, Coordinate, Coordinate, Coordinate, Seconds}, [](const auto& v) {
                          return TouchGesture::drag(CGPointMake(v[0], v[1]),
                                                    CGPointMake(v[2], v[3]), v[4]);
                      });
    // HOLD is required (minimum 5) and is v[4]; the optional last number, v[5], is the drag's
    // duration.
    addGestureCommand("press-drag", "press-drag X1 Y1 X2 Y2 HOLD [SECONDS]", 5,
                      {Coordinate, Coordinate, Coordinate, Coordinate, Seconds, Seconds},
                      [](const auto& v) {
                          return TouchGesture::pressAndDrag(CGPointMake(v[0], v[1]),
                                                            CGPointMake(v[2], v[3]), v[4], v[5]);
                      });
    // The distance must be above zero; the optional duration is filled in by addGestureCommand.
    addGestureCommand(
        "wiggle", "wiggle X Y DISTANCE [SECONDS]", 3, {Coordinate, Coordinate, Distance, Seconds},
        [](const auto& v) { return TouchGesture::wiggle(CGPointMake(v[0], v[1]), v[2], v[3]); });
    // One finger over several lines, so that shots can be taken while it is down.
    addCommand("finger-down",
               {2, 2, "finger-down X Y",
                [](const auto& arguments, Next next, auto fail) {
                    // At most one finger is held at a time; TouchInjector keeps which one, not the
                    // runner.
                    if (TouchInjector::heldFingerLocation()) {
                        fail("finger-down: a finger is down already");
                        return;
                    }
                    auto v = numbers(arguments, {Coordinate, Coordinate});
                    if (v.hasError()) {
                        fail("finger-down: " + v.error()->localizedDescription());
                        return;
                    }
                    playGesture("finger-down",
                                TouchGesture::press(CGPointMake(v.value()[0], v.value()[1])),
                                std::move(next), fail);
                },
                numbersCheck({Coordinate, Coordinate})});
    addCommand("finger-move",
               {2, 3, "finger-move X Y [SECONDS]",
                [](const auto& arguments, Next next, auto fail) {
                    const auto held = TouchInjector::heldFingerLocation();
                    if (!held) {
                        fail("finger-move: no finger is down (finger-down first)");
                        return;
                    }
                    auto v = numbers(arguments, {Coordinate, Coordinate, Seconds});
                    if (v.hasError()) {
                        fail("finger-move: " + v.error()->localizedDescription());
                        return;
                    }
                    // The optional duration becomes kDefaultGestureSeconds when it is left out.
                    v.value().resize(3, kDefaultGestureSeconds);
                    playGesture("finger-move",
                                TouchGesture::move(*held, CGPointMake(v.value()[0], v.value()[1]),
                                                   v.value()[2]),
                                std::move(next), fail);
                },
                numbersCheck({Coordinate, Coordinate, Seconds})});
    addCommand("finger-up", {0, 0, "finger-up", [](const auto&, Next next, auto fail) {
                                 const auto held = TouchInjector::heldFingerLocation();
                                 if (!held) {
                                     fail("finger-up: no finger is down");
                                     return;
                                 }
                                 playGesture("finger-up", TouchGesture::lift(*held),
                                             std::move(next), fail);
                             }});
    // A scenario that ends with a held finger fails even though each of its lines passed.
    addEndCheck([]() -> ErrorOr<void> {
        if (TouchInjector::heldFingerLocation()) {
            return makeError(ScenarioErrorDomain, ScenarioErrorCommandFailed,
                             "a finger is still down at the end (finger-up missing)");
        }
        return {};
    });
    // Both distances must be positive; rotate's Angle is unchecked, so any finite number of
    // radians, negative included, is taken.
    addGestureCommand("pinch", "pinch X Y FROM_DISTANCE TO_DISTANCE [SECONDS]", 4,
                      {Coordinate, Coordinate, Distance, Distance, Seconds}, [](const auto& v) {
                          return TouchGesture::pinch(CGPointMake(v[0], v[1]), v[2], v[3], v[4]);
                      });
    addGestureCommand("rotate", "rotate X Y RADIUS RADIANS [SECONDS]", 4,
                      {Coordinate, Coordinate, Distance, Angle, Seconds}, [](const auto& v) {
                          return TouchGesture::rotate(CGPointMake(v[0], v[1]), v[2], v[3], v[4]);
                      });
    addCommand("type", {1, 1, "type \"TEXT\"", [](const auto& arguments, Next next, auto fail) {
                            // Key by key on the keyboard, into whatever has it.
                            if (auto typed = UIKeyboard::shared().typeText(arguments[0]);
                                typed.hasError()) {
                                fail("type: " + typed.error()->localizedDescription());
                                return;
                            }
                            next();
                        }});
    // stoi relies on the check below having limited the word to 1 to kMaxDeletes digits; the first
    // failing press stops the command.
    addCommand("delete", {0, 1, "delete [COUNT]",
                          [](const auto& arguments, Next next, auto fail) {
                              // The keyboard's delete key, pressed that many times.
                              const int count = arguments.empty() ? 1 : std::stoi(arguments[0]);
                              for (int press = 0; press < count; ++press) {
                                  if (auto deleted = UIKeyboard::shared().deleteBackward();
                                      deleted.hasError()) {
                                      fail("delete: " + deleted.error()->localizedDescription());
                                      return;
                                  }
                              }
                              next();
                          },
                          [](const std::vector<std::string>& arguments) -> ErrorOr<void> {
                              if (!arguments.empty()) {
                                  TRY(countIn(arguments[0], 1, kMaxDeletes));
                              }
                              return {};
                          }});
    // Compares the class name of the top screen exactly and at once, without waiting;
    // wait-for-screen is the form that waits.
    addCommand("expect-screen",
               {1, 1, "expect-screen CLASS", [](const auto& arguments, Next next, auto fail) {
                    const auto window = UIApplication::sharedApplication()->keyWindow();
                    const auto screen = topScreen(window ? window->rootViewController() : nullptr);
                    if (!screen) {
                        fail("expect-screen: there is no key window with a root controller");
                        return;
                    }
                    if (screen->className() != arguments[0]) {
                        fail("expected screen " + arguments[0] + ", found " + screen->className());
                        return;
                    }
                    next();
                }});
    // What a user waits to see before going on: instead of a fixed time, which a busy
    // machine outlasts.
    addWaitCommand(
        "wait-for", "wait-for \"LABEL\" [SECONDS]", 1,
        [](const std::string& label) {
            // Holds once at least one view with that label can be tapped; the tap command itself
            // still needs exactly one.
            return !TouchInjector::viewsWithLabel(UIApplication::sharedApplication()->keyWindow(),
                                                  label)
                        .empty();
        },
        [](const std::string& label) { return "a view labelled \"" + label + "\" to tap"; });
    addWaitCommand(
        "wait-for-screen", "wait-for-screen CLASS [SECONDS]", 1,
        [](const std::string& className) {
            const auto window = UIApplication::sharedApplication()->keyWindow();
            const auto screen = topScreen(window ? window->rootViewController() : nullptr);
            // Appeared: its transition has ended, so the next touch finds it in place.
            return screen && screen->className() == className && screen->isAppeared();
        },
        [](const std::string& className) { return "the screen " + className + " on top"; });
    // A grid's cells have no labels: a tap at one of them waits for the grid to show its
    // items, no more and no fewer (a grid still showing the album before is not the one to
    // tap), with nothing over them (the menu that chose the album, the panel of its load).
    addWaitCommand(
        "wait-for-cells", "wait-for-cells COUNT [SECONDS]", 1,
        [](const std::string& count) {
            const auto cells =
                TouchInjector::cellsToTap(UIApplication::sharedApplication()->keyWindow());
            // The count must match exactly: "wait-for-cells 0" waits for a grid with no cells to
            // tap. value() relies on the check having limited the word.
            return static_cast<int>(cells.size()) == countIn(count, 0, kMaxCells).value();
        },
        [](const std::string& count) { return count + " grid cells to tap"; });
    // The check addWaitCommand registered is wrapped, so the count is checked first and then the
    // optional seconds; this relies on the entry just added under this name.
    commands_["wait-for-cells"].check =
        [limit = commands_["wait-for-cells"].check](
            const std::vector<std::string>& arguments) -> ErrorOr<void> {
        TRY(countIn(arguments[0], 0, kMaxCells));
        return limit(arguments);
    };
    addWaitCommand(
        "wait-for-alert", "wait-for-alert \"Button title\" [SECONDS]", 1,
        [](const std::string& title) {
            // A presented alert counts once its transition has ended: it logs its line then,
            // and a tap before that would dismiss it unseen.
            const auto window = UIApplication::sharedApplication()->keyWindow();
            const auto top = UIViewController::topMostPresentedBy(
                window ? window->rootViewController() : nullptr);
            // Only a presented alert controller must have appeared; a classic alert view counts as
            // soon as its button is found.
            if (std::dynamic_pointer_cast<UIAlertController>(top) && !top->isAppeared()) {
                return false;
            }
            return !alertButtonPoint(title).hasError();
        },
        [](const std::string& title) { return "an alert with a button \"" + title + "\""; });
    // What the app did out of sight (an ad shown, a page loaded) shows in its event lines;
    // one recorded before the command counts too. A line counts only when it begins with the
    // text (or with one of several texts split at "|"): the same words inside another line,
    // such as a server's name printed in a mediation line, are no event of that kind.
    addWaitCommand(
        "wait-for-event", "wait-for-event \"TEXT\" [SECONDS]", 1,
        [](const std::string& text) {
            const auto lines = EventLog::entries();
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                // Splits the text at each '|': with "ad shown|page", bar is 8 and "ad shown" is
                // tried, then bar is 13 and "page" is tried, and start 14 ends the loop. A
                // trailing or doubled '|', or an empty text, yields an empty piece, which every
                // line begins with.
                for (size_t start = 0; start <= text.size();) {
                    const size_t bar = std::min(text.find('|', start), text.size());
                    if (line.starts_with(std::string_view(text).substr(start, bar - start))) {
                        return true;
                    }
                    start = bar + 1;
                }
                return false;
            });
        },
        [](const std::string& text) { return "an event line with \"" + text + "\""; });
}

// A wait with no subject word: only the optional seconds may follow the name, and the condition
// ignores the empty subject.
void ScenarioRunner::addWaitForCommand(const std::string& name, const std::string& usage,
                                       std::function<bool()> condition, std::string awaited) {
    addWaitCommand(
        name, usage, 0,
        [condition = std::move(condition)](const std::string&) { return condition(); },
        [awaited = std::move(awaited)](const std::string&) { return awaited; });
}

void ScenarioRunner::addWaitCommand(
    const std::string& name, const std::string& usage, size_t subjects, Condition condition,
    std::function<std::string(const std::string& subject)> awaited) {
    const std::vector<Number> limitKind{Number::Seconds};
    // The words after the subjects: with one subject, ["Done", "5"] gives ["5"], read as the limit
    // in seconds.
    const auto limitWords = [subjects](const std::vector<std::string>& arguments) {
        return std::vector<std::string>(arguments.begin() + static_cast<long>(subjects),
                                        arguments.end());
    };
    // Takes the subjects plus an optional limit, so from `subjects` to `subjects + 1` words.
    addCommand(
        name, {subjects, subjects + 1, usage,
               [name, limitKind, limitWords, subjects, condition = std::move(condition),
                awaited = std::move(awaited)](const auto& arguments, Next next, auto fail) {
                   const auto limit = numbers(limitWords(arguments), limitKind);
                   if (limit.hasError()) {
                       fail(name + ": " + limit.error()->localizedDescription());
                       return;
                   }
                   // Without a limit word, kDefaultWaitForSeconds applies.
                   const double seconds =
                       limit.value().empty() ? kDefaultWaitForSeconds : limit.value()[0];
                   // Empty when the command has no subject, as with addWaitForCommand.
                   const std::string subject = subjects > 0 ? arguments[0] : std::string();
                   char shown[32];
                   // %g keeps the message short: a limit of 2.5 shows as "2.5", and 30 as "30".
                   std::snprintf(shown, sizeof shown, "%g", seconds);
                   // The deadline is taken when the command starts to run, so time spent on
                   // earlier lines does not shorten it.
                   lookAgainUntilDeadline(std::make_shared<ConditionWait>(ConditionWait{
                       [condition, subject] { return condition(subject); },
                       Clock::current().monotonicNow() + seconds, std::move(next), std::move(fail),
                       name + ": gave up after " + shown + " s waiting for " + awaited(subject)}));
               },
               [limitKind, limitWords](const std::vector<std::string>& arguments) -> ErrorOr<void> {
                   TRY(numbers(limitWords(arguments), limitKind));
                   return {};
               }});
}

void ScenarioRunner::addGestureCommand(const std::string& name, const std::string& usage,
                                       size_t minArguments, std::vector<Number> kinds,
                                       Gesture gesture) {
    // Every number the gesture takes is allowed, so the maximum is the number of kinds.
    const size_t maxArguments = kinds.size();
    // Built before `kinds` is moved into the handler's capture; built after the move, it would
    // check against an empty list.
    Check check = numbersCheck(kinds);
    addCommand(name, {minArguments, maxArguments, usage,
                      [name, kinds = std::move(kinds),
                       gesture = std::move(gesture)](const auto& arguments, Next next, auto fail) {
                          auto values = numbers(arguments, kinds);
                          if (values.hasError()) {
                              fail(name + ": " + values.error()->localizedDescription());
                              return;
                          }
                          // In each gesture registered here the optional last number is a
                          // duration, so missing numbers become kDefaultGestureSeconds before the
                          // gesture is built.
                          values.value().resize(kinds.size(), kDefaultGestureSeconds);
                          playGesture(name, gesture(values.value()), std::move(next), fail);
                      },
                      std::move(check)});
}

ErrorOr<void> ScenarioRunner::takeScreenshot(const std::string& name) const {
    const auto failed = [](const std::string& why) {
        return makeError(ScenarioErrorDomain, ScenarioErrorCommandFailed, why);
    };
    // The key window is checked first, so a missing window is reported before a bad name is.
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) {
        return failed("there is no key window to take a screenshot of");
    }
    TRY(checkShotName(name));
    auto image = ViewRenderer::snapshotWindow(*window, UIScreen::mainScreen()->scale());
    auto png = UIImagePNGRepresentation(image);
    std::error_code ec;
    // Failing to create the folder is ignored here; it shows as the write failing below.
    std::filesystem::create_directories(settings_.shots, ec);
    // A shots folder of "out/shots" with the name "grid" gives "out/shots/grid.png".
    std::string path = (std::filesystem::path(settings_.shots) / (name + ".png")).string();
    if (!png || !NSData::writeToFileAtomically(*png, path)) {
        return failed("cannot write the screenshot " + path);
    }
    // The event line lets a later wait-for-event "shot" see that the shot was taken.
    EventLog::record("shot", path);
    return {};
}

void ScenarioRunner::relaunch() {
    int resumeLine = script_.commands()[currentIndex_].line + 1;
    // The app ends as at an exit (defaults saved, the end's stages run, the file writes under
    // way finished); the program then starts again in this process on the same home and goes
    // on after this line, as a second launch would.
    ProcessEnd::shared().replaceWith([program = settings_.relaunchProgram, resumeLine] {
        // The program is not expected to return: going past it, or having no program, prints the
        // message and exits at once with kExitFailed, skipping atexit handlers.
        if (program) {
            program(resumeLine);
        }
        std::fputs("relaunch: cannot start the program again\n", stderr);
        std::fflush(stderr);
        std::_Exit(kExitFailed);
    });
    // Ending the app with 0 starts the exit during which ProcessEnd runs the replacement given
    // above.
    UIApplication::sharedApplication()->terminate(0);
}
