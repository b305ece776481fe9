/*
 * Checks that xmlNestingDepth counts element nesting the way a parser would, skipping anything
 * that only looks like a tag inside comments, CDATA, processing instructions, quoted attribute
 * values and a DOCTYPE subset, in UTF-8 or UTF-16 input. It also checks that xmlLongestPiece
 * measures the longest text run or markup piece in bytes. The helpers build the inputs: utf16
 * encodes in either byte order with an optional mark, and nested makes deep chains of one element.
 * expectLoads writes each case to a scratch file and checks that loadXmlFile accepts or refuses it
 * against deepestXmlNesting and longestXmlPiece.
 */
#include "xmlconfig/xmlNesting.h"

#include "tests/fixtures/scratchFolder.h"
#include "xmlText.h"
#include "xmlconfig/xmlFileLoad.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The text in UTF-16, each character of it one unit, with or without a byte-order mark.
std::string utf16(const std::u16string& text, bool bigEndian, bool mark) {
    std::string bytes;
    // The mark is prepended before encoding, so it follows the chosen order: FE FF when
    // big-endian, FF FE when little-endian.
    std::u16string units = mark ? u"\xFEFF" + text : text;
    for (char16_t unit : units) {
        // For '<' (0x003C) the high byte is 0x00 and the low byte is 0x3C, so little-endian writes
        // 3C 00.
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::u16string widened(const std::string& ascii) {
    // Each char becomes one char16_t of the same value, which keeps its meaning only for ASCII
    // input.
    return std::u16string(ascii.begin(), ascii.end());
}

// For example, nested(2) is "<a><a></a></a>" and nested(2, false) is "<a><a>", a document that is
// cut off.
std::string nested(std::size_t levels, bool closed = true) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) {
        text += "<a>";
    }
    for (std::size_t i = 0; closed && i < levels; ++i) {
        text += "</a>";
    }
    return text;
}

struct fileCase {
    const char* name;
    std::string content;
    bool loads;
};

// Each file loads or not as the case says; one that does not leaves nothing of an earlier document.
void expectLoads(const std::vector<fileCase>& cases) {
    scratchFolder folder;
    for (const fileCase& c : cases) {
        // Every case overwrites the same file in the one folder.
        folder.write("file.xml", c.content);
        wxXmlDocument document;
        // Parsing "<earlier/>" first gives the document a root, so the root check below tells a
        // cleared document from one the load never touched.
        ASSERT_TRUE(parseXml(document, "<earlier/>"));
        EXPECT_EQ(loadXmlFile(document, folder / "file.xml").loaded, c.loads) << c.name;
        EXPECT_EQ(document.GetRoot() != nullptr, c.loads) << c.name << ": nothing of before stays";
    }
}

} // namespace

TEST(xmlNesting, depthIsCountedAsAParserBuildsIt) {
    struct depthCase {
        std::string text;
        std::size_t depth;
    };
    // Tag-like text inside comments, CDATA, processing instructions, quoted values and the DOCTYPE
    // subset adds no level. Stray closing tags do not push the count below zero, and input that is
    // cut off counts the deepest level it reached.
    const depthCase cases[] = {
        {"", 0},
        {"no markup", 0},
        {"<a/>", 1},
        {"<a><b/><c><d/></c></a>", 3},
        {"<?xml version='1.0'?><!-- <x><y><z> --><a/>", 1},
        {"<a><![CDATA[<b><c>]]></a>", 1},
        {"<a><?pi <b><c> ?></a>", 1},
        {"<a x='>'><b/></a>", 2},
        {"<a x=\"/\"><b/></a>", 2},
        {"<a x=\"'\" y='\"'><b/></a>", 2},
        {"<!DOCTYPE a [<!ENTITY e '<x><y><z/></y></x>'> <!-- ] > --> <?p ] > ?>]><a>&e;</a>", 1},
        {"<!DOCTYPE a SYSTEM \"a>b.dtd\"><a><b/></a>", 2},
        {"<a>&lt;b&gt;</a>", 1},
        {"</a></a><a/>", 1},
        {"<a><b><c>", 3},
        {"<a x='<b><c>", 1},
        {"<a><!-- <b><c> never closed", 1},
        {"\xEF\xBB\xBF<a><b/></a>", 2},
        {utf16(u"<a><b/></a>", false, true), 2},
        {utf16(u"<a><b/></a>", true, true), 2},
        {utf16(u"<a><b/></a>", false, false), 2},
        {utf16(u"<a><b/></a>", true, false), 2},
        {utf16(u"<a>\u3C3C\u3C3C\u213C</a>", false, true), 1},
        {nested(200000), 200000},
        {nested(200000, false), 200000},
        {utf16(widened(nested(200000)), false, true), 200000},
        {utf16(widened(nested(200000, false)), true, false), 200000},
    };
    for (const depthCase& c : cases) {
        // Only the first 80 bytes go into a failure message, since some inputs run to hundreds of
        // kilobytes.
        EXPECT_EQ(xmlNestingDepth(c.text), c.depth) << c.text.substr(0, 80);
    }
}

