// The print fonts as the engine loads them: the Liberation files with three
// changes that spare Qt's PDF writer most of its per-font work and leave every
// outline, metric and PostScript name as it is.
//
// - A quick character map. Each PDF embeds a subset of every face it uses, and
//   Qt builds the subset's text map by looking up each of the 65,536 BMP code
//   points in the face's character map: with the fonts' segmented map that was
//   most of the cost of a one-page PDF. A trimmed-array map (format 10) beside
//   the font's own maps answers each look-up by indexing; it maps every
//   character to the glyph the font's own Unicode map gives it.
// - A family name of their own. The same fonts are installed on the system
//   under the same names, and Qt picked one copy or the other face by face; a
//   face taken from the system file paid the slow look-ups again.
// - No hinting programs. Qt takes each embedded glyph's outline from FreeType
//   at one pixel per font unit with hinting on, which ran the font's control
//   program again for every glyph; at that size hinting moves no point. The
//   prints draw unhinted text, so nothing else sees the programs.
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
void Set16(std::string& d, size_t at, uint32_t v) {
  d[at] = static_cast<char>((v >> 8) & 0xFF);
  d[at + 1] = static_cast<char>(v & 0xFF);
}
void Pad4(std::string& d) {
  while (d.size() % 4) d += '\0';
}

constexpr uint32_t Tag(const char (&t)[5]) {
  return (static_cast<uint32_t>(t[0]) << 24) | (static_cast<uint32_t>(t[1]) << 16) | (static_cast<uint32_t>(t[2]) << 8) |
         static_cast<uint32_t>(t[3]);
}

uint32_t Checksum(std::string d) {
  Pad4(d);
  uint32_t sum = 0;
  for (size_t i = 0; i < d.size(); i += 4) sum += U32(d, i);
  return sum;
}

// A TrueType font's tables by tag, in the order of its directory.
struct TTables {
  std::string header;  // version and table count as read
  std::vector<std::pair<uint32_t, std::string>> list;

  std::string* Find(uint32_t tag) {
    for (auto& [t, data] : list)
      if (t == tag) return &data;
    return nullptr;
  }
  void Remove(uint32_t tag) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->first == tag) {
        list.erase(it);
        return;
      }
  }
};

bool ReadTables(const std::string& font, TTables& out) {
  if (font.size() < 12) return false;
  const uint32_t version = U32(font, 0);
  if (version != 0x00010000 && version != 0x74727565) return false;  // TrueType outlines only
  const size_t count = U16(font, 4);
  if (12 + 16 * count > font.size()) return false;
  out.header = font.substr(0, 4);
  for (size_t i = 0; i < count; ++i) {
    const size_t e = 12 + 16 * i;
    const uint64_t at = U32(font, e + 8), length = U32(font, e + 12);
    if (at + length > font.size()) return false;
    out.list.emplace_back(U32(font, e), font.substr(at, length));
  }
  return true;
}

std::string WriteTables(const TTables& t) {
  const size_t count = t.list.size();
  size_t power = 1, log = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log;
  }
  std::string out = t.header;
  Put16(out, static_cast<uint32_t>(count));
  Put16(out, static_cast<uint32_t>(power * 16));
  Put16(out, static_cast<uint32_t>(log));
  Put16(out, static_cast<uint32_t>(count * 16 - power * 16));
  std::string body;
  size_t at = 12 + 16 * count;
  for (const auto& [tag, data] : t.list) {
    Put32(out, tag);
    Put32(out, Checksum(data));
    Put32(out, static_cast<uint32_t>(at));
    Put32(out, static_cast<uint32_t>(data.size()));
    at += (data.size() + 3) / 4 * 4;
    body += data;
    Pad4(body);
  }
  return out + body;
}

// ---- Character map ------------------------------------------------------------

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

