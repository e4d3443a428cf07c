// The mediation layer's one registration: its connector classes with the class registry,
// and the filter that keeps the server's adapter names to the adapters present. (A slot's
// mediation manager comes from whoever makes the slot.)
#pragma once

void registerAdsMediationClasses();
