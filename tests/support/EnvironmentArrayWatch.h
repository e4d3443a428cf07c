// Whether the process's array of environment variables grew or moved since the watch was made:
// what a getenv on another thread could have read freed memory through. Replacing a
// variable's value writes one entry in place; removing one moves the later entries down in
// place (it shrank), freeing nothing.
#pragma once

#include <cstddef>
#include <string>
#include <unistd.h>

class EnvironmentArrayWatch {
public:
    EnvironmentArrayWatch() : array_(environ), count_(countOf(environ)) {}

    // "kept", or how it changed.
    std::string outcome() const {
        if (environ != array_) {
            return "moved";
        }
        const size_t count = countOf(environ);
        return count == count_ ? "kept" : count > count_ ? "grew" : "shrank";
    }

private:
    static size_t countOf(char** array) {
        size_t count = 0;
        while (array[count]) {
            ++count;
        }
        return count;
    }

    char** array_;
    size_t count_;
};