// The map again: the old records one record further on, then a (3,10)
// record of the trimmed array after the old subtables. Qt reads the last
// Unicode map of a font.
void AddQuickCharacterMap(TTables& t) {
  std::string* table = t.Find(Tag("cmap"));
  if (!table) return;
  const std::string& font = *table;
  if (font.size() < 4 || U16(font, 0) != 0) return;
  const size_t subtables = U16(font, 2);
  if (4 + 8 * subtables > font.size()) return;
  std::vector<uint16_t> glyphs;
  for (size_t i = 0; i < subtables; ++i) {
    const size_t e = 4 + 8 * i;
    const uint16_t platform = U16(font, e), encoding = U16(font, e + 2);
    if (platform == 3 && encoding == 10) return;  // a full Unicode map of its own already
    if (platform == 3 && encoding == 1 && glyphs.empty()) glyphs = Format4Glyphs(font, U32(font, e + 4), font.size());
  }
  if (glyphs.empty()) return;

  std::string cmap;
  Put16(cmap, 0);
  Put16(cmap, static_cast<uint32_t>(subtables + 1));
  const size_t oldHeader = 4 + 8 * subtables;
  const std::string rest = font.substr(oldHeader);
  for (size_t i = 0; i < subtables; ++i) {
    const size_t e = 4 + 8 * i;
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
  *table = std::move(cmap);
}

// ---- Family name ----------------------------------------------------------------

// Replaces the family names (ids 1, 16 and 21) by `family`, in every platform's
// records; the other names stay, the PostScript name among them.
void RenameFamily(TTables& t, const std::string& family) {
  std::string* table = t.Find(Tag("name"));
  if (!table || table->size() < 6) return;
  const std::string& d = *table;
  const uint16_t format = U16(d, 0), count = U16(d, 2), storage = U16(d, 4);
  if (format != 0 || 6 + 12 * static_cast<size_t>(count) > d.size() || storage > d.size()) return;
  std::string utf16, mac;
  for (unsigned char ch : family) {
    if (ch >= 0x80) return;  // the names given are plain ASCII
    Put16(utf16, ch);
    mac += static_cast<char>(ch);
  }
  // The records, their strings laid out again.
  std::string strings, records;
  for (size_t i = 0; i < count; ++i) {
    const size_t r = 6 + 12 * i;
    const uint16_t platform = U16(d, r), id = U16(d, r + 6);
    std::string value;
    if (id == 1 || id == 16 || id == 21) {
      value = platform == 1 ? mac : utf16;
    } else {
      const size_t at = static_cast<size_t>(storage) + U16(d, r + 10), length = U16(d, r + 8);
      if (at + length > d.size()) return;
      value = d.substr(at, length);
    }
    // Records of equal strings share them.
    size_t offset = value.empty() ? 0 : strings.find(value);
    if (offset == std::string::npos) {
      offset = strings.size();
      strings += value;
    }
    records += d.substr(r, 8);
    Put16(records, static_cast<uint32_t>(value.size()));
    Put16(records, static_cast<uint32_t>(offset));
  }
  if (strings.size() > 0xFFFF) return;
  std::string out;
  Put16(out, 0);
  Put16(out, count);
  Put16(out, static_cast<uint32_t>(6 + records.size()));
  out += records + strings;
  *table = std::move(out);
}

// ---- Hinting ------------------------------------------------------------------

// The outlines without their instructions, and the font without its control
// programs. `maxp` keeps its bounds, which also tells FreeType that the font
// is meant to be hinted by its own (empty) programs rather than by its
// automatic hinter.
void StripHinting(TTables& t) {
  std::string *head = t.Find(Tag("head")), *maxp = t.Find(Tag("maxp")), *loca = t.Find(Tag("loca")),
              *glyf = t.Find(Tag("glyf"));
  if (!head || !maxp || !loca || !glyf || head->size() < 54 || maxp->size() < 6) return;
  const bool longOffsets = U16(*head, 50) == 1;
  const size_t glyphs = U16(*maxp, 4);
  if (loca->size() < (glyphs + 1) * (longOffsets ? 4 : 2)) return;
  auto offset = [&](size_t i) -> size_t { return longOffsets ? U32(*loca, 4 * i) : 2u * U16(*loca, 2 * i); };
  std::string newGlyf, newLoca;
  auto putOffset = [&](size_t v) {
    if (longOffsets) Put32(newLoca, static_cast<uint32_t>(v));
    else Put16(newLoca, static_cast<uint32_t>(v / 2));
  };
  const std::string& g = *glyf;
  for (size_t i = 0; i < glyphs; ++i) {
    putOffset(newGlyf.size());
    const size_t at = offset(i), end = offset(i + 1);
    if (end < at || end > g.size()) return;
    if (end - at >= 10) {
      const auto contours = static_cast<int16_t>(U16(g, at));
      if (contours >= 0) {
        const size_t lengthAt = at + 10 + 2 * static_cast<size_t>(contours);
        if (lengthAt + 2 > end) return;
        const size_t code = U16(g, lengthAt);
        if (lengthAt + 2 + code > end) return;
        newGlyf += g.substr(at, lengthAt - at);
        Put16(newGlyf, 0);
        newGlyf += g.substr(lengthAt + 2 + code, end - (lengthAt + 2 + code));
      } else {
        // Components: flags, glyph, two arguments, an optional transform.
        size_t p = at + 10;
        bool more = true;
        std::string parts = g.substr(at, 10);
        while (more) {
          if (p + 4 > end) return;
          const uint16_t flags = U16(g, p);
          size_t size = 4 + ((flags & 0x0001) ? 4 : 2);
          if (flags & 0x0008) size += 2;
          else if (flags & 0x0040) size += 4;
          else if (flags & 0x0080) size += 8;
          if (p + size > end) return;
          more = (flags & 0x0020) != 0;
          const size_t from = parts.size();
          parts += g.substr(p, size);
          Set16(parts, from, flags & ~0x0100u);
          p += size;
        }
        // What follows the components is their instructions: left out.
        newGlyf += parts;
      }
    } else {
      newGlyf += g.substr(at, end - at);
    }
    while (newGlyf.size() % (longOffsets ? 4 : 2)) newGlyf += '\0';
  }
  putOffset(newGlyf.size());
  if (!longOffsets && newGlyf.size() / 2 > 0xFFFF) return;
  *glyf = std::move(newGlyf);
  *loca = std::move(newLoca);
  t.Remove(Tag("fpgm"));
  t.Remove(Tag("prep"));
  t.Remove(Tag("cvt "));
}

}  // namespace

std::string PrintFontBytes(const std::string& font, const std::string& family) {
  TTables t;
  if (!ReadTables(font, t)) return font;
  AddQuickCharacterMap(t);
  if (!family.empty()) RenameFamily(t, family);
  StripHinting(t);
  return WriteTables(t);
}

}  // namespace platform::report
