// The text a reader sees in Word (DOCX) and OpenDocument (ODT) documents, read from their zipped XML.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most one member of a document may inflate to; more is refused as a zip bomb.
inline constexpr size_t kOfficeMemberLimit = 64 * 1024 * 1024;
// The deepest nesting of XML elements read; word processors stay below a hundred.
inline constexpr size_t kOfficeDeepestNesting = 10000;
// The most markup in one member, counted as its '<' and '=' bytes. The parsed tree takes 32 to 64
// bytes a node (32- and 64-bit builds) and 20 to 40 an attribute, many times the bytes of tiny
// elements; with at most two nodes a '<' (an element, the text after it) and an attribute a '=',
// this keeps the tree within some 128 to 256 MB whatever the member holds. Word writes one such
// byte in 8 to 10, so a document.xml of 16 to 20 MB, a thousand pages or so, reaches it.
inline constexpr size_t kOfficeMostMarkup = 2000000;

// Both readers give the text as UTF-8, one line per paragraph, each ended by "\n" (an empty
// paragraph gives an empty line); a paragraph inside another (a text box) ends the outer one's line
// and takes lines of its own, and the outer one's text after it starts a new line. Tabs and line
// breaks are blanks. Control characters other than "\n" are dropped and bytes that are not UTF-8
// become U+FFFD, so the text is valid UTF-8 whatever the input. Namespace prefixes are those the
// root element of each XML member declares, or the usual ones when it declares none.
//
// False, with text empty and a short English reason in error, when the archive cannot be read (see
// zipMember), a member it needs is missing, inflates past kOfficeMemberLimit, holds more than
// kOfficeMostMarkup markup, is XML that does not parse, or nests elements more than
// kOfficeDeepestNesting deep.

// A DOCX document: word/document.xml's body, then the footnotes of word/footnotes.xml and the
// endnotes of word/endnotes.xml (when there), each note's paragraphs as lines; separator notes are
// left out. Kept: runs' text (w:t), tracked insertions, field results (after a complex field's
// separate, and w:fldSimple's runs), table cells, text boxes, content controls. Left out: tracked
// deletions and moves away (w:del, w:moveFrom), field instructions, runs hidden by their own
// w:vanish, ruby guide text, symbols (w:sym) and soft hyphens; w:noBreakHyphen is "-". Of an
// mc:AlternateContent only the first mc:Choice is read, or the mc:Fallback when there is no Choice,
// so that a text box's text comes once. Styles, numbering (list numbers), comments, headers,
// footers, settings and the document's properties are not read.
bool docxText(std::string_view archive, std::string& text, std::string& error);

// An ODT document: the mimetype member must be application/vnd.oasis.opendocument.text; then
// content.xml's office:body/office:text. Paragraphs (text:p) and headings (text:h) are lines,
// wherever they stand: lists, sections, table cells, frames' text boxes. White space in the XML's
// text collapses to one blank and is dropped at a paragraph's start, as word processors show it;
// text:s gives text:c blanks (at most 100), text:tab and text:line-break a blank. A footnote or
// endnote (text:note) gives its body's paragraphs as lines after the paragraph that holds it, its
// citation left out. Left out: comments (office:annotation), the tracked changes region (deleted
// text), list and heading numbers (text:number), ruby guide text. styles.xml and meta.xml are not
// read.
bool odtText(std::string_view archive, std::string& text, std::string& error);
