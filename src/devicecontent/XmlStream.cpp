#include "devicecontent/XmlStream.h"

#include <algorithm>
#include <cstring>

#include "common/Utf8.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Names as the common non-validating readers take them: any byte beyond ASCII belongs to a name.
constexpr bool NameStart(unsigned u) {
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}
struct NameTable {
  bool start[256], inner[256];
  constexpr NameTable() : start(), inner() {
    for (unsigned u = 0; u < 256; ++u) {
      start[u] = NameStart(u);
      inner[u] = NameStart(u) || (u >= '0' && u <= '9') || u == '-' || u == '.';
    }
  }
};
constexpr NameTable kNames;
bool IsNameStart(char c) {
  return kNames.start[static_cast<unsigned char>(c)];
}
bool IsNameChar(char c) {
  return kNames.inner[static_cast<unsigned char>(c)];
}
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Where the first character reference of [p, stop) begins, or stop: in a value of which nothing is
// kept, only a character reference can be malformed. An '&' at the end of the piece may begin one.
const char* NextCharReference(const char* p, const char* stop, const char* end) {
  while (p < stop) {
    const void* amp = std::memchr(p, '&', static_cast<size_t>(stop - p));
    if (!amp) break;
    const char* a = static_cast<const char*>(amp);
    if (a + 1 == end || a[1] == '#') return a;
    p = a + 1;
  }
  return stop;
}

}  // namespace

size_t XmlStreamTokenizer::Feed(std::string_view piece) {
  if (m_failed) return 0;
  const char* const begin = piece.data();
  const char* p = begin;
  const char* const end = begin + piece.size();
  while (p < end) {
    // Runs that need no look at each byte: text and values nobody wants, or of which nothing
    // more can be kept, up to their end or a character reference (which is checked); blanks of
    // which no more can be kept before a value's first other byte.
    const bool outside = m_entity == Entity::None && (!m_capture || Full());
    if (m_state == State::Text && outside) {
      const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
      const char* stop = lt ? static_cast<const char*>(lt) : end;
      if (stop > p && !m_inNode && !m_lengths.empty()) {
        BeginNode();
        if (m_capture) continue;
      }
      // Text outside the root element is not looked at.
      p = m_lengths.empty() ? stop : NextCharReference(p, stop, end);
      if (p == end) break;
    } else if ((m_state == State::Text || m_state == State::AttrValue) && m_entity == Entity::None && LeadFull()) {
      while (p < end && IsSpace(*p)) ++p;  // the first other byte is kept
      if (p == end) break;
    } else if (m_state == State::AttrValue && outside) {
      const void* q = std::memchr(p, m_quote, static_cast<size_t>(end - p));
      p = NextCharReference(p, q ? static_cast<const char*>(q) : end, end);
      if (p == end) break;
    } else if ((m_state == State::StartName || m_state == State::EndName || m_state == State::AttrName) &&
               !m_name.empty()) {
      const char* run = p;
      while (run < end && IsNameChar(*run)) ++run;
      const size_t room = kXmlMaxNameBytes - m_name.size();
      const size_t length = static_cast<size_t>(run - p);
      if (length > room && m_state != State::AttrName) {
        m_failed = true;  // longer than any name kept
        return static_cast<size_t>(p - begin);
      }
      if (length > room) m_attrOverlong = true;
      m_name.append(p, std::min(length, room));
      p = run;
      if (p == end) break;
    }
    if (!Step(*p)) {
      m_failed = true;
      return static_cast<size_t>(p - begin);
    }
    ++p;
    if (m_event) {
      m_event = false;
      if (m_handler.Done()) break;
    }
  }
  return static_cast<size_t>(p - begin);
}

bool XmlStreamTokenizer::Finish() {
  if (m_failed) return false;
  return m_state == State::Text && m_lengths.empty() && m_rootSeen;
}

void XmlStreamTokenizer::BeginValue() {
  m_text.Clear();
  m_entity = Entity::None;
  m_carriageReturn = false;
  m_leading = true;
  m_lead = 0;
}

void XmlStreamTokenizer::BeginNode() {
  m_inNode = true;
  m_whitespaceOnly = true;
  BeginValue();
  m_capture = m_handler.WantText();
  m_event = true;
}

void XmlStreamTokenizer::EndNode(bool cdata) {
  if (m_capture) m_handler.Text(m_text, cdata, m_whitespaceOnly && !cdata);
  m_event = true;
  m_inNode = false;
  m_capture = false;
}

