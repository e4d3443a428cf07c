// Registers the calendar's classes (and the UIKit ones below them) with the class registry.
#pragma once

void registerEventKitClasses();
