// Registers the rendering layer with the layers below it: its implementations of the
// interfaces the loading core declares (the core page; a slot's ad view and its web
// delegate), through which the core makes them without naming them. The engine's composition root
// and the tests call it once before the core is used; calling it again changes nothing.
#pragma once

void registerAdsRenderClasses();
