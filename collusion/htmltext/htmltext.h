// The text an HTML document shows a reader, parsed with libxml2's HTML parser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The deepest nesting of elements the parser is left to build. Its stack of open elements is
// searched at every end tag, so that tag soup nested without end (unclosed <font> or <div>, one
// more level a paragraph) would take time in the square of its size. Past this depth the elements
// open are taken as closed and reading goes on after the tag, no text lost (see htmlText).
inline constexpr size_t kHtmlDeepestNesting = 256;
// The most attributes of one start tag handed to the parser, which compares each attribute's name
// with every earlier one's; the rest of the tag's attributes are dropped. Pages stay far below it.
inline constexpr size_t kHtmlMostAttributes = 256;

// The text of an HTML document as a browser shows it, as UTF-8: one line per block (p, div, h1 to
// h6, li, dt, dd, tr, table, blockquote, section, article and the like), each ended by "\n". A block
// ends the line before it and its own line when they hold text, so that nested and empty blocks
// make no empty line. Table cells are apart by a blank, and so are the two sides of a <br>. White
// space (blank, tab, line end, form feed) collapses to one blank and is dropped at a line's start
// and end; inside pre, textarea, listing, xmp and plaintext it is kept as it stands, each line end
// or <br> there ending a line and a tab a blank, the line end right after the start tag dropped as
// browsers drop it. Empty lines come only from there. Text after the body is kept, as browsers
// show it.
//
// Left out: the head and the title (it is not on the page), script, style, noscript, template,
// iframe, noframes, noembed, datalist, the fallback text of audio, video and canvas, ruby guide
// text (rt, rp), comments, processing instructions and what browsers take for comments: "<!" or
// "</" that starts no doctype and no tag, up to the next ">" (Word's <![if !supportLists]>). No
// attribute is read: images' alt text is left out, and elements hidden by their hidden or style
// attribute are read all the same. The text of svg and math is kept. The parser decodes entities;
// those written without their ";" stay as written. U+0080 to U+009F, which old pages write as
// &#150; for Windows-1252's characters, are read as those characters, the five that Windows-1252
// leaves undefined dropped. Soft hyphens are dropped; U+00A0 is kept as it is.
//
// The encoding is decided here, so that every build reads the same text whatever its libxml2 was
// built with: a byte-order mark (UTF-8, UTF-16 LE or BE), else the charset a <meta> tag names in the
// first 1024 bytes: UTF-8's labels are read as UTF-8; Windows-1252's, ISO-8859-1's and ASCII's as
// Windows-1252; any other as UTF-8 when the bytes are valid UTF-8, else as Windows-1252, and so is
// a document with no label. Bytes that are not UTF-8 in UTF-8 text become U+FFFD. The text holds
// no control character but "\n" and is valid UTF-8 whatever the input; an empty text, from a
// document that shows none, is no failure.
//
// Past kHtmlDeepestNesting, the elements open are taken as closed (the line ends) and the rest is
// read as a document of its own from after the tag, or from the end tag of the outermost element
// open whose text is left out. Time and memory are linear in the input: no tree is built.
//
// False, with text empty and a short English reason in error, when the input is 2 GB or more or
// the parser gives no document at all.
bool htmlText(std::string_view html, std::string& text, std::string& error);
