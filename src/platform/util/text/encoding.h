#pragma once
// The one converter between our UTF-8 texts and the single-byte Windows-1252
// code page of the files and layouts that use it, and the XML declaration checks.
#include <string>
#include <string_view>

namespace platform::util {

// UTF-8 to Windows-1252 bytes; a character the code page cannot hold becomes `fallback`.
std::string Utf8ToWin1252(std::string_view utf8, char fallback = '?');
// Windows-1252 bytes to UTF-8 (the five unassigned bytes map to U+0080..U+009F).
std::string Win1252ToUtf8(std::string_view bytes);
// True when every byte sequence is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);
// A text read from outside: kept when it is valid UTF-8, else taken as Windows-1252.
std::string AnyToUtf8(std::string_view s);
// UTF-16 code units (little- or big-endian, no byte-order mark) to UTF-8.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
// The bytes of a file that starts with a byte-order mark (UTF-8, UTF-16 LE or
// BE) as UTF-8 without the mark (a UTF-16 text also loses its declaration,
// which names an encoding it no longer has); other bytes are returned unchanged.
std::string DecodeByteOrderMark(std::string_view bytes);
// Round trip through Windows-1252: what the code page cannot hold becomes `fallback`.
std::string NarrowToWin1252(std::string_view utf8, char fallback = '?');

// True when the text starts with an XML declaration naming UTF-8.
bool XmlEhUTF8(std::string_view xml);
// A text that declares UTF-8 stays as it is; any other loses its declaration
// and gets "<?xml version="1.0" encoding="UTF-8"?>" in front.
std::string ConverteXMLtoUTF8(std::string_view xml);
// The text without a leading XML declaration ("<?xml ... ?>").
std::string RemoverDeclaracaoXML(std::string_view xml);

inline constexpr std::string_view kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

}  // namespace platform::util
