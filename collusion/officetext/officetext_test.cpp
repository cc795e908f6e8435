// The text of DOCX and ODT documents made in the test, as Word and LibreOffice write them, and the
// damaged documents refused.
#include "officetext/officetext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip_builder.h"

namespace {

const char* const kWordRoot =
    "<w:document xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" mc:Ignorable=\"w14 wp14\">";

// A Word part as Word writes it: the declaration, then the root with its namespaces.
std::string wordPart(const std::string& root, const std::string& inner) {
  std::string opening = kWordRoot;
  opening.replace(1, 10, root);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + opening + inner + "</" + root + ">";
}

std::string wordBody(const std::string& body) { return wordPart("w:document", "<w:body>" + body + "</w:body>"); }

// A DOCX archive with the parts Word writes beside the document, each holding text that must not
// be read.
std::string docx(const std::string& document, const std::string& footnotes = "", const std::string& endnotes = "") {
  std::vector<TBuiltMember> members = {
      {.name = "[Content_Types].xml",
       .data = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {.name = "_rels/.rels", .data = "<Relationships/>"},
      {.name = "word/document.xml", .data = document},
      {.name = "word/styles.xml",
       .data = wordPart("w:styles",
                        "<w:style w:styleId=\"Title\"><w:name w:val=\"Title\"/></w:style>"
                        "<w:p><w:r><w:t>style text</w:t></w:r></w:p>")},
      {.name = "word/header1.xml", .data = wordPart("w:hdr", "<w:p><w:r><w:t>Running header</w:t></w:r></w:p>")},
      {.name = "word/comments.xml",
       .data = wordPart("w:comments", "<w:comment w:id=\"0\"><w:p><w:r><w:t>A comment</w:t></w:r></w:p></w:comment>")},
      {.name = "docProps/core.xml", .data = "<cp:coreProperties><dc:title>Secret title</dc:title></cp:coreProperties>"},
  };
  if (!footnotes.empty()) members.push_back({.name = "word/footnotes.xml", .data = footnotes});
  if (!endnotes.empty()) members.push_back({.name = "word/endnotes.xml", .data = endnotes});
  return buildZip(members);
}

const char* const kOdtRoot =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\">";

std::string odtContent(const std::string& text) {
  std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  content += kOdtRoot;
  content += "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\"/>"
             "</office:automatic-styles><office:body><office:text>";
  content += text;
  content += "</office:text></office:body></office:document-content>";
  return content;
}

// An ODT archive as LibreOffice lays it out: the mimetype stored first, styles and metadata that
// must not be read.
std::string odt(const std::string& content, const std::string& mimeType = "application/vnd.oasis.opendocument.text") {
  return buildZip({
      {.name = "mimetype", .data = mimeType, .deflated = false},
      {.name = "content.xml", .data = content},
      {.name = "styles.xml", .data = "<office:document-styles><text:p>Style text</text:p></office:document-styles>"},
      {.name = "meta.xml", .data = "<office:document-meta><dc:title>Secret title</dc:title></office:document-meta>"},
      {.name = "META-INF/manifest.xml", .data = "<manifest:manifest/>"},
  });
}

struct TextCase {
  const char* name;
  std::string xml;  // a DOCX body's content, or an ODT's office:text
  std::string want;
};

// Each case's xml, made a document and read by read(xml, text, error), reads as its want.
template <typename Read>
void expectTexts(const std::vector<TextCase>& cases, Read read) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    std::string error;
    EXPECT_TRUE(read(c.xml, text, error)) << error;
    EXPECT_EQ(text, c.want);
  }
}

// As a DOCX body.
void expectDocxTexts(const std::vector<TextCase>& cases) {
  expectTexts(cases, [](const std::string& xml, std::string& text, std::string& error) {
    return docxText(docx(wordBody(xml)), text, error);
  });
}

