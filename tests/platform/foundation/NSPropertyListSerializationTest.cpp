/*
 * Tests NSPropertyListSerialization in its XML and binary forms: round trips of each kind that
 * sample() holds, lists written by other tools, damaged, truncated and scrambled input, values the
 * writer refuses, the structural limits of PlistStructureCheck, and reading from files. Binary
 * inputs are built byte by byte or with BinaryPlistBuilder, so each case reaches one limit exactly
 * at its edge or one step past it. A failure is checked as an NSError in NSCocoaErrorDomain with a
 * read-corrupt or write-invalid code. A refused limit is also checked by a phrase in its localized
 * description. The scrambling uses a fixed seed, so each run tries the same bytes.
 */
#include "platform/foundation/NSPropertyListSerialization.h"

#include "platform/foundation/PlistStructureCheck.h"
#include "tests/platform/foundation/BinaryPlistBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// The text's bytes are copied as they are, with no terminating zero, so NULs and invalid UTF-8
// reach the reader unchanged.
Bytes plistBytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Built fresh on each call, so a value read back can be compared with it. It holds both int64
// extremes, text with markup characters and quotes, an empty string, data with the bytes 0 and
// 255, a negative date, and empty and nested collections.
PlistValue sample() {
    return PlistValue::Dictionary{
        {"bool", true},
        {"negative", -5},
        {"largest", INT64_MAX},
        {"smallest", INT64_MIN},
        {"real", 0.1},
        {"text", "caf\xC3\xA9 <&> \"quoted\""},
        {"empty", ""},
        {"data", PlistValue::Data{0, 1, 254, 255}},
        {"date", NSDate{-86400.0}},
        {"list", PlistValue::Array{1, "two", PlistValue::Array{}, PlistValue::Dictionary{}}},
        {"nested", PlistValue::Dictionary{{"deeper", PlistValue::Dictionary{{"x", 2.5}}}}},
        // Integers at each width's edges; counts past what a marker holds.
        {"widths", PlistValue::Array{255, 256, 65535, 65536, 4294967295LL, 4294967296LL, -1}},
        {"long", PlistValue::Array(20, PlistValue("\xF0\x9F\x98\x80 beyond the basic plane"))},
    };
}

TEST(NSPropertyListSerializationTest, RoundTripsEveryKindInBothFormats) {
    for (auto format : {NSPropertyListFormat::XML, NSPropertyListFormat::Binary}) {
        std::shared_ptr<NSError> error;
        auto data = NSPropertyListSerialization::dataWithPropertyList(sample(), format, &error);
        // gtest evaluates the streamed message only when the assertion fails, so error, null on
        // success, is dereferenced only when it has been set.
        ASSERT_TRUE(data.has_value()) << error->description();
        auto back = NSPropertyListSerialization::propertyListWithData(*data, &error);
        ASSERT_TRUE(back.has_value()) << error->description();
        // On a mismatch, description() prints the whole value that was read back.
        EXPECT_EQ(*back, sample()) << back->description();
    }
    // Binary keeps fractions of a second.
    PlistValue date(NSDate{12.25});
    auto data = NSPropertyListSerialization::dataWithPropertyList(
        date, NSPropertyListFormat::Binary, nullptr);
    ASSERT_TRUE(data.has_value());
    // 12.25 is an exact binary fraction, so the comparison can demand exact equality.
    EXPECT_EQ(NSPropertyListSerialization::propertyListWithData(*data, nullptr), date);
}

TEST(NSPropertyListSerializationTest, ReadsXMLWrittenElsewhere) {
    // The byte order mark, declaration, doctype, newlines and indentation must all be skipped to
    // reach the dictionary.
    auto value = NSPropertyListSerialization::propertyListWithData(
        plistBytesOf("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\"><dict>\n"
                     "  <key>when</key><date>2001-01-02T00:00:00Z</date>\n"
                     "  <key>count</key><integer>-12</integer>\n"
                     "  <key>on</key><false/>\n"
                     "  <key>blob</key><data>AAEC</data>\n"
                     "  <key>ratio</key><real>1.5</real>\n"
                     "</dict></plist>\n"),
        nullptr);
    ASSERT_TRUE(value.has_value());
    // AAEC is base64 for the bytes 0, 1 and 2, and the date reads as 86400 seconds, one day past
    // the moment NSDate values count from.
    EXPECT_EQ(*value, PlistValue(PlistValue::Dictionary{{"when", NSDate{86400}},
                                                        {"count", -12},
                                                        {"on", false},
                                                        {"blob", PlistValue::Data{0, 1, 2}},
                                                        {"ratio", 1.5}}));
}

