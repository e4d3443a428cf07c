// The process's environment is written before its first thread starts, never after. Adding
// a variable moves the C library's array of them and frees the old one, and a getenv on
// another thread at that moment reads freed memory: the app crashed so inside the toolkit's
// event handling while the image library, started on a worker, named its home in a new
// variable. Replacing the value of a variable already there writes one pointer in place, which
// a reader sees whole, before or after.
//
// So each framework whose start writes a variable registers a step, where that start is
// defined, that writes it ahead: its value, or an empty one that the start replaces in place.
// `main` (the program's and the test programs') runs the steps before any thread starts.
//
//     namespace {
//     const ProcessEnvironment::Registration kXvfbServerEnvironment([] {
//         setenv("DISPLAY", "", 0);
//     });
//     }
#pragma once

class ProcessEnvironment {
public:
    // Runs every registered step, in the order they registered, once: later calls do
    // nothing. Before any thread of the process starts; the main bundle is set by then.
    static void prepare();

    struct Registration {
        explicit Registration(void (*step)());
    };
};