TEST(DocxText, RunsParagraphsAndTheCharactersThatStandForText) {
  expectDocxTexts({
      {"paragraphs are lines, an empty one too",
       "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p/><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>"
       "<w:p><w:r><w:t>two</w:t></w:r></w:p>",
       "one\n\n\ntwo\n"},
      {"runs join, and a run of one blank is kept",
       "<w:p><w:r><w:t>Rivers</w:t></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
       "<w:r><w:rPr><w:b/></w:rPr><w:t>carried</w:t></w:r></w:p>",
       "Rivers carried\n"},
      {"tabs, breaks and hyphens",
       "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/><w:t>d</w:t><w:noBreakHyphen/>"
       "<w:t>e</w:t><w:softHyphen/><w:t>f</w:t><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/><w:ptab/>g</w:r></w:p>",
       "a b c d-ef \n"},
      {"tab stops are not tabs",
       "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
       "x\n"},
      {"runs hidden by their own properties",
       "<w:p><w:r><w:rPr><w:vanish/></w:rPr><w:t>secret</w:t></w:r><w:r><w:rPr><w:vanish w:val=\"0\"/></w:rPr>"
       "<w:t>shown</w:t></w:r><w:r><w:rPr><w:vanish w:val=\"true\"/></w:rPr><w:t>hidden</w:t></w:r></w:p>",
       "shown\n"},
      {"content controls, hyperlinks and smart tags",
       "<w:sdt><w:sdtPr><w:alias w:val=\"Title\"/><w:showingPlcHdr/></w:sdtPr><w:sdtContent><w:p><w:hyperlink "
       "r:id=\"rId5\"><w:r><w:t>link</w:t></w:r></w:hyperlink><w:smartTag w:element=\"place\"><w:r><w:t> "
       "Paris</w:t></w:r></w:smartTag></w:p></w:sdtContent></w:sdt>",
       "link Paris\n"},
      {"ruby: the base text only",
       "<w:p><w:r><w:ruby><w:rubyPr/><w:rt><w:r><w:t>\xE3\x81\x8B\xE3\x82\x93</w:t></w:r></w:rt><w:rubyBase><w:r>"
       "<w:t>\xE6\xBC\xA2</w:t></w:r></w:rubyBase></w:ruby></w:r></w:p>",
       "\xE6\xBC\xA2\n"},
      {"escapes and CDATA; control characters dropped",
       "<w:p><w:r><w:t>a&#x1;b&#9;c&amp;&lt;&#xE9;&#x85;&#x7F;<![CDATA[x<y]]></w:t></w:r></w:p>",
       "ab c&<\xC3\xA9x<y\n"},
      {"line ends in text are blanks", "<w:p><w:r><w:t>a\r\nb\nc</w:t></w:r></w:p>", "a  b c\n"},
      {"bytes that are not UTF-8", "<w:p><w:r><w:t>a\xFF\xC3(\xED\xA0\x80z</w:t></w:r></w:p>",
       "a\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\n"},
      {"text outside w:t is not read", "<w:p>stray<w:r>text<w:t>kept</w:t></w:r></w:p>", "kept\n"},
  });
}

