// Registers the rendering layer's own needs at start-up: the event store's classes its
// calendar action makes. Its implementations of the core's interfaces come from whoever
// makes the core's objects (the core controller's core page, a slot's parts). The engine's
// composition root and the tests call it once before the layer is used; calling it again
// changes nothing.
#pragma once

void registerAdsRenderClasses();
