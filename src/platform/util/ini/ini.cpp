/*
 * Holds INI text as an ordered list of sections, each with its ordered entries, and gives typed
 * access to the values. Loading converts the text to UTF-8 and replaces the list; typed reads go
 * through FindEntry and typed writes through WriteString. Writes change memory alone until
 * UpdateFile saves the text built by ToText. Lookups scan the lists with SameText, and Get is the
 * one place that adds a section, which keeps section names unique.
 */
#include "platform/util/ini/ini.h"

#include "platform/util/text/encoding.h"
#include "platform/util/exceptions.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace platform::util {

// The name is kept even when the file is absent, so a later UpdateFile can create it.
TMemIniFile::TMemIniFile(const std::string& fileName) : fileName_(fileName) {
  if (FileExists(fileName)) LoadFromFile(fileName);
}

void TMemIniFile::LoadFromText(std::string_view raw) {
  sections_.clear();
  std::string text = AnyToUtf8(raw);
  // A byte-order mark left in place would hide the "[" of a header on the first line, and that
  // section's keys would be lost.
  if (StartsStr("\xEF\xBB\xBF", text)) text.erase(0, 3);
  // Points into sections_, which may move when Get appends. It is reassigned from each Get call,
  // and no section is added in between.
  Section* cur = nullptr;
  std::string_view t = text;
  for (size_t i = 0; i < t.size();) {
    size_t e = t.find_first_of("\r\n", i);
    if (e == std::string_view::npos) e = t.size();
    std::string line = Trim(t.substr(i, e - i));
    i = e;
    // Takes CR, LF or CR LF as one break.
    if (i < t.size() && t[i] == '\r') ++i;
    if (i < t.size() && t[i] == '\n') ++i;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // A repeated header returns the existing section, so its keys are merged there. Keys before
      // the first header find cur null and are dropped.
      cur = &Get(Trim(std::string_view(line).substr(1, line.size() - 2)));
    } else if (cur) {
      size_t eq = line.find('=');
      // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c". Without any "=", the
      // whole line is the key and the value is empty.
      std::string key = Trim(std::string_view(line).substr(0, eq));
      std::string value = eq == std::string::npos ? std::string() : Trim(std::string_view(line).substr(eq + 1));
      // The first of several equal keys wins; later ones are ignored.
      if (!key.empty() && !FindEntry(cur->name, key)) cur->entries.push_back({key, value});
    }
  }
}

bool TMemIniFile::LoadFromFile(const std::string& fileName) {
  // Set before the read, so after a failure the old sections remain but FileName() already gives
  // the new name.
  fileName_ = fileName;
  auto data = ReadFileBytes(fileName);
  if (!data) return false;
  LoadFromText(*data);
  return true;
}

// Comments and lines outside a section were not kept at loading, so saving over a file drops them.
std::string TMemIniFile::ToText() const {
  std::string out;
  for (const auto& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (const auto& e : s.entries) out += e.key + "=" + e.value + "\r\n";
    out += "\r\n";
  }
  return out;
}

bool TMemIniFile::UpdateFile() const {
  if (fileName_.empty()) return false;
  return WriteFileAtomic(fileName_, ToText());
}

const TMemIniFile::Section* TMemIniFile::Find(std::string_view section) const {
  for (const auto& s : sections_)
    if (SameText(s.name, section)) return &s;
  return nullptr;
}

// Creates the section when absent. The reference holds only until a section is added or erased.
TMemIniFile::Section& TMemIniFile::Get(std::string_view section) {
  for (auto& s : sections_)
    if (SameText(s.name, section)) return s;
  sections_.push_back({std::string(section), {}});
  return sections_.back();
}

// The pointer is valid only until the section's entries or the section list change.
const TMemIniFile::Entry* TMemIniFile::FindEntry(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return nullptr;
  for (const auto& e : s->entries)
    if (SameText(e.key, key)) return &e;
  return nullptr;
}

bool TMemIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }
bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindEntry(section, key) != nullptr;
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  std::vector<std::string> out;
  for (const auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = Find(section))
    for (const auto& e : s->entries) out.push_back(e.key);
  return out;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const Entry* e = FindEntry(section, key);
  return e ? e->value : std::string(def);
}

int32_t TMemIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  const Entry* e = FindEntry(section, key);
  return e ? StrToIntDef(e->value, def) : def;
}

int64_t TMemIniFile::ReadInt64(std::string_view section, std::string_view key, int64_t def) const {
  const Entry* e = FindEntry(section, key);
  return e ? StrToInt64Def(e->value, def) : def;
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const Entry* e = FindEntry(section, key);
  if (!e) return def;
  // Words are not numbers: "true" gives def, whatever def is, while "1" and "0" from WriteBool
  // read back as written.
  auto v = TryStrToInt64(e->value);
  return v ? *v != 0 : def;
}

double TMemIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  const Entry* e = FindEntry(section, key);
  return e ? StringToFloatDef(e->value, def) : def;
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view raw) {
  // A line break would end the value's line and let the rest of it stand as
  // keys or sections of their own: each one becomes a blank.
  const std::string value = ChangeLineBreak(raw, " ");
  Section& s = Get(section);
  // An existing key keeps its place and spelling and only its value changes; a new one goes to the
  // end of the section.
  for (auto& e : s.entries)
    if (SameText(e.key, key)) { e.value = value; return; }
  s.entries.push_back({std::string(key), value});
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TMemIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FloatToString(value));
}

void TMemIniFile::EraseSection(std::string_view section) {
  // Returning at once matters, since erase invalidates the iterator; names are unique, so one
  // match is enough.
  for (auto it = sections_.begin(); it != sections_.end(); ++it)
    if (SameText(it->name, section)) { sections_.erase(it); return; }
}

// The section stays even when its last key goes, so SectionExists remains true and ToText still
// writes its header.
void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  for (auto& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
      if (SameText(it->key, key)) { s.entries.erase(it); return; }
  }
}

void LerIniArquivoOuString(std::string_view iniOrFile, TMemIniFile& ini) {
  // Only the presence of the three characters counts, not their order. "[a]" alone has no "=" and
  // is therefore taken as a file name.
  bool isText = iniOrFile.find('[') != std::string_view::npos && iniOrFile.find(']') != std::string_view::npos &&
                iniOrFile.find('=') != std::string_view::npos;
  if (isText) {
    ini.LoadFromText(iniOrFile);
    return;
  }
  std::string name = Trim(iniOrFile);
  // Markup and long texts are refused here, before the file lookup, so the not-found message never
  // repeats them.
  if (name.empty() || name.find('<') != std::string::npos || name.size() >= 255)
    throw EVAZaException("String INI informada não é válida.");
  if (!FileExists(name)) throw EVAZaException("Arquivo: " + name + " não encontrado.");
  ini.LoadFromFile(name);
}

}  // namespace platform::util