TEST(NSPropertyListSerializationTest, DamagedDataIsAnErrorValue) {
    // Empty input, plain words, a bare binary header, a header with stray bytes, mismatched or
    // unclosed XML, and a brace syntax the reader does not take are each refused.
    const std::string inputs[] = {
        "",
        "hello",
        "bplist00",
        "bplist00\x01\x02\x03",
        "<plist><array><string>unclosed</array></plist>",
        "<plist><integer>1</integer",
        "{ a = 1; }",
    };
    for (const auto& input : inputs) {
        std::shared_ptr<NSError> error;
        EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(plistBytesOf(input), &error))
            << input;
        // ASSERT stops the case before error is dereferenced below when no error came back.
        ASSERT_TRUE(error) << input;
        EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
        EXPECT_FALSE(error->localizedDescription().empty());
    }
    // A cycle in a binary list: an array holding itself.
    Bytes cycle = plistBytesOf("bplist00");
    cycle.insert(cycle.end(), {0xA1, 0x00, 0x08});
    Bytes trailer(32, 0);
    // In the binary format's 32-byte trailer, bytes 6 and 7 give one-byte offsets and references,
    // byte 15 gives a count of one object, and byte 31 puts the offset table at 10, right after
    // the three object bytes.
    trailer[6] = 1, trailer[7] = 1, trailer[15] = 1, trailer[31] = 10;
    cycle.insert(cycle.end(), trailer.begin(), trailer.end());
    // Reading has to end in a refusal rather than follow the array into itself without end.
    EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(cycle, nullptr));
}

