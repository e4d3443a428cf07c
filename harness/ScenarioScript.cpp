#include "harness/ScenarioScript.h"

#include "harness/ScenarioError.h"
#include "platform/foundation/NSData.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace {
// Splits one line into words; false on an unterminated quote.
bool splitWords(const std::string& line, std::vector<std::string>& words) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            break;
        }
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) {
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}
} // namespace

ErrorOr<ScenarioScript> ScenarioScript::parse(const std::string& text) {
    ScenarioScript script;
    // Editors may open a UTF-8 file with a byte-order mark, invisible in them: it is no
    // part of the first command's name.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream stream(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                               : text);
    std::string line;
    int number = 0;
    while (std::getline(stream, line)) {
        ++number;
        // A scenario is text: a NUL or another control byte means a damaged or binary file,
        // and would cut a name short where the system takes it.
        const auto control = std::find_if(line.begin(), line.end(), [](unsigned char c) {
            return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7f;
        });
        if (control != line.end()) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(*control));
            return makeError(ScenarioErrorDomain, ScenarioErrorMalformedLine,
                             "line " + std::to_string(number) + ": control character " + byte +
                                 " in the text");
        }
        std::vector<std::string> words;
        if (!splitWords(line, words)) {
            return makeError(ScenarioErrorDomain, ScenarioErrorMalformedLine,
                             "line " + std::to_string(number) + ": unterminated quote: " + line);
        }
        if (words.empty()) {
            continue;
        }
        ScenarioCommand command{number, words.front(), {words.begin() + 1, words.end()}};
        script.commands_.push_back(std::move(command));
    }
    return script;
}

ErrorOr<ScenarioScript> ScenarioScript::load(const std::string& path) {
    // A regular file only, refused without waiting when it is not (a named pipe would hold
    // the launch until someone wrote to it).
    const auto bytes = NSData::dataWithContentsOfFile(path, kMaximumFileLength);
    if (!bytes) {
        return makeError(ScenarioErrorDomain, ScenarioErrorUnreadableFile,
                         "cannot read the scenario " + path);
    }
    if (bytes->size() > kMaximumFileLength) {
        return makeError(ScenarioErrorDomain, ScenarioErrorUnreadableFile,
                         "the scenario " + path + " is longer than " +
                             std::to_string(kMaximumFileLength) + " bytes");
    }
    // Said with the file's name, as the checks of its commands are.
    auto script = parse(std::string(bytes->begin(), bytes->end()));
    if (script.hasError()) {
        return makeError(ScenarioErrorDomain, script.error()->code(),
                         path + ": " + script.error()->localizedDescription());
    }
    return script;
}
