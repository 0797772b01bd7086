// XML read as a stream in bounded memory: the text is fed piece by piece, and the elements, the
// attributes and text nodes a handler asks for reach it as they end. Nothing is kept but the open
// elements' names and what the handler asked for, each within a fixed cap, so a file of any size,
// or one with a huge attribute or text, costs the same small memory; the reading ends as soon as
// the handler has what it needs.
//
// What it refuses (Failed, or Finish false):
// - a tag of another form than these: a start tag is '<', a name, its attributes and '>' or "/>",
//   an attribute a name, '=' (blanks around it allowed) and a value in double or single quotes,
//   with a blank before each attribute; an end tag is "</", a name, blanks and '>', and closes the
//   innermost open element of exactly that name;
// - a second root element, more than kXmlMaxDepth open elements, an element name longer than
//   kXmlMaxNameBytes (a longer attribute name is read on, and its value wanted by nobody);
// - "<!" that begins no comment, CDATA section or document type declaration; "<?" without a
//   target name; a document type declaration inside the root element, or with a '<' in its
//   internal subset that begins no declaration, comment or processing instruction;
// - a character reference (&#N; or &#xN;) to a character XML does not allow (NUL and the other
//   controls but tab, LF and CR; a surrogate; U+FFFE, U+FFFF; beyond U+10FFFF), anywhere inside
//   the root element: in text and attribute values, wanted or not;
// - an end with an element, a tag, a comment or other markup still open, or no element at all.
// What it lets through, as the common lenient readers do:
// - an '&' that begins no reference it decodes stays as text: a bare '&', an unknown entity
//   ("&nbsp;", or one the document type declares: nothing is declared or expanded from a DTD), a
//   reference cut short or misspelt ("&amp", "&#;", "&#X41;", "&#12a;"). Only the five predefined
//   entities and character references are decoded;
// - '<' in an attribute value and "]]>" in text are characters; "--" inside a comment ends nothing;
// - an attribute given twice in one tag: each reaches the handler, in order;
// - the bytes are not checked as characters (control bytes and bytes that are not UTF-8 pass; the
//   caller judges the encoding); a name is any run of ASCII name characters and bytes beyond ASCII,
//   a prefix part of it (no namespaces); an XML declaration is a processing instruction like any
//   other, wherever it stands, and its encoding is not read; a document type declaration is
//   followed only as far as finding its end (quotes, brackets, the declarations in it);
// - outside the root element text is not looked at (neither its characters nor its references),
//   a CDATA section passes like a comment, and document type declarations may stand more than once
//   and after the root element.
// The bytes are ASCII-compatible text: UTF-8, or a code page whose multi-byte characters never
// hold one of < > & " ' / ? ! = (as CP932, CP936, CP949 and CP950).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr size_t kXmlMaxDepth = 256;           // open elements
inline constexpr size_t kXmlMaxNameBytes = 256;       // an element's name
inline constexpr size_t kXmlMaxCapturedBytes = 1024;  // a wanted attribute value or text node

// A wanted value, its references decoded, line ends normalised as XML does, cut at
// kXmlMaxCapturedBytes after its leading blanks (kept up to as many again; a blank written as a
// character reference counts as a blank), so that a number after many blanks is still read whole.
struct XmlText {
  std::string bytes;
  // Byte ranges of `bytes` that character references beyond ASCII made: UTF-8, whatever the
  // encoding of the text around them.
  std::vector<std::pair<size_t, size_t>> references;
  void Clear() {
    bytes.clear();
    references.clear();
  }
};

class XmlStreamHandler {
 public:
  virtual ~XmlStreamHandler() = default;
  virtual void StartElement(std::string_view name) = 0;
  // Whether the value of this attribute of the element just started is wanted (then Attribute).
  virtual bool WantAttribute(std::string_view name) = 0;
  virtual void Attribute(std::string_view name, const XmlText& value) = 0;
  // The element ends (right after StartElement for an empty-element tag).
  virtual void EndElement() = 0;
  // Whether the text node that starts here, directly inside the current element, is wanted (then
  // Text). A node is the text up to the next markup, or one CDATA section.
  virtual bool WantText() = 0;
  virtual void Text(const XmlText& text, bool cdata, bool whitespaceOnly) = 0;
  // Asked after every call above: true ends the reading.
  virtual bool Done() const = 0;
};

