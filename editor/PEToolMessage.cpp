/*
 * Defines the messages any tool may answer with, and reads a message's text through the theme's
 * lookup: the application's translation, then the editor bundle's, then the English text.
 */
#include "editor/PEToolMessage.h"

#include "editor/PEImageEditorTheme.h"

const PEToolMessage PEToolMessage::notOpen{"PEImageTool_NotOpenMessage", "The tool is not open."};
const PEToolMessage PEToolMessage::notSetUp{"PEImageTool_NotSetUpMessage",
                                            "The tool is not set up."};
const PEToolMessage PEToolMessage::endedBeforeReady{"PEImageTool_EndedMessage",
                                                    "The tool ended before the picture was ready."};
const PEToolMessage PEToolMessage::noPicture{"PEImageTool_NoPictureMessage",
                                             "The picture could not be made."};

// The English text is the default, so with no table entry the user still sees a message.
std::string PEToolMessage::text() const {
    return PEImageEditorTheme::localizedStringWithDefault(key, english);
}