TEST(NSPropertyListSerializationTest, KeysWithNulCharactersAreRefused) {
    // The library aborts on such keys; they must be refused before it sees them.
    struct Case {
        std::string key;
        // Bytes expected in the binary output where the key is stored; the search below finds
        // them.
        Bytes pattern;
        // Index within pattern of the byte that is set to zero; in both cases it is the pattern's
        // last byte.
        size_t zeroAt;
    };
    const Case cases[] = {
        {"ab", {0x52, 'a', 'b'}, 2},
        {"\xC3\xA9", {0x61, 0x00, 0xE9}, 2},
    };
    for (const auto& c : cases) {
        auto data = NSPropertyListSerialization::dataWithPropertyList(
            PlistValue::Dictionary{{c.key, 1}}, NSPropertyListFormat::Binary, nullptr);
        ASSERT_TRUE(data.has_value());
        auto found = std::search(data->begin(), data->end(), c.pattern.begin(), c.pattern.end());
        ASSERT_NE(found, data->end());
        // Zeroing that one byte turns one character of the stored key into a NUL and leaves the
        // rest of the file intact, so only the key check can refuse it.
        found[static_cast<long>(c.zeroAt)] = 0;
        std::shared_ptr<NSError> error;
        EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(*data, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    }
}

TEST(NSPropertyListSerializationTest, TruncatedAndScrambledFilesNeverCrash) {
    // The fixed seed makes the 2000 rounds hit the same positions on each run, so a crash
    // reproduces.
    std::mt19937 random(7);
    for (auto format : {NSPropertyListFormat::XML, NSPropertyListFormat::Binary}) {
        auto data = NSPropertyListSerialization::dataWithPropertyList(sample(), format, nullptr);
        ASSERT_TRUE(data.has_value());
        // Each prefix is tried, from empty up to one byte short of the whole file.
        for (size_t length = 0; length < data->size(); ++length) {
            Bytes cut(data->begin(), data->begin() + static_cast<long>(length));
            std::shared_ptr<NSError> error;
            auto value = NSPropertyListSerialization::propertyListWithData(cut, &error);
            // A cut file either fails cleanly or (only past the root's end) reads whole.
            if (value) {
                EXPECT_EQ(*value, sample()) << "length " << length;
            } else {
                EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
            }
        }
        for (int round = 0; round < 2000; ++round) {
            Bytes scrambled = *data;
            // Three random positions get random bytes. The result is ignored: the test asks only
            // that reading returns.
            for (int i = 0; i < 3; ++i) {
                scrambled[random() % scrambled.size()] = static_cast<uint8_t>(random());
            }
            NSPropertyListSerialization::propertyListWithData(scrambled, nullptr);
        }
    }
}

TEST(NSPropertyListSerializationTest, UnwritableValuesAreErrors) {
    // A default-constructed value is refused on its own, inside an array, and two dictionaries
    // deep. A date of 1e12 seconds is refused too. Each gives a write-invalid code from the binary
    // writer.
    const PlistValue values[] = {
        PlistValue(),
        PlistValue(PlistValue::Array{1, PlistValue()}),
        PlistValue(PlistValue::Dictionary{{"a", PlistValue::Dictionary{{"b", PlistValue()}}}}),
        PlistValue(NSDate{1e12}),
    };
    for (const auto& value : values) {
        std::shared_ptr<NSError> error;
        EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(
            value, NSPropertyListFormat::Binary, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), NSPropertyListWriteInvalidError);
    }
    // Nesting deeper than any real file is refused, not recursed into without bound.
    PlistValue deep = 1;
    // Each round moves the value into a new one-element array, so 600 arrays wrap the integer,
    // past the 512 levels the reader accepts below.
    for (int i = 0; i < 600; ++i) {
        PlistValue::Array wrapper;
        wrapper.push_back(std::move(deep));
        deep = PlistValue(std::move(wrapper));
    }
    EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(deep, NSPropertyListFormat::XML,
                                                                   nullptr));
}

// All arrays are opened and then all closed: nestedXML(2) gives
// <plist><array><array></array></array></plist>.
std::string nestedXML(size_t levels) {
    std::string text = "<plist>";
    for (size_t i = 0; i < levels; ++i) {
        text += "<array>";
    }
    for (size_t i = 0; i < levels; ++i) {
        text += "</array>";
    }
    return text + "</plist>";
}

// A chain of `levels` arrays, each holding the next, added to `builder`; the innermost
// holds `last` (or nothing). Returns the outermost.
uint32_t addChain(BinaryPlistBuilder& builder, uint32_t levels, std::optional<uint32_t> last) {
    // The innermost array is added first, since each array refers to one added before it;
    // addChain(b, 1, x) gives a single array holding x.
    uint32_t inner = builder.add(BinaryPlistBuilder::collection(last ? std::vector<uint32_t>{*last}
                                                                     : std::vector<uint32_t>{}));
    for (uint32_t i = 1; i < levels; ++i) {
        inner = builder.add(BinaryPlistBuilder::collection({inner}));
    }
    return inner;
}

// Each level an array holding the level below twice: 2^levels values from a few bytes.
Bytes doubling(uint32_t levels) {
    BinaryPlistBuilder builder;
    uint32_t inner = builder.add({0x10, 0x01}); // the integer 1
    for (uint32_t i = 0; i < levels; ++i) {
        // Both references of a level name the same object, so the file grows by one array per
        // level while the value doubles: doubling(10) holds 2^10 = 1024 ones.
        inner = builder.add(BinaryPlistBuilder::collection({inner, inner}));
    }
    return builder.build(inner);
}

// The same collection reached first near the top, then again from deep down.
Bytes sharedReachedDeep(uint32_t sharedLevels, uint32_t pathLevels) {
    BinaryPlistBuilder builder;
    uint32_t shared = addChain(builder, sharedLevels, std::nullopt);
    uint32_t path = addChain(builder, pathLevels, shared);
    // The root holds shared directly and also path, whose innermost array holds shared again.
    // Counting the root, the deepest level is 1 + pathLevels + sharedLevels: 501 for (300, 200)
    // and 551 for (300, 250), either side of 512.
    return builder.build(builder.add(BinaryPlistBuilder::collection({shared, path})));
}