bool XmlStreamTokenizer::OpenElement() {
  if (m_lengths.empty() && m_rootSeen) return false;  // a second root element
  if (m_lengths.size() >= kXmlMaxDepth) return false;
  m_rootSeen = true;
  m_names += m_name;
  m_lengths.push_back(static_cast<uint16_t>(m_name.size()));
  m_handler.StartElement(m_name);
  m_event = true;
  return true;
}

bool XmlStreamTokenizer::CloseElement() {
  if (m_lengths.empty()) return false;
  const size_t length = m_lengths.back();
  if (std::string_view(m_names).substr(m_names.size() - length) != m_name) return false;
  m_handler.EndElement();
  m_event = true;
  m_names.resize(m_names.size() - length);
  m_lengths.pop_back();
  return true;
}

// Nothing more of the value can be kept (its leading blanks apart, which have a cap of their own).
bool XmlStreamTokenizer::Full() const {
  return !m_leading && m_text.bytes.size() - m_lead >= kXmlMaxCapturedBytes;
}
bool XmlStreamTokenizer::LeadFull() const {
  return m_capture && m_leading && m_text.bytes.size() >= kXmlMaxCapturedBytes;
}

void XmlStreamTokenizer::Append(std::string_view bytes) {
  if (!m_capture) return;
  if (m_leading) {
    if (bytes.size() == 1 && IsSpace(bytes[0])) {
      if (m_text.bytes.size() < kXmlMaxCapturedBytes) m_text.bytes.push_back(bytes[0]);
      return;
    }
    m_leading = false;
    m_lead = m_text.bytes.size();
  }
  const size_t room = kXmlMaxCapturedBytes - (m_text.bytes.size() - m_lead);
  if (bytes.size() == 1 && room > 0)
    m_text.bytes.push_back(bytes[0]);
  else
    m_text.bytes.append(bytes.substr(0, room));
}

// A reference read whole: its own text goes, and the value is again as it was before the '&', so
// that a blank written as a reference is a leading blank like any other.
void XmlStreamTokenizer::DropReferenceText() {
  m_text.bytes.resize(std::min(m_entityStart, m_text.bytes.size()));
  m_leading = m_entityLeading;
}

void XmlStreamTokenizer::AppendReference(uint32_t c) {
  char b[4];
  const size_t n = EncodeUtf8(c, b);
  const size_t from = m_text.bytes.size();
  Append(std::string_view(b, n));
  if (c >= 0x80 && m_text.bytes.size() > from) m_text.references.emplace_back(from, m_text.bytes.size());
}

XmlStreamTokenizer::EntityResult XmlStreamTokenizer::EntityStep(char c) {
  // Digits beyond what any character needs are held at this value, so no number wraps.
  constexpr uint32_t kBeyond = 0x110000;
  switch (m_entity) {
    case Entity::None:
      return EntityResult::NotOne;
    case Entity::Start:
      if (c == '#') {
        m_entity = Entity::Hash;
        return EntityResult::Taken;
      }
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        m_entity = Entity::Named;
        m_entityName[0] = c;
        m_entityNameLength = 1;
        return EntityResult::Taken;
      }
      break;
    case Entity::Hash:
      if (c == 'x') {
        m_entity = Entity::Hex;
        return EntityResult::Taken;
      }
      if (c >= '0' && c <= '9') {
        m_entity = Entity::Dec;
        m_entityValue = static_cast<uint32_t>(c - '0');
        m_entityDigits = 1;
        return EntityResult::Taken;
      }
      break;
    case Entity::Dec:
    case Entity::Hex: {
      const bool hex = m_entity == Entity::Hex;
      const int digit = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (digit >= 0) {
        m_entityValue = std::min(m_entityValue * (hex ? 16 : 10) + static_cast<uint32_t>(digit), kBeyond);
        ++m_entityDigits;
        return EntityResult::Taken;
      }
      if (c == ';' && m_entityDigits > 0) {
        if (!IsXmlChar(m_entityValue)) return EntityResult::Malformed;
        DropReferenceText();
        AppendReference(m_entityValue);
        m_entity = Entity::None;
        return EntityResult::Taken;
      }
      break;
    }
    case Entity::Named:
      if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && m_entityNameLength < 4) {
        m_entityName[m_entityNameLength++] = c;
        return EntityResult::Taken;
      }
      if (c == ';') {
        const std::string_view name(m_entityName, static_cast<size_t>(m_entityNameLength));
        const char decoded = name == "amp"    ? '&'
                             : name == "lt"   ? '<'
                             : name == "gt"   ? '>'
                             : name == "apos" ? '\''
                             : name == "quot" ? '"'
                                              : 0;
        if (decoded) {
          DropReferenceText();
          Append(std::string_view(&decoded, 1));
          m_entity = Entity::None;
          return EntityResult::Taken;
        }
      }
      break;
  }
  m_entity = Entity::None;  // not a reference after all: what was read stays as text
  return EntityResult::NotOne;
}

