// A message a tool answers OK with when it has no picture: its key in the editor's string
// table and the English text used when no table has the key. Tools keep their own messages
// as constants beside their code; the ones every tool may give are here.
#pragma once

#include <string>

struct PEToolMessage {
    const char* key;
    const char* english;

    // Read as every editor text is: the application's translation, then the editor
    // bundle's, then the English text. Main thread.
    std::string text() const;

    // OK on a tool that was never opened, or has ended.
    static const PEToolMessage notOpen;
    // OK on a tool whose set-up stopped short (no editor, or no menu to stand on).
    static const PEToolMessage notSetUp;
    // The picture of an OK came back after the tool had ended.
    static const PEToolMessage endedBeforeReady;
    // A tool without a message of its own made no picture.
    static const PEToolMessage noPicture;
};