// An empty array and an offset table of `count` one-byte entries, all pointing at it.
Bytes manyObjects(uint64_t count) {
    Bytes bytes = plistBytesOf("bplist00");
    bytes.push_back(0xA0);
    // count copies of the byte 8: offset-table entries that all name offset 8, where the empty
    // array sits after the 8-byte header.
    bytes.insert(bytes.end(), count, 8);
    Bytes trailer(32, 0);
    trailer[6] = 1, trailer[7] = 1;
    // Trailer bytes 8 to 15 take count, most significant byte first, so the object count can pass
    // kMaxValues even though every entry names one object.
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = static_cast<uint8_t>(count >> (56 - 8 * i));
    }
    // Offset 9 is where the table of eights starts: after the header and the one array byte.
    trailer[31] = 9;
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

TEST(NSPropertyListSerializationTest, RefusesWhatCannotBeReadSafely) {
    // Any depth past the limit must produce this phrase, whatever the form of the input or the
    // size of the overshoot.
    const std::string tooDeep = "nests deeper than 512 levels";
    BinaryPlistBuilder pointsNowhere;
    // The array refers to object 5 in a file that holds this one object only; build(0) makes it
    // the root.
    pointsNowhere.add(BinaryPlistBuilder::collection({5}));
    struct Case {
        const char* name;
        Bytes data;
        // What the refusal says; empty when the list is read.
        std::string refusal;
    };
    // Each limit is tried at its edge and past it. 512 levels read and 513 do not, in binary; XML
    // reads 512 and refuses 600. doubling(24) gives 16777216 values, above the 8388608 named in
    // the message, while doubling(10) stays below it. A comment is skipped only if it holds no
    // markup.
    const Case cases[] = {
        {"binary, 512 levels", BinaryPlistBuilder::nestedArrays(512), ""},
        {"binary, 513 levels", BinaryPlistBuilder::nestedArrays(513), tooDeep},
        {"binary, 200,000 levels", BinaryPlistBuilder::nestedArrays(200000), tooDeep},
        {"XML, 512 levels", plistBytesOf(nestedXML(512)), ""},
        {"XML, 600 levels", plistBytesOf(nestedXML(600)), tooDeep},
        {"XML, 100,000 levels", plistBytesOf(nestedXML(100000)), tooDeep},
        {"binary, shared 2^10 times", doubling(10), ""},
        {"binary, shared 2^24 times", doubling(24), "holds more than 8388608 values"},
        {"binary, shared within reach", sharedReachedDeep(300, 200), ""},
        {"binary, shared reached too deep", sharedReachedDeep(300, 250), tooDeep},
        {"binary, 1000 objects", manyObjects(1000), ""},
        {"binary, more objects than values allowed",
         manyObjects(PlistStructureCheck::kMaxValues + 1), "holds more than 8388608 values"},
        {"binary, a reference past the objects", pointsNowhere.build(0),
         "refers to one that does not exist"},
        {"XML, a comment", plistBytesOf("<plist><!-- a note --><array/></plist>"), ""},
        {"XML, markup inside a comment", plistBytesOf("<plist><!-- <array> --><array/></plist>"),
         "markup it cannot be read safely with"},
        {"XML, a declaration holding markup",
         plistBytesOf("<!DOCTYPE plist [<!ELEMENT plist ANY>]><plist><array/></plist>"),
         "markup it cannot be read safely with"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<NSError> error;
        auto value = NSPropertyListSerialization::propertyListWithData(c.data, &error);
        if (c.refusal.empty()) {
            EXPECT_TRUE(value.has_value()) << error->description();
            continue;
        }
        EXPECT_FALSE(value.has_value());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
        // The refusal is matched as a phrase inside the localized description, so the wording
        // around it may change.
        EXPECT_NE(error->localizedDescription().find(c.refusal), std::string::npos)
            << error->localizedDescription();
    }
    // Size is checked first, whatever the bytes hold; XML, slow to read, is kept smaller.
    const struct {
        const char* start;
        size_t length;
        const char* refusal;
    } sizes[] = {
        {"bplist00", PlistStructureCheck::kMaxLength + 1, "larger than 128 MB"},
        {"<plist>", PlistStructureCheck::kMaxLength + 1, "larger than 2 MB"},
        {"<plist>", PlistStructureCheck::kMaxXMLLength + 1, "larger than 2 MB"},
        {"<plist><array/></plist>", PlistStructureCheck::kMaxXMLLength, ""},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.length);
        Bytes bytes = plistBytesOf(size.start);
        // Padding with spaces to the exact length means only the size differs between the accepted
        // XML case and the refused ones.
        bytes.resize(size.length, ' ');
        std::shared_ptr<NSError> error;
        auto value = NSPropertyListSerialization::propertyListWithData(bytes, &error);
        // An empty refusal marks the one case expected to read: exactly kMaxXMLLength bytes,
        // padding included, giving an empty array.
        if (!*size.refusal) {
            EXPECT_EQ(value, PlistValue(PlistValue::Array{}));
            continue;
        }
        EXPECT_FALSE(value);
        ASSERT_TRUE(error);
        EXPECT_NE(error->localizedDescription().find(size.refusal), std::string::npos)
            << error->localizedDescription();
    }
}