TEST(DocxText, TrackedChangesAndFieldsShowWhatAReaderSees) {
  expectDocxTexts({
      {"tracked deletions left out, insertions kept",
       "<w:p><w:r><w:t xml:space=\"preserve\">The </w:t></w:r><w:del w:id=\"1\" w:author=\"A\">"
       "<w:r><w:delText xml:space=\"preserve\">old </w:delText></w:r></w:del><w:ins w:id=\"2\" w:author=\"A\">"
       "<w:r><w:t xml:space=\"preserve\">new </w:t></w:r></w:ins><w:r><w:t>text</w:t></w:r></w:p>",
       "The new text\n"},
      {"moved text only where it went",
       "<w:p><w:moveFrom w:id=\"1\"><w:r><w:t>moved</w:t></w:r></w:moveFrom><w:r><w:t>stays</w:t></w:r>"
       "<w:moveTo w:id=\"2\"><w:r><w:t xml:space=\"preserve\"> moved</w:t></w:r></w:moveTo></w:p>",
       "stays moved\n"},
      {"a complex field shows its result",
       "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
       "<w:r><w:instrText xml:space=\"preserve\"> HYPERLINK \"http://x\" </w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>the site</w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>.</w:t></w:r></w:p>",
       "See the site.\n"},
      {"a field in a field's instructions shows nothing",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>MERGEFIELD x</w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>inner</w:t><w:tab/></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:instrText> = 1 \"yes\"</w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>outer</w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       "outer\n"},
      {"a field over paragraphs",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>TOC</w:instrText>"
       "<w:fldChar w:fldCharType=\"separate\"/><w:t>Contents 1</w:t></w:r></w:p>"
       "<w:p><w:r><w:t>Contents 2</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       "Contents 1\nContents 2\n"},
      {"unbalanced field characters",
       "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/><w:fldChar w:fldCharType=\"separate\"/><w:t>a</w:t>"
       "<w:fldChar w:fldCharType=\"begin\"/><w:t>b</w:t></w:r></w:p>",
       "a\n"},
      {"a simple field's runs",
       "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:fldSimple w:instr=\" PAGE \">"
       "<w:r><w:t>3</w:t></w:r></w:fldSimple></w:p>",
       "Page 3\n"},
  });
}

// A text box as Word 2010 and later write it: DrawingML for those that read it, VML for the others.
std::string textBox(const std::string& choiceText, const std::string& fallbackText) {
  return "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:docPr id=\"1\" "
         "name=\"Text Box 1\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>" +
         choiceText +
         "</w:t></w:r></w:p></w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
         "</w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>" +
         fallbackText +
         "</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>"
         "</mc:AlternateContent>";
}

TEST(DocxText, TablesTextBoxesAndAlternateContent) {
  expectDocxTexts({
      {"each cell's paragraphs are lines",
       "<w:tbl><w:tblPr><w:tblW w:w=\"0\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4500\"/></w:tblGrid><w:tr><w:tc>"
       "<w:tcPr/><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>a2</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>"
       "<w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>after</w:t></w:r></w:p>",
       "a\na2\nb\nafter\n"},
      {"a text box inside a paragraph, its choice read once",
       "<w:p><w:r><w:t>Before</w:t></w:r><w:r>" + textBox("Boxed", "Boxed in VML") +
           "</w:r><w:r><w:t>after</w:t></w:r></w:p>",
       "Before\nBoxed\nafter\n"},
      {"a paragraph that holds only a text box", "<w:p><w:r>" + textBox("Boxed", "Boxed in VML") + "</w:r></w:p>",
       "Boxed\n"},
      {"the fallback when there is no choice",
       "<w:p><w:r><mc:AlternateContent><mc:Fallback><w:t>fallback</w:t></mc:Fallback></mc:AlternateContent>"
       "</w:r></w:p>",
       "fallback\n"},
      {"only the first choice",
       "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>first</w:t></mc:Choice>"
       "<mc:Choice Requires=\"w15\"><w:t>second</w:t></mc:Choice><mc:Fallback><w:t>fallback</w:t></mc:Fallback>"
       "</mc:AlternateContent></w:r></w:p>",
       "first\n"},
  });
}

TEST(DocxText, NamespacesAreReadByThePrefixesTheRootBinds) {
  struct Case {
    const char* name;
    std::string document;
    std::string want;
  };
  const Case cases[] = {
      {"another prefix",
       "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><ns0:body><ns0:p>"
       "<ns0:r><ns0:t>a</ns0:t><ns0:tab/><ns0:t>b</ns0:t></ns0:r></ns0:p></ns0:body></ns0:document>",
       "a b\n"},
      {"the default namespace",
       "<document xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><body><p><r><t>a</t></r>"
       "</p></body></document>",
       "a\n"},
      {"strict Open XML",
       "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body><w:p><w:r><w:t>a</w:t>"
       "</w:r></w:p></w:body></w:document>",
       "a\n"},
      {"none declared: the usual prefixes",
       "<w:document><w:body><w:p><w:r><w:t>a</w:t></w:r></w:p></w:body></w:document>", "a\n"},
      {"w bound elsewhere is not Word's",
       "<x:document xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:w=\"urn:other\">"
       "<x:body><x:p><w:t>other</w:t><x:r><x:t>word</x:t></x:r></x:p></x:body></x:document>",
       "word\n"},
      {"UTF-16", std::string("\xFF\xFE<\0w\0:\0t\0>\0\xE9\0<\0/\0w\0:\0t\0>\0", 26), "\xC3\xA9\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    std::string error;
    EXPECT_TRUE(docxText(docx(c.document), text, error)) << error;
    EXPECT_EQ(text, c.want);
  }
}

TEST(DocxText, AWordDocumentWithNotesFieldsChangesAndATextBox) {
  const std::string document = wordBody(
      "<w:p w14:paraId=\"1A2B3C4D\" w:rsidR=\"00A1\" w:rsidRDefault=\"00A1\"><w:pPr><w:pStyle w:val=\"Title\"/>"
      "</w:pPr><w:r><w:t>Rivers and trade</w:t></w:r></w:p>"
      "<w:p w:rsidR=\"00A1\"><w:r w:rsidRPr=\"00B2\"><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/>"
      "<w:sz w:val=\"24\"/><w:lang w:val=\"en-GB\"/></w:rPr><w:t xml:space=\"preserve\">Rivers carried trade long "
      "before </w:t></w:r><w:del w:id=\"3\" w:author=\"Emma\" w:date=\"2024-03-04T10:02:00Z\"><w:r>"
      "<w:delText>paved </w:delText></w:r></w:del><w:r><w:t>roads</w:t></w:r><w:ins w:id=\"4\" w:author=\"Emma\" "
      "w:date=\"2024-03-04T10:03:00Z\"><w:r><w:t xml:space=\"preserve\"> were built</w:t></w:r></w:ins><w:r>"
      "<w:t>.</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference "
      "w:id=\"1\"/></w:r><w:commentRangeStart w:id=\"0\"/><w:r><w:t xml:space=\"preserve\"> As Braudel "
      "wrote</w:t></w:r><w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"
      "<w:r><w:t>.</w:t></w:r></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">See page </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/>"
      "</w:r><w:r><w:instrText xml:space=\"preserve\"> PAGEREF _Ref1 \\h </w:instrText></w:r><w:r>"
      "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>4</w:t></w:r><w:r><w:fldChar "
      "w:fldCharType=\"end\"/></w:r><w:r><w:t>.</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"_Ref1\"/>"
      "<w:bookmarkEnd w:id=\"0\"/></w:p>"
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4508\"/><w:gridCol "
      "w:w=\"4508\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"4508\" w:type=\"dxa\"/></w:tcPr><w:p><w:r>"
      "<w:t>Port</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"4508\" w:type=\"dxa\"/></w:tcPr><w:p><w:r>"
      "<w:t>Goods</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:t xml:space=\"preserve\">Merchants </w:t></w:r><w:r><w:rPr><w:noProof/></w:rPr>" +
      textBox("Figure 1: the delta", "Figure 1: the delta") +
      "</w:r><w:r><w:t>learned the river</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"EndnoteReference\"/></w:rPr>"
      "<w:endnoteReference w:id=\"2\"/></w:r><w:r><w:t>.</w:t></w:r></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId8\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "</w:sectPr>");
  const std::string footnotes =
      wordPart("w:footnotes",
               "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
               "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r>"
               "<w:r><w:t>continued</w:t></w:r></w:p></w:footnote>"
               "<w:footnote w:id=\"1\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr><w:r><w:rPr>"
               "<w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> "
               "Braudel, The Mediterranean.</w:t></w:r></w:p></w:footnote>");
  const std::string endnotes =
      wordPart("w:endnotes",
               "<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:endnote>"
               "<w:endnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
               "</w:endnote><w:endnote w:id=\"2\"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> An "
               "endnote.</w:t></w:r></w:p></w:endnote>");
  std::string text;
  std::string error;
  ASSERT_TRUE(docxText(docx(document, footnotes, endnotes), text, error)) << error;
  EXPECT_EQ(text,
            "Rivers and trade\n"
            "Rivers carried trade long before roads were built. As Braudel wrote.\n"
            "See page 4.\n"
            "Port\n"
            "Goods\n"
            "Merchants \n"
            "Figure 1: the delta\n"
            "learned the river.\n"
            " Braudel, The Mediterranean.\n"
            " An endnote.\n");
}

TEST(OdtText, ParagraphsSpacesAndWhatIsLeftOut) {
  const std::vector<TextCase> cases = {
      {"paragraphs and headings are lines, an empty one too",
       "<text:h text:outline-level=\"1\">Title</text:h><text:p/><text:p text:style-name=\"P1\">Body</text:p>",
       "Title\n\nBody\n"},
      {"white space collapses and is dropped at a paragraph's start",
       "<text:p>  a   b\n\t c </text:p><text:p><text:span> x</text:span></text:p>", "a b c \nx\n"},
      {"a blank between spans is text",
       "<text:p><text:span text:style-name=\"T1\">bold</text:span> <text:span>italic</text:span></text:p>",
       "bold italic\n"},
      {"text:s counts its blanks", "<text:p>a<text:s text:c=\"3\"/>b<text:s/>c <text:s/>d</text:p>", "a   b c  d\n"},
      {"text:s has a ceiling", "<text:p>a<text:s text:c=\"99999999999999999999\"/>b</text:p>",
       "a" + std::string(100, ' ') + "b\n"},
      {"tabs, line breaks, page breaks", "<text:p>a<text:tab/>b<text:line-break/>c<text:soft-page-break/>d</text:p>",
       "a b cd\n"},
      {"a footnote after its paragraph, without its number",
       "<text:p>Text<text:note text:id=\"ftn1\" text:note-class=\"footnote\"><text:note-citation>1"
       "</text:note-citation><text:note-body><text:p>Note one.</text:p><text:p>Second.</text:p></text:note-body>"
       "</text:note> more<text:note text:note-class=\"endnote\"><text:note-citation>i</text:note-citation>"
       "<text:note-body><text:p>An endnote.</text:p></text:note-body></text:note>.</text:p><text:p>Next</text:p>",
       "Text more.\nNote one.\nSecond.\nAn endnote.\nNext\n"},
      {"comments left out",
       "<text:p>a<office:annotation office:name=\"c1\"><dc:creator>Tutor</dc:creator><dc:date>2024</dc:date>"
       "<text:p>a comment</text:p></office:annotation>b<office:annotation-end office:name=\"c1\"/>c</text:p>",
       "abc\n"},
      {"tracked changes: deletions left out, insertions kept",
       "<text:tracked-changes><text:changed-region text:id=\"ct1\"><text:deletion><office:change-info>"
       "<dc:creator>E</dc:creator></office:change-info><text:p>deleted words</text:p></text:deletion>"
       "</text:changed-region></text:tracked-changes><text:p>kept <text:change text:change-id=\"ct1\"/>"
       "<text:change-start text:change-id=\"ct2\"/>inserted<text:change-end text:change-id=\"ct2\"/></text:p>",
       "kept inserted\n"},
      {"numbers of headings and lists left out",
       "<text:h><text:number>1.</text:number>Intro</text:h><text:list><text:list-item><text:number>a)"
       "</text:number><text:p>first</text:p></text:list-item></text:list>",
       "Intro\nfirst\n"},
      {"nested lists",
       "<text:list text:style-name=\"L1\"><text:list-item><text:p>one</text:p><text:list><text:list-item>"
       "<text:p>one.one</text:p></text:list-item></text:list></text:list-item><text:list-header><text:p>head"
       "</text:p></text:list-header></text:list>",
       "one\none.one\nhead\n"},
      {"table cells",
       "<table:table table:name=\"T\"><table:table-column/><table:table-header-rows><table:table-row>"
       "<table:table-cell><text:p>Port</text:p></table:table-cell></table:table-row></table:table-header-rows>"
       "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Venice</text:p></table:table-cell>"
       "<table:covered-table-cell/></table:table-row></table:table>",
       "Port\nVenice\n"},
      {"a frame's text box, without its description",
       "<text:p>Before<draw:frame draw:name=\"F1\" text:anchor-type=\"as-char\"><svg:title>title</svg:title>"
       "<svg:desc>alt text</svg:desc><draw:text-box><text:p>Boxed</text:p></draw:text-box></draw:frame>after"
       "</text:p>",
       "Before\nBoxed\nafter\n"},
      {"sections, links and fields",
       "<text:section text:name=\"S1\"><text:p><text:a xlink:href=\"http://x\">link</text:a> on page "
       "<text:page-number>3</text:page-number></text:p></text:section>",
       "link on page 3\n"},
      {"text outside paragraphs is not read", "<text:sequence-decls>decl</text:sequence-decls>stray", ""},
  };
  expectTexts(cases, [](const std::string& xml, std::string& text, std::string& error) {
    return odtText(odt(odtContent(xml)), text, error);
  });
}

TEST(OdtText, ALibreOfficeDocument) {
  const std::string content = odtContent(
      "<text:tracked-changes text:track-changes=\"false\"><text:changed-region xml:id=\"ct1\" text:id=\"ct1\">"
      "<text:deletion><office:change-info><dc:creator>Emma Dubois</dc:creator><dc:date>2024-03-04T10:02:00"
      "</dc:date></office:change-info><text:p text:style-name=\"P1\">paved </text:p></text:deletion>"
      "</text:changed-region></text:tracked-changes>"
      "<text:sequence-decls><text:sequence-decl text:display-outline-level=\"0\" text:name=\"Figure\"/>"
      "</text:sequence-decls>"
      "<text:h text:style-name=\"P2\" text:outline-level=\"1\"><text:number>1.</text:number>Rivers and trade"
      "</text:h>"
      "<text:p text:style-name=\"P1\">Rivers carried<text:s text:c=\"3\"/>trade long before <text:change "
      "text:change-id=\"ct1\"/>roads<text:span text:style-name=\"T1\">.</text:span><text:note text:id=\"ftn1\" "
      "text:note-class=\"footnote\"><text:note-citation>1</text:note-citation><text:note-body><text:p "
      "text:style-name=\"Footnote\">Braudel, The Mediterranean.</text:p></text:note-body></text:note> As Braudel "
      "wrote<office:annotation office:name=\"__Annotation__1\"><dc:creator>Tutor</dc:creator><text:p>Cite the "
      "page.</text:p></office:annotation>.<office:annotation-end office:name=\"__Annotation__1\"/></text:p>"
      "<text:list xml:id=\"list1\" text:style-name=\"L1\"><text:list-item><text:p text:style-name=\"P3\">Venice"
      "</text:p><text:list><text:list-item><text:p text:style-name=\"P3\">salt<text:tab/>and glass</text:p>"
      "</text:list-item></text:list></text:list-item><text:list-item><text:p text:style-name=\"P3\">Genoa"
      "</text:p></text:list-item></text:list>"
      "<text:soft-page-break/>"
      "<table:table table:name=\"Table1\" table:style-name=\"Table1\"><table:table-column "
      "table:number-columns-repeated=\"2\"/><table:table-row><table:table-cell office:value-type=\"string\">"
      "<text:p>Port</text:p></table:table-cell><table:table-cell office:value-type=\"string\"><text:p>Goods"
      "</text:p></table:table-cell></table:table-row></table:table>"
      "<text:p text:style-name=\"P1\">Merchants <draw:frame draw:style-name=\"fr1\" draw:name=\"Frame1\" "
      "text:anchor-type=\"paragraph\" svg:width=\"5cm\"><draw:text-box fo:min-height=\"1cm\"><text:p "
      "text:style-name=\"Frame_20_contents\">Figure 1: the delta</text:p></draw:text-box></draw:frame>learned the "
      "river<text:line-break/>by heart.</text:p>");
  std::string text;
  std::string error;
  ASSERT_TRUE(odtText(odt(content), text, error)) << error;
  EXPECT_EQ(text,
            "Rivers and trade\n"
            "Rivers carried   trade long before roads. As Braudel wrote.\n"
            "Braudel, The Mediterranean.\n"
            "Venice\n"
            "salt and glass\n"
            "Genoa\n"
            "Port\n"
            "Goods\n"
            "Merchants \n"
            "Figure 1: the delta\n"
            "learned the river by heart.\n");
}

// inner wrapped count times in open and close.
std::string nested(size_t count, const char* open, const char* close, const std::string& inner) {
  std::string xml;
  for (size_t i = 0; i < count; ++i) xml += open;
  xml += inner;
  for (size_t i = 0; i < count; ++i) xml += close;
  return xml;
}

TEST(OfficeText, DamagedDocumentsAreRefusedWithAReason) {
  const std::string good = docx(wordBody("<w:p><w:r><w:t>x</w:t></w:r></w:p>"));
  const std::string tooMuchMarkup = "<w:document>" + std::string(kOfficeMostMarkup, '=') + "</w:document>";
  struct Case {
    const char* name;
    std::string archive;
    bool odt;
    std::string error;
  };
  const Case cases[] = {
      {"not a zip archive", "Rivers carried trade.", false, "not a zip archive: no end record"},
      {"a DOCX cut short", good.substr(0, good.size() / 2), false, "cut short: the zip archive has no end record"},
      {"a DOCX cut in its end record", good.substr(0, good.size() - 5), false,
       "cut short: the zip archive has no end record"},
      {"an empty zip archive", buildZip({}), false, "the zip archive has no member word/document.xml"},
      {"a document of another kind", odt(odtContent("<text:p>x</text:p>")), false,
       "the zip archive has no member word/document.xml"},
      {"XML that does not parse", docx("<w:document><w:body></w:document>"), false,
       "word/document.xml: XML that does not parse: Start-end tags mismatch"},
      {"an empty document part", docx(""), false,
       "word/document.xml: XML that does not parse: No document element found"},
      {"damaged footnotes", docx(wordBody(""), "<w:footnotes><w:footnote>"), false,
       "word/footnotes.xml: XML that does not parse: Start-end tags mismatch"},
      {"nested 100,000 deep", docx(wordBody(nested(50000, "<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", ""))),
       false, "word/document.xml: XML nested more than 10000 deep"},
      {"nested deep in a part left out", docx(wordBody(nested(20000, "<w:del>", "</w:del>", ""))), false,
       "word/document.xml: XML nested more than 10000 deep"},
      {"a part that says it is past the limit",
       buildZip({{.name = "word/document.xml", .data = "<w:document/>", .sizeShown = int64_t{kOfficeMemberLimit} + 1}}),
       false, "word/document.xml inflates to 67108865 bytes, past the limit of 67108864"},
      {"too much markup", docx(tooMuchMarkup), false,
       "word/document.xml: too much markup: more than 2000000 tags and attributes"},
      {"a damaged member", buildZip({{.name = "word/document.xml", .data = wordBody(""), .crcFlip = 4}}), false,
       "damaged zip archive: word/document.xml fails its CRC-32 check"},
      {"an ODT of another kind",
       odt(odtContent("<text:p>x</text:p>"), "application/vnd.oasis.opendocument.spreadsheet"), true,
       "not an OpenDocument text: its mimetype is not application/vnd.oasis.opendocument.text"},
      {"an ODT without its mimetype", buildZip({{.name = "content.xml", .data = odtContent("")}}), true,
       "the zip archive has no member mimetype"},
      {"an ODT without its content",
       buildZip({{.name = "mimetype", .data = "application/vnd.oasis.opendocument.text", .deflated = false}}), true,
       "the zip archive has no member content.xml"},
      {"a DOCX read as an ODT", good, true, "the zip archive has no member mimetype"},
      {"content without a text body",
       odt("<office:document-content><office:body><office:spreadsheet/>"
           "</office:body></office:document-content>"),
       true, "not an OpenDocument text: content.xml has no office:body/office:text"},
      {"ODT XML that does not parse", odt(odtContent("<text:p>")), true,
       "content.xml: XML that does not parse: Start-end tags mismatch"},
      {"ODT nested 100,000 deep", odt(odtContent(nested(100000, "<text:span>", "</text:span>", ""))), true,
       "content.xml: XML nested more than 10000 deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "left over";
    std::string error;
    EXPECT_FALSE(c.odt ? odtText(c.archive, text, error) : docxText(c.archive, text, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(text, "");
  }
}

TEST(OfficeText, TheDeepestNestingAllowedIsRead) {
  // Two levels for w:document and w:body, two per wrapper, four for the paragraph.
  const std::string paragraph = "<w:p><w:hyperlink><w:r><w:t>deep</w:t></w:r></w:hyperlink></w:p>";
  const size_t wrappers = (kOfficeDeepestNesting - 6) / 2;
  static_assert(kOfficeDeepestNesting % 2 == 0);
  const auto document = [&](const std::string& inner) {
    return wordBody(nested(wrappers, "<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", inner));
  };
  std::string text;
  std::string error;
  EXPECT_TRUE(docxText(docx(document(paragraph)), text, error)) << error;
  EXPECT_EQ(text, "deep\n");
  EXPECT_FALSE(docxText(docx(document("<w:ins>" + paragraph + "</w:ins>")), text, error));
  EXPECT_EQ(error, "word/document.xml: XML nested more than 10000 deep");
}

}  // namespace