TEST(xmlNesting, aFileNestedTooDeepIsRefusedBeforeItIsBuilt) {
    const std::size_t limit = deepestXmlNesting;
    // Exactly the limit loads and one level more is refused; malformed and empty files are refused
    // as well.
    expectLoads({
        {"as deep as allowed", nested(limit), true},
        {"one level more", nested(limit + 1), false},
        {"far too deep", nested(200000), false},
        {"far too deep and cut off", nested(200000, false), false},
        {"far too deep in UTF-16", utf16(widened(nested(200000)), false, true), false},
        {"UTF-16", utf16(u"<a><b x='1'/></a>", true, true), true},
        {"not well-formed", "<a><b></a>", false},
        {"empty", "", false},
    });
    scratchFolder folder;
    wxXmlDocument document;
    // A file that does not exist also reports not loaded and leaves no root.
    EXPECT_FALSE(loadXmlFile(document, folder / "missing.xml").loaded);
    EXPECT_EQ(document.GetRoot(), nullptr);
}

// A piece is what the parser takes whole: a text between two pieces of markup, or one piece of
// markup.
TEST(xmlNesting, theLongestPieceIsMeasuredInBytes) {
    struct pieceCase {
        std::string text;
        std::size_t longest;
    };
    // Entity references stay part of their text, so "x&amp;y&#65;" is one 12-byte piece, while a
    // comment or CDATA section is a piece of its own: "<!-- comment -->" is 16. An unclosed CDATA
    // section runs to the end (14), and a DOCTYPE with its subset is one 30-byte piece. In UTF-16
    // each unit is two bytes, so "abcd" measures 8.
    const pieceCase cases[] = {
        {"", 0},
        {"no markup", 9},
        {"<a>text</a>", 4},
        {"<a>a longer text</a>", 13},
        {"<a>x&amp;y&#65;</a>", 12},
        {"<a>ab<!-- comment -->cd</a>", 16},
        {"<a>ab<![CDATA[12345]]>cd</a>", 17},
        {"<a><![CDATA[12345", 14},
        {"<a x='a long attribute value'/>", 31},
        {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", 30},
        {utf16(u"<a>abcd</a>", false, true), 8},
        {"<a>" + std::string(100000, 'x') + "</a>", 100000},
    };
    for (const pieceCase& c : cases) {
        EXPECT_EQ(xmlLongestPiece(c.text), c.longest) << c.text.substr(0, 80);
    }
}

TEST(xmlNesting, aFileWithTooLongAPieceIsRefusedBeforeItIsBuilt) {
    const std::size_t limit = longestXmlPiece;
    // 4 << 20 is 4194304 bytes, far above the limit.
    const std::string megabytes(4 << 20, 'x');
    // "<a x='" plus "'/>" adds 9 bytes, so limit - 9 padding makes the tag exactly limit bytes
    // long.
    expectLoads({
        {"a text as long as allowed", "<a>" + std::string(limit, 'x') + "</a>", true},
        {"one byte more", "<a>" + std::string(limit, 'x') + "y</a>", false},
        {"a tag as long as allowed", "<a x='" + std::string(limit - 9, 'x') + "'/>", true},
        {"megabytes of lines", "<a>" + std::string(4 << 20, '\n') + "x</a>", false},
        {"megabytes in CDATA", "<a><![CDATA[" + megabytes + "]]></a>", false},
        {"megabytes in an attribute", "<a x='" + megabytes + "'/>", false},
        {"megabytes in a comment", "<a><!--" + megabytes + "--></a>", false},
    });
}