TEST(NSPropertyListSerializationTest, ReadsFiles) {
    TempFolder folder;
    std::shared_ptr<NSError> error;
    // A missing path gives NSFileReadNoSuchFileError; the folder itself, a directory, gives
    // NSFileReadUnknownError below.
    EXPECT_FALSE(
        NSPropertyListSerialization::propertyListWithContentsOfFile(folder.file("none"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
    EXPECT_FALSE(
        NSPropertyListSerialization::propertyListWithContentsOfFile(folder.path(), &error));
    EXPECT_EQ(error->code(), NSFileReadUnknownError);

    std::string path =
        folder.write("list.plist", "<plist><array><integer>3</integer></array></plist>");
    EXPECT_EQ(NSPropertyListSerialization::propertyListWithContentsOfFile(path, nullptr),
              PlistValue(PlistValue::Array{3}));

    // A file longer than its reader allows is refused as damaged, without being parsed
    // (what it holds would be read well), even when it says it is empty (a device).
    const auto length = std::filesystem::file_size(path);
    // The third argument caps the bytes the reader may take. At exactly the file's length the list
    // still reads.
    EXPECT_EQ(NSPropertyListSerialization::propertyListWithContentsOfFile(path, nullptr, length),
              PlistValue(PlistValue::Array{3}));
    // One byte under the length is refused, with a message naming the cap.
    EXPECT_FALSE(
        NSPropertyListSerialization::propertyListWithContentsOfFile(path, &error, length - 1));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    EXPECT_NE(error->localizedDescription().find("larger than the " + std::to_string(length - 1) +
                                                 " bytes it may hold"),
              std::string::npos)
        << error->localizedDescription();
    // With a 1000-byte cap, the endless zeros of /dev/zero end in a refusal rather than an
    // unbounded read.
    EXPECT_FALSE(
        NSPropertyListSerialization::propertyListWithContentsOfFile("/dev/zero", &error, 1000));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);

    // A named pipe holds no list, and is refused as damaged without being read (a writer
    // keeps bytes in it, so that a reader taking it for a file would not wait for ever).
    const std::string pipe = folder.file("pipe.plist");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening read-write and non-blocking returns at once, instead of waiting for another end of
    // the pipe to open.
    const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // The eight bytes of a complete list wait in the pipe while the reader is called with a cap of
    // 4.
    ASSERT_EQ(::write(writer, "<plist/>", 8), 8);
    EXPECT_FALSE(NSPropertyListSerialization::propertyListWithContentsOfFile(pipe, &error, 4));
    ::close(writer);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    EXPECT_NE(error->localizedDescription().find("is not a regular file"), std::string::npos)
        << error->localizedDescription();
}

} // namespace
