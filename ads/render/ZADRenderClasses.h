// Registers the rendering layer with the layers below it: its implementation of the core
// page the loading core declares, through which the core makes it without naming it (a
// slot's rendering parts come from whoever makes the slot). The engine's composition root
// and the tests call it once before the core is used; calling it again changes nothing.
#pragma once

void registerAdsRenderClasses();
