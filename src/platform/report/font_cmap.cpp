// The print fonts with a character map that is quick to look up.
//
// Each PDF embeds a subset of every face it uses, and Qt builds the subset's
// text map by looking up each of the 65,536 BMP code points in the face's
// character map: with the Liberation fonts' segmented map that is most of the
// cost of a one-page PDF. A trimmed-array map (format 10) beside the font's own
// maps answers each look-up by indexing. It maps every character to the glyph
// the font's own Unicode map gives it, and outlines, metrics and names are left
// alone, so the prints look the same.
#include "platform/report/report_internal.h"

#include <cstdint>
#include <vector>

namespace platform::report {

namespace {

uint16_t U16(const std::string& d, size_t at) {
  return static_cast<uint16_t>((static_cast<unsigned char>(d[at]) << 8) | static_cast<unsigned char>(d[at + 1]));
}
uint32_t U32(const std::string& d, size_t at) { return (static_cast<uint32_t>(U16(d, at)) << 16) | U16(d, at + 2); }
void Put16(std::string& d, uint32_t v) {
  d += static_cast<char>((v >> 8) & 0xFF);
  d += static_cast<char>(v & 0xFF);
}
void Put32(std::string& d, uint32_t v) {
  Put16(d, v >> 16);
  Put16(d, v & 0xFFFF);
}
void Pad4(std::string& d) {
  while (d.size() % 4) d += '\0';
}

constexpr uint32_t kCodePoints = 0xFFFF;  // U+0000 to U+FFFE

// The glyph of each BMP code point by a format 4 subtable; empty when the
// subtable is not a well-formed format 4 one.
std::vector<uint16_t> Format4Glyphs(const std::string& d, size_t at, size_t limit) {
  if (at + 14 > limit || U16(d, at) != 4) return {};
  const size_t end = at + U16(d, at + 2);
  if (end > limit) return {};
  const size_t segs = U16(d, at + 6) / 2;
  const size_t ends = at + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
  if (ranges + 2 * segs > end) return {};
  std::vector<uint16_t> glyphs(kCodePoints, 0);
  for (size_t s = 0; s < segs; ++s) {
    const uint32_t last = U16(d, ends + 2 * s), first = U16(d, starts + 2 * s);
    const uint16_t delta = U16(d, deltas + 2 * s), range = U16(d, ranges + 2 * s);
    if (first > last) return {};
    for (uint32_t c = first; c <= last && c < kCodePoints; ++c) {
      uint16_t g;
      if (range == 0) {
        g = static_cast<uint16_t>(c + delta);
      } else {
        const size_t pos = ranges + 2 * s + range + 2 * (c - first);
        if (pos + 2 > end) return {};
        g = U16(d, pos);
        if (g != 0) g = static_cast<uint16_t>(g + delta);
      }
      glyphs[c] = g;
    }
  }
  return glyphs;
}

uint32_t Checksum(std::string d) {
  Pad4(d);
  uint32_t sum = 0;
  for (size_t i = 0; i < d.size(); i += 4) sum += U32(d, i);
  return sum;
}

}  // namespace

std::string WithQuickCharacterMap(const std::string& font) {
  if (font.size() < 12) return font;
  const uint32_t version = U32(font, 0);
  if (version != 0x00010000 && version != 0x74727565) return font;  // TrueType outlines only
  const size_t count = U16(font, 4);
  if (12 + 16 * count > font.size()) return font;
  constexpr uint32_t kCmap = 0x636D6170;
  size_t cmapAt = 0, cmapLength = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t e = 12 + 16 * i;
    if (static_cast<uint64_t>(U32(font, e + 8)) + U32(font, e + 12) > font.size()) return font;
    if (U32(font, e) == kCmap) {
      cmapAt = U32(font, e + 8);
      cmapLength = U32(font, e + 12);
    }
  }
  if (cmapLength < 4 || U16(font, cmapAt) != 0) return font;
  const size_t cmapEnd = cmapAt + cmapLength;
  const size_t subtables = U16(font, cmapAt + 2);
  if (cmapAt + 4 + 8 * subtables > cmapEnd) return font;
  std::vector<uint16_t> glyphs;
  for (size_t i = 0; i < subtables; ++i) {
    const size_t e = cmapAt + 4 + 8 * i;
    const uint16_t platform = U16(font, e), encoding = U16(font, e + 2);
    if (platform == 3 && encoding == 10) return font;  // a full Unicode map of its own already
    if (platform == 3 && encoding == 1 && glyphs.empty()) glyphs = Format4Glyphs(font, cmapAt + U32(font, e + 4), cmapEnd);
  }
  if (glyphs.empty()) return font;

  // The map again: the old records one record further on, then the (3,10)
  // record of the trimmed array after the old subtables.
  std::string cmap;
  Put16(cmap, 0);
  Put16(cmap, static_cast<uint32_t>(subtables + 1));
  const size_t oldHeader = 4 + 8 * subtables;
  std::string rest = font.substr(cmapAt + oldHeader, cmapLength - oldHeader);
  for (size_t i = 0; i < subtables; ++i) {
    const size_t e = cmapAt + 4 + 8 * i;
    Put16(cmap, U16(font, e));
    Put16(cmap, U16(font, e + 2));
    Put32(cmap, U32(font, e + 4) + 8);
  }
  const size_t arrayAt = (oldHeader + 8 + rest.size() + 3) / 4 * 4;
  Put16(cmap, 3);
  Put16(cmap, 10);
  Put32(cmap, static_cast<uint32_t>(arrayAt));
  cmap += rest;
  Pad4(cmap);
  Put16(cmap, 10);  // format
  Put16(cmap, 0);
  Put32(cmap, 20 + 2 * kCodePoints);  // length
  Put32(cmap, 0);                     // language
  Put32(cmap, 0);                     // first code point
  Put32(cmap, kCodePoints);
  for (uint16_t g : glyphs) Put16(cmap, g);

  // The font again with its tables in their order, the map replaced.
  std::string dir, body;
  size_t at = 12 + 16 * count;
  for (size_t i = 0; i < count; ++i) {
    const size_t e = 12 + 16 * i;
    const uint32_t tag = U32(font, e);
    std::string data = tag == kCmap ? cmap : font.substr(U32(font, e + 8), U32(font, e + 12));
    Put32(dir, tag);
    Put32(dir, Checksum(data));
    Put32(dir, static_cast<uint32_t>(at));
    Put32(dir, static_cast<uint32_t>(data.size()));
    at += (data.size() + 3) / 4 * 4;
    body += data;
    Pad4(body);
  }
  return font.substr(0, 12) + dir + body;
}

}  // namespace platform::report
