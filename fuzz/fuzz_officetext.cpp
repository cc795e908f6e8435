// The DOCX and ODT readers on any archive, and on the input as the XML of documents they open: a
// text is valid UTF-8 with no control character but "\n" (C1 ones included) and ends a line; a
// refusal says why and leaves no text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "officetext/officetext.h"
#include "zip_builder.h"

namespace {

void check(bool odt, std::string_view archive) {
  std::string text = "left over";
  std::string error;
  const bool read = odt ? odtText(archive, text, error) : docxText(archive, text, error);
  checkReaderText(read, text, error);
}

std::string docx(const std::string& document) {
  return buildZip({{.name = "word/document.xml", .data = document, .deflated = false}});
}

std::string odt(const std::string& content) {
  return buildZip({{.name = "mimetype", .data = "application/vnd.oasis.opendocument.text", .deflated = false},
                   {.name = "content.xml", .data = content, .deflated = false}});
}

// The markup the readers act on, "|" between pieces, so that the fuzzer need not find the names
// letter by letter.
constexpr std::string_view kWordMarkup =
    "<w:p>|</w:p>|<w:r>|</w:r>|<w:t>|</w:t>|<w:t xml:space=\"preserve\"> </w:t>|<w:tab/>|<w:br/>|<w:cr/>|"
    "<w:ptab/>|<w:noBreakHyphen/>|<w:softHyphen/>|<w:sym w:char=\"F04A\"/>|"
    "<w:fldChar w:fldCharType=\"begin\"/>|<w:fldChar w:fldCharType=\"separate\"/>|"
    "<w:fldChar w:fldCharType=\"end\"/>|<w:instrText>|</w:instrText>|<w:fldSimple w:instr=\"PAGE\">|"
    "</w:fldSimple>|<w:del>|</w:del>|<w:delText>|</w:delText>|<w:ins>|</w:ins>|<w:moveFrom>|"
    "</w:moveFrom>|<w:rPr><w:vanish/></w:rPr>|<w:rPr><w:vanish w:val=\"0\"/></w:rPr>|"
    "<w:pPr><w:tabs><w:tab/></w:tabs></w:pPr>|<w:tbl><w:tr><w:tc>|</w:tc></w:tr></w:tbl>|<w:txbxContent>|"
    "</w:txbxContent>|<mc:AlternateContent>|</mc:AlternateContent>|<mc:Choice>|</mc:Choice>|"
    "<mc:Fallback>|</mc:Fallback>|<w:footnote>|<w:footnote w:type=\"separator\">|</w:footnote>|"
    "<w:ruby><w:rt>|</w:rt></w:ruby>|<![CDATA[|]]>|&#x85;|&#xD800;|&#1;|&amp;|\xC3\xA9|\xFF|\r\n";
constexpr std::string_view kOdfMarkup =
    "<text:p>|</text:p>|<text:h>|</text:h>|<text:span>|</text:span>|<text:s/>|<text:s text:c=\"3\"/>|"
    "<text:s text:c=\"99999999999\"/>|<text:tab/>|<text:line-break/>|<text:soft-page-break/>|"
    "<text:note><text:note-citation>1</text:note-citation><text:note-body>|</text:note-body></text:note>|"
    "<text:note>|</text:note>|<office:annotation>|</office:annotation>|<office:annotation-end/>|"
    "<text:tracked-changes>|</text:tracked-changes>|<text:list><text:list-item>|"
    "</text:list-item></text:list>|<table:table><table:table-row><table:table-cell>|"
    "</table:table-cell></table:table-row></table:table>|<draw:frame><draw:text-box>|"
    "</draw:text-box></draw:frame>|<svg:desc>|</svg:desc>|<text:number>|</text:number>|<text:ruby-text>|"
    "</text:ruby-text>|<![CDATA[|]]>|&#x85;|&#1;|  |\t\n|\xC3\xA9|\xFF";

std::vector<std::string_view> pieces(std::string_view markup) {
  std::vector<std::string_view> split;
  for (size_t at = 0, bar = 0; bar != std::string_view::npos; at = bar + 1) {
    bar = markup.find('|', at);
    split.push_back(markup.substr(at, bar == std::string_view::npos ? bar : bar - at));
  }
  return split;
}
const std::vector<std::string_view> kWordPieces = pieces(kWordMarkup);
const std::vector<std::string_view> kOdfPieces = pieces(kOdfMarkup);

// The input with each byte from 0x80 up standing for one piece of markup.
std::string expand(std::string_view input, const std::vector<std::string_view>& markup) {
  std::string xml;
  for (const char c : input) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      xml.push_back(c);
    } else {
      xml += markup[(byte - 0x80) % markup.size()];
    }
  }
  return xml;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  check(false, input);
  check(true, input);
  // Most inputs are not archives: as a document's XML, and as markup inside a body with the
  // namespaces declared, they reach the readers' every path.
  check(false, docx(input));
  check(true, odt(input));
  check(false, docx("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body><w:p><w:r>" +
                    expand(input, kWordPieces) + "</w:r></w:p></w:body></w:document>"));
  check(true, odt("<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                  "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text><text:p>" +
                  expand(input, kOdfPieces) + "</text:p></office:text></office:body></office:document-content>"));
  return 0;
}
