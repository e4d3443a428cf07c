// The mediation layer's one registration: its connector classes with the class registry,
// the factory through which every slot makes its mediation manager, and the filter that
// keeps the server's adapter names to the adapters present.
#pragma once

void registerAdsMediationClasses();
