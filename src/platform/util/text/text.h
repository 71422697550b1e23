#pragma once
// Text helpers. Every text is UTF-8; lengths and paddings count characters,
// not bytes. Nothing here depends on the machine's locale.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::util {

// Blanks and control characters (code <= 32) removed at the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// ASCII letters only change case, plus the accented Latin-1 letters in UTF-8.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view s);  // case-insensitive
bool StartsStr(std::string_view prefix, std::string_view s);
bool EndsStr(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);   // case-insensitive

// Number of characters of a UTF-8 text (a stray byte counts as one).
size_t Utf8Length(std::string_view s);
// Characters [start, start+count) of a UTF-8 text, 0-based.
std::string Utf8Copy(std::string_view s, size_t start, size_t count = std::string::npos);

// Left padding: shorter texts get `ch` in front up to `len` characters;
// longer ones keep their first `len` characters.
std::string PadLeft(std::string_view s, size_t len, char ch = ' ');
// Right padding: text first, `ch` after; longer ones keep their first `len`.
std::string PadRight(std::string_view s, size_t len, char ch = ' ');

// Only the digits 0 to 9 of the text.
std::string OnlyNumber(std::string_view s);
bool IsAllDigits(std::string_view s);  // false for an empty text

// Accented Latin letters replaced by their plain letters (á -> a, Ç -> C, º -> o ...).
std::string TiraAcentos(std::string_view s);

// The five XML special characters as entities: & < > " '  ("'" as "&#39;").
std::string EscapeXml(std::string_view s);
// Character entities and numeric references decoded once.
std::string UnescapeXml(std::string_view s);

// The named entities of the accented Latin-1 letters ("&Atilde;", "&eacute;",
// "&ccedil;" ...) become their characters; every other entity stays as it is.
std::string DecodeLatinLetterEntities(std::string_view s);

// CR LF, lone CR and lone LF all become `newBreak`.
std::string ChangeLineBreak(std::string_view s, std::string_view newBreak);

// "0" repeated `size` times, then the number, of which the last `size` characters remain.
std::string IntToStrZero(int64_t n, int size);

// Every occurrence; `ignoreCase` compares ASCII letters without case.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase = false);
std::string ReplaceFirst(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase = false);
// Byte offset of `sub` at or after `from`, npos when absent; case-insensitive.
size_t FindText(std::string_view s, std::string_view sub, size_t from = 0);

// The text between the first `start` marker and the following `end` marker,
// without the markers; empty when either is missing.
std::string RetornarConteudoEntre(std::string_view s, std::string_view start, std::string_view end);

// Split at every `sep`; an empty text gives one empty piece.
std::vector<std::string> Split(std::string_view s, char sep);

// Tags (from "<" to ">") removed, as for the plain alternative of an HTML body.
std::string StripHTML(std::string_view s);

}  // namespace platform::util
