/*
 * Answers how many seconds east of UTC a zone stands at a UTC instant by parsing the system's
 * compiled zone files. TzOffsetSeconds looks the name up in a process-wide map under a mutex and,
 * on a miss, has Load read and check the whole file, with ParseFooter adding a fixed offset where
 * the footer gives one. Load throws before anything enters the map, so a name that failed is read
 * again on the next call.
 */
#include "platform/util/dates/tzfile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/util/exceptions.h"

namespace platform::util {

namespace {

// transitions and index run in parallel, and each index value selects an element of offsets and
// isDst. Load checks those values, so lookups need no bounds test.
struct Zone {
  std::vector<int64_t> transitions;  // UTC seconds, ascending
  std::vector<uint8_t> index;        // type in force from each transition on
  std::vector<int32_t> offsets;      // offset of each type
  std::vector<bool> isDst;
  bool hasFooterStd = false;         // footer names a fixed standard offset only
  int32_t footerStd = 0;
};

// Four-byte values pass through int32_t to keep their sign: FF FF D5 D0 gives -10800, not
// 4294956496. The caller checks that the bytes exist.
int64_t ReadBE(const std::string& d, size_t pos, int bytes) {
  uint64_t v = 0;
  for (int k = 0; k < bytes; ++k) v = (v << 8) | static_cast<unsigned char>(d[pos + static_cast<size_t>(k)]);
  if (bytes == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
  return static_cast<int64_t>(v);
}

// Footer like "<-03>3" or "BRT3": a standard zone without daylight rules.
void ParseFooter(const std::string& f, Zone& z) {
  size_t i = 0;
  if (i < f.size() && f[i] == '<') {
    i = f.find('>', i);
    if (i == std::string::npos) return;
    ++i;
  } else {
    while (i < f.size() && std::isalpha(static_cast<unsigned char>(f[i]))) ++i;
  }
  int sign = 1;
  // In "<-03>3" the minus belongs to the name; no sign follows it, so sign stays 1, h becomes 3
  // and the result is -10800.
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) { sign = f[i] == '-' ? -1 : 1; ++i; }
  int h = 0, m = 0, s = 0, part = 0;
  bool any = false;
  for (; i < f.size(); ++i) {
    char c = f[i];
    if (c >= '0' && c <= '9') {
      int* p = part == 0 ? &h : part == 1 ? &m : &s;
      *p = *p * 10 + (c - '0');
      any = true;
    } else if (c == ':') {
      ++part;
    } else {
      // hasFooterStd stays false here, as for "EST5EDT", which stops at the second "E".
      return;  // daylight rules follow: keep using the transitions
    }
  }
  if (!any) return;
  // POSIX offsets are west of UTC.
  z.footerStd = -sign * (h * 3600 + m * 60 + s);
  z.hasFooterStd = true;
}

std::unique_ptr<Zone> Load(const std::string& name) {
  // The name is appended to the zone directory, so absolute names and ".." are refused.
  if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
    throw EVAZaException("Fuso horário inválido: " + name);
  const char* dir = std::getenv("TZDIR");
  std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
  std::ifstream in(path, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened leaves d empty and fails here as well.
  if (d.size() < 44 || d.compare(0, 4, "TZif") != 0) throw EVAZaException("Fuso horário não encontrado: " + name);

  auto counts = [&](size_t at, int64_t c[6]) {
    for (int k = 0; k < 6; ++k) c[k] = ReadBE(d, at + 20 + static_cast<size_t>(k) * 4, 4);
  };
  int64_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  counts(0, c);
  size_t pos = 44;
  int tsize = 4;
  // From version 2 on, a second header and a block with 64-bit times follow the 32-bit block,
  // which is skipped by its own counts.
  if (d[4] >= '2') {
    pos += static_cast<size_t>(c[3] * 4 + c[3] + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0]);
    if (d.size() < pos + 44) throw EVAZaException("Fuso horário corrompido: " + name);
    counts(pos, c);
    pos += 44;
    tsize = 8;
  }
  auto z = std::make_unique<Zone>();
  size_t need = static_cast<size_t>(c[3] * tsize + c[3] + c[4] * 6 + c[5] + c[2] * (tsize + 4) + c[1] + c[0]);
  if (d.size() < pos + need) throw EVAZaException("Fuso horário corrompido: " + name);
  for (int64_t k = 0; k < c[3]; ++k) z->transitions.push_back(ReadBE(d, pos + static_cast<size_t>(k * tsize), tsize));
  pos += static_cast<size_t>(c[3] * tsize);
  for (int64_t k = 0; k < c[3]; ++k) z->index.push_back(static_cast<uint8_t>(d[pos + static_cast<size_t>(k)]));
  pos += static_cast<size_t>(c[3]);
  for (int64_t k = 0; k < c[4]; ++k) {
    // A type record has six bytes: the offset, the daylight flag and an abbreviation index that is
    // not used here.
    z->offsets.push_back(static_cast<int32_t>(ReadBE(d, pos, 4)));
    z->isDst.push_back(d[pos + 4] != 0);
    pos += 6;
  }
  pos += static_cast<size_t>(c[5] + c[2] * (tsize + 4) + c[1] + c[0]);
  if (tsize == 8 && pos < d.size() && d[pos] == '\n') {
    size_t e = d.find('\n', pos + 1);
    if (e != std::string::npos) ParseFooter(d.substr(pos + 1, e - pos - 1), *z);
  }
  if (z->offsets.empty()) throw EVAZaException("Fuso horário corrompido: " + name);
  for (auto i : z->index)
    if (i >= z->offsets.size()) throw EVAZaException("Fuso horário corrompido: " + name);
  return z;
}

// Guards g_zones and stays locked during Load, so two threads never read the same zone at once.
std::mutex g_mutex;
std::map<std::string, std::unique_ptr<Zone>, std::less<>> g_zones;

}  // namespace

int TzOffsetSeconds(std::string_view zoneName, int64_t t) {
  std::lock_guard lock(g_mutex);
  auto it = g_zones.find(zoneName);
  if (it == g_zones.end()) it = g_zones.emplace(std::string(zoneName), Load(std::string(zoneName))).first;
  const Zone& z = *it->second;
  // Before the first transition the first standard-time type applies, or type 0 when all are
  // daylight types.
  if (z.transitions.empty() || t < z.transitions.front()) {
    if (z.transitions.empty() && z.hasFooterStd) return z.footerStd;
    for (size_t k = 0; k < z.offsets.size(); ++k)
      if (!z.isDst[k]) return z.offsets[k];
    return z.offsets[0];
  }
  // Without a fixed footer offset, the type of the last transition stays in force.
  if (t >= z.transitions.back() && z.hasFooterStd) return z.footerStd;
  // upper_bound finds the first transition after t, and the one before it rules: with {100, 200}
  // and t = 200, k is 1. The test on front() above keeps k from going below zero.
  auto ub = std::upper_bound(z.transitions.begin(), z.transitions.end(), t);
  size_t k = static_cast<size_t>(ub - z.transitions.begin()) - 1;
  return z.offsets[z.index[k]];
}

}  // namespace platform::util