// One byte of a value read byte by byte: references checked, and for a wanted value decoded (not
// in CDATA), CR LF and CR as LF in text, blanks for tabs and line ends in attribute values.
bool XmlStreamTokenizer::Capture(char c, Capturing kind) {
  if (!IsSpace(c)) m_whitespaceOnly = false;
  if (m_entity != Entity::None) {
    const EntityResult r = EntityStep(c);
    if (r == EntityResult::Malformed) return false;
    if (r == EntityResult::Taken) {
      if (m_entity != Entity::None) Append(std::string_view(&c, 1));  // still reading it
      return true;
    }
  }
  if (c == '&' && kind != Capturing::Cdata) {
    m_entity = Entity::Start;
    m_entityStart = m_text.bytes.size();
    m_entityLeading = m_leading;
    m_entityValue = 0;
    m_entityDigits = 0;
  }
  if (!m_capture) return true;
  if (c == '\n' && m_carriageReturn) {
    m_carriageReturn = false;
    return true;
  }
  m_carriageReturn = c == '\r';
  char out = c;
  if (kind == Capturing::Attribute) {
    if (IsSpace(c)) out = ' ';
  } else if (c == '\r') {
    out = '\n';
  }
  Append(std::string_view(&out, 1));
  return true;
}

XmlStreamTokenizer::DoctypeResult XmlStreamTokenizer::DoctypeStep(char c) {
  switch (m_dtInner) {
    case DtInner::Comment:
      if (c == '-') {
        ++m_run;
      } else {
        if (c == '>' && m_run >= 2) m_dtInner = DtInner::None;
        m_run = 0;
      }
      return DoctypeResult::More;
    case DtInner::Pi:
      if (c == '>' && m_question) m_dtInner = DtInner::None;
      m_question = c == '?';
      return DoctypeResult::More;
    case DtInner::None:
      break;
  }
  if (m_dtQuote) {
    if (c == m_dtQuote) m_dtQuote = 0;
    return DoctypeResult::More;
  }
  if (m_dtLt) {
    if (m_dtLt == 1 && c == '?') {
      m_dtInner = DtInner::Pi;
      m_question = false;
      m_dtLt = 0;
      return DoctypeResult::More;
    }
    if ((m_dtLt == 1 && c == '!') || (m_dtLt == 2 && c == '-')) {
      ++m_dtLt;
      return DoctypeResult::More;
    }
    if (m_dtLt == 3 && c == '-') {
      m_dtInner = DtInner::Comment;
      m_run = 0;
      m_dtLt = 0;
      return DoctypeResult::More;
    }
    if (m_dtLt == 1) return DoctypeResult::Malformed;  // only declarations, comments, instructions
    m_dtLt = 0;
    ++m_dtAngles;  // a markup declaration ("<!" and a keyword); c itself is looked at below
  }
  switch (c) {
    case '"':
    case '\'':
      m_dtQuote = c;
      break;
    case '[':
      ++m_dtBrackets;
      break;
    case ']':
      if (m_dtBrackets > 0) --m_dtBrackets;
      break;
    case '<':
      m_dtLt = 1;
      break;
    case '>':
      if (m_dtAngles > 0) {
        --m_dtAngles;
      } else if (m_dtBrackets == 0) {
        return DoctypeResult::End;
      }
      break;
    default:
      break;
  }
  return DoctypeResult::More;
}

