#pragma once
// An INI file held in memory: sections and keys without regard to case, in
// the order they were read or written.
#include <string>
#include <string_view>
#include <vector>

namespace platform::util {

class TMemIniFile {
public:
  TMemIniFile() = default;
  // Reads the file when it exists; an absent file gives an empty INI.
  explicit TMemIniFile(const std::string& fileName);

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& f) { fileName_ = f; }

  void LoadFromText(std::string_view text);
  bool LoadFromFile(const std::string& fileName);
  std::string ToText() const;
  // Saves to FileName() (UTF-8, CR LF), through a temporary file; false on failure.
  bool UpdateFile() const;
  void Clear() { sections_.clear(); }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // key names

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // A value that is not a whole number gives the default.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def = 0) const;
  int64_t ReadInt64(std::string_view section, std::string_view key, int64_t def = 0) const;
  // "0" is false, any other whole number true; anything else the default.
  bool ReadBool(std::string_view section, std::string_view key, bool def = false) const;
  // "." or "," as decimal separator; unreadable gives the default.
  double ReadFloat(std::string_view section, std::string_view key, double def = 0) const;

  // Every line break of a value (CR LF, CR or LF) is stored and saved as one
  // blank: a value never adds a line to the file.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, double value);

  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* Find(std::string_view section) const;
  Section& Get(std::string_view section);
  const Entry* FindEntry(std::string_view section, std::string_view key) const;

  std::string fileName_;
  std::vector<Section> sections_;
};

// Fills `ini` from an INI text or the name of an INI file. A text holding "[",
// "]" and "=" is read as INI text; otherwise it must name an existing file.
// Raises EVAZaException "String INI informada não é válida." or
// "Arquivo: <name> não encontrado.".
void LerIniArquivoOuString(std::string_view iniOrFile, TMemIniFile& ini);

}  // namespace platform::util
