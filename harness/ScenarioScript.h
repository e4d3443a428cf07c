// A scenario: one command a line, words separated by blanks, "quoted words" for text with
// blanks, '#' starting a comment.
#pragma once

#include "platform/foundation/ErrorOr.h"

#include <cstddef>
#include <string>
#include <vector>

struct ScenarioCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> arguments;
};

class ScenarioScript {
public:
    // An error naming the line when a line cannot be split into words.
    static ErrorOr<ScenarioScript> parse(const std::string& text);
    // Reads and parses a file; an unreadable file, one that is not a regular file (a named
    // pipe) or one longer than kMaximumFileLength, is an error too.
    static ErrorOr<ScenarioScript> load(const std::string& path);

    // Far more than any scenario a person writes (the longest bundled one is 5 KB).
    static constexpr size_t kMaximumFileLength = size_t{1} << 20;

    const std::vector<ScenarioCommand>& commands() const { return commands_; }

private:
    std::vector<ScenarioCommand> commands_;
};