// One byte, read in the state the text before it left: each state or kind of token has its own
// step below. False: not well-formed.
bool XmlStreamTokenizer::Step(char c) {
  switch (m_state) {
    case State::Text:
      return TextStep(c);
    case State::Lt:
      return LtStep(c);
    case State::StartName:
      return StartNameStep(c);
    case State::InTag:
      return InTagStep(c);
    case State::AttrName:
      return AttrNameStep(c);
    case State::AttrEq:
      return AttrEqStep(c);
    case State::AttrQuote:
      return AttrQuoteStep(c);
    case State::AttrValue:
      return AttrValueStep(c);
    case State::AfterValue:
      return AfterValueStep(c);
    case State::EmptyEnd:
      return EmptyEndStep(c);
    case State::EndName:
      return EndNameStep(c);
    case State::EndTail:
      return EndTailStep(c);
    case State::Bang:
      return BangStep(c);
    case State::Comment:
      return CommentStep(c);
    case State::Cdata:
      return CdataStep(c);
    case State::PiStart:
      return PiStartStep(c);
    case State::Pi:
      return PiStep(c);
    case State::Doctype:
      switch (DoctypeStep(c)) {
        case DoctypeResult::End:
          m_state = State::Text;
          return true;
        case DoctypeResult::More:
          return true;
        case DoctypeResult::Malformed:
          return false;
      }
      return false;
  }
  return false;
}

// Character data; '<' ends the text node and starts markup.
bool XmlStreamTokenizer::TextStep(char c) {
  if (c == '<') {
    m_state = State::Lt;
    m_entity = Entity::None;  // an unfinished reference stays as text
    if (m_inNode) EndNode(false);
    return true;
  }
  if (!m_inNode) {
    if (m_lengths.empty()) return true;  // text outside the root element is not looked at
    BeginNode();
  }
  return Capture(c, Capturing::Text);
}

// The byte after '<': an end tag, a processing instruction, "<!" markup or a start tag's name.
bool XmlStreamTokenizer::LtStep(char c) {
  if (c == '/') {
    m_name.clear();
    m_state = State::EndName;
    return true;
  }
  if (c == '?') {
    m_state = State::PiStart;
    return true;
  }
  if (c == '!') {
    m_bang.clear();
    m_state = State::Bang;
    return true;
  }
  if (!IsNameStart(c)) return false;
  m_name.assign(1, c);
  m_state = State::StartName;
  return true;
}

// '/' or '>' where a start tag may end (the state moves on); false for any other byte.
bool XmlStreamTokenizer::EndsStartTag(char c) {
  if (c == '/')
    m_state = State::EmptyEnd;
  else if (c == '>')
    m_state = State::Text;
  else
    return false;
  return true;
}

// A start tag's name; the element opens at the byte after it.
bool XmlStreamTokenizer::StartNameStep(char c) {
  if (IsNameChar(c)) {
    if (m_name.size() >= kXmlMaxNameBytes) return false;
    m_name += c;
    return true;
  }
  if (IsSpace(c)) {
    m_state = State::InTag;
    return OpenElement();
  }
  return EndsStartTag(c) && OpenElement();
}

// Between a start tag's attributes: blanks, its end, or the next attribute's name.
bool XmlStreamTokenizer::InTagStep(char c) {
  if (IsSpace(c) || EndsStartTag(c)) return true;
  if (!IsNameStart(c)) return false;
  m_name.assign(1, c);
  m_attrOverlong = false;
  m_state = State::AttrName;
  return true;
}

// An attribute's name: a name beyond the cap is read on, but no value of it is wanted.
bool XmlStreamTokenizer::AttrNameStep(char c) {
  if (IsNameChar(c)) {
    if (m_name.size() < kXmlMaxNameBytes)
      m_name += c;
    else
      m_attrOverlong = true;  // asked for by nobody
    return true;
  }
  if (IsSpace(c)) {
    m_state = State::AttrEq;
    return true;
  }
  if (c != '=') return false;
  m_state = State::AttrQuote;
  return true;
}

// Blanks after an attribute's name, before its '='.
bool XmlStreamTokenizer::AttrEqStep(char c) {
  if (IsSpace(c)) return true;
  if (c != '=') return false;
  m_state = State::AttrQuote;
  return true;
}

// Blanks after '=', then the quote that opens the value; the handler says whether it wants it.
bool XmlStreamTokenizer::AttrQuoteStep(char c) {
  if (IsSpace(c)) return true;
  if (c != '"' && c != '\'') return false;
  m_quote = c;
  BeginValue();
  m_capture = !m_attrOverlong && m_handler.WantAttribute(m_name);
  m_event = true;
  m_state = State::AttrValue;
  return true;
}

