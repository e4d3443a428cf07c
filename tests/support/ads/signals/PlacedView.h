// Where the tests of what a user sees of a view start: a 20 x 10 view at (5, 5) of a
// 300 x 200 container at (10, 100) of a 375 x 667 window, in an active application.
#pragma once

#include <memory>

class UIView;
class UIWindow;

class PlacedView {
public:
    // Launches an active application and places the views.
    void setUp();
    // New window, container and view, with the application active again.
    void placeAnew();

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> container;
    std::shared_ptr<UIView> view;
};