class XmlStreamTokenizer {
 public:
  explicit XmlStreamTokenizer(XmlStreamHandler& handler) : m_handler(handler) {}

  // The next piece of the text. Returns how many of its bytes were read: all of them, or fewer
  // when the handler is done or the text is not well-formed (Failed).
  size_t Feed(std::string_view piece);
  // The end of the text: false when the document is not complete or has no element.
  bool Finish();
  bool Failed() const { return m_failed; }

 private:
  enum class State {
    Text,
    Lt,
    StartName,
    InTag,
    AttrName,
    AttrEq,
    AttrQuote,
    AttrValue,
    AfterValue,
    EmptyEnd,
    EndName,
    EndTail,
    Bang,
    Comment,
    Cdata,
    PiStart,
    Pi,
    Doctype,
  };
  enum class Entity { None, Start, Hash, Dec, Hex, Named };
  enum class Capturing { Text, Attribute, Cdata };

  bool Step(char c);  // false: not well-formed
  bool TextStep(char c);
  bool LtStep(char c);
  bool EndsStartTag(char c);
  bool StartNameStep(char c);
  bool InTagStep(char c);
  bool AttrNameStep(char c);
  bool AttrEqStep(char c);
  bool AttrQuoteStep(char c);
  bool AttrValueStep(char c);
  bool AfterValueStep(char c);
  bool EmptyEndStep(char c);
  bool EndNameStep(char c);
  bool EndTailStep(char c);
  bool BangStep(char c);
  bool CommentStep(char c);
  bool CdataStep(char c);
  bool PiStartStep(char c);
  bool PiStep(char c);
  bool OpenElement();
  bool CloseElement();
  void BeginNode();
  void EndNode(bool cdata);
  bool Capture(char c, Capturing kind);  // false: a malformed reference
  enum class EntityResult { Taken, NotOne, Malformed };
  EntityResult EntityStep(char c);  // Taken: c belongs to the reference being read
  void BeginValue();
  bool Full() const;
  bool LeadFull() const;
  void Append(std::string_view bytes);
  void DropReferenceText();
  void AppendReference(uint32_t code);
  enum class DoctypeResult { More, End, Malformed };
  DoctypeResult DoctypeStep(char c);

  XmlStreamHandler& m_handler;
  State m_state = State::Text;
  bool m_failed = false;
  bool m_event = false;  // the handler was called since Done was last asked
  bool m_rootSeen = false;
  bool m_rootClosed = false;

  std::string m_names;              // the open elements' names, one after the other
  std::vector<uint16_t> m_lengths;  // their lengths
  std::string m_name;               // the name being read

  // Text node or attribute value being read.
  bool m_inNode = false;
  bool m_capture = false;
  bool m_whitespaceOnly = true;
  bool m_carriageReturn = false;
  bool m_leading = true;  // nothing but blanks kept so far
  size_t m_lead = 0;      // the leading blanks kept, once something else follows them
  XmlText m_text;
  Entity m_entity = Entity::None;
  size_t m_entityStart = 0;
  bool m_entityLeading = false;  // m_leading where the reference began
  uint32_t m_entityValue = 0;
  int m_entityDigits = 0;
  char m_entityName[5] = {};
  int m_entityNameLength = 0;

  char m_quote = 0;
  bool m_attrOverlong = false;
  int m_run = 0;  // "<!" prefix read, trailing '-' of a comment or ']' of a CDATA section
  std::string m_bang;
  bool m_question = false;

  // Document type declaration: quote, bracket and angle depths, and comments or processing
  // instructions inside it, which may hold any of those.
  char m_dtQuote = 0;
  int m_dtBrackets = 0;
  int m_dtAngles = 0;
  int m_dtLt = 0;  // 1 after '<', 2 after "<!", 3 after "<!-"
  enum class DtInner { None, Comment, Pi } m_dtInner = DtInner::None;
};