// An attribute's value up to its closing quote, which hands a wanted value to the handler.
bool XmlStreamTokenizer::AttrValueStep(char c) {
  if (c != m_quote) return Capture(c, Capturing::Attribute);
  m_entity = Entity::None;
  if (m_capture) m_handler.Attribute(m_name, m_text);
  m_event = true;
  m_capture = false;
  m_state = State::AfterValue;
  return true;
}

// Right after a value's closing quote: a blank or the tag's end (no attribute follows unseparated).
bool XmlStreamTokenizer::AfterValueStep(char c) {
  if (IsSpace(c)) {
    m_state = State::InTag;
    return true;
  }
  return EndsStartTag(c);
}

// The '>' of an empty-element tag, which closes the element it opened.
bool XmlStreamTokenizer::EmptyEndStep(char c) {
  if (c != '>') return false;
  m_state = State::Text;
  m_name.assign(m_names, m_names.size() - m_lengths.back(), m_lengths.back());
  return CloseElement();
}

// An end tag's name, then blanks or its '>'.
bool XmlStreamTokenizer::EndNameStep(char c) {
  if (m_name.empty() ? IsNameStart(c) : IsNameChar(c)) {
    if (m_name.size() >= kXmlMaxNameBytes) return false;
    m_name += c;
    return true;
  }
  if (m_name.empty()) return false;
  if (IsSpace(c)) {
    m_state = State::EndTail;
    return true;
  }
  return EndTailStep(c);
}

// Blanks after an end tag's name, then its '>', which closes the element.
bool XmlStreamTokenizer::EndTailStep(char c) {
  if (IsSpace(c)) return true;
  if (c != '>') return false;
  m_state = State::Text;
  return CloseElement();
}

// After "<!": a comment, a CDATA section (a text node of its own) or the document type
// declaration, told apart by the bytes that follow; anything else is malformed.
bool XmlStreamTokenizer::BangStep(char c) {
  m_bang += c;
  static constexpr std::string_view kComment = "--", kCdata = "[CDATA[", kDoctype = "DOCTYPE";
  if (m_bang == kComment) {
    m_run = 0;
    m_state = State::Comment;
  } else if (m_bang == kCdata) {
    m_run = 0;
    m_state = State::Cdata;
    if (!m_lengths.empty()) BeginNode();
  } else if (m_bang == kDoctype) {
    if (!m_lengths.empty()) return false;  // only outside the root element
    m_dtQuote = 0;
    m_dtBrackets = m_dtAngles = m_dtLt = 0;
    m_dtInner = DtInner::None;
    m_state = State::Doctype;
  } else if (kComment.substr(0, m_bang.size()) != m_bang && kCdata.substr(0, m_bang.size()) != m_bang &&
             kDoctype.substr(0, m_bang.size()) != m_bang) {
    return false;
  }
  return true;
}

// A comment, up to "-->".
bool XmlStreamTokenizer::CommentStep(char c) {
  if (c == '-') {
    ++m_run;
  } else {
    if (c == '>' && m_run >= 2) m_state = State::Text;
    m_run = 0;
  }
  return true;
}

// A CDATA section, up to "]]>": its bytes are taken as they are; a run of ']' is held until the
// byte after it shows whether it ends the section.
bool XmlStreamTokenizer::CdataStep(char c) {
  if (c == ']') {
    ++m_run;
    return true;
  }
  if (c == '>' && m_run >= 2) {
    if (m_inNode && m_capture)
      for (int i = 2; i < m_run; ++i) Capture(']', Capturing::Cdata);
    if (m_inNode) EndNode(true);
    m_state = State::Text;
    m_run = 0;
    return true;
  }
  if (m_inNode && m_capture) {
    for (int i = 0; i < m_run; ++i) Capture(']', Capturing::Cdata);
    Capture(c, Capturing::Cdata);
  }
  m_run = 0;
  return true;
}

// A processing instruction: a target name after "<?", then anything up to "?>".
bool XmlStreamTokenizer::PiStartStep(char c) {
  if (!IsNameStart(c)) return false;
  m_question = false;
  m_state = State::Pi;
  return true;
}
bool XmlStreamTokenizer::PiStep(char c) {
  if (c == '>' && m_question) {
    m_state = State::Text;
    return true;
  }
  m_question = c == '?';
  return true;
}
