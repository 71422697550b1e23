// Digests, Base64, gzip, the scrambler, registry numbers, INI, files and the city table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/util/crypto/crypto.h"
#include "platform/util/exceptions.h"
#include "platform/util/files/files.h"
#include "platform/util/brazil/ibge.h"
#include "platform/util/ini/ini.h"
#include "platform/util/brazil/validators.h"
#include "support/temp_dir.h"

using namespace platform::util;
namespace fs = std::filesystem;

using test_support::TempDir;

// Base64 is checked with and without padding, and decoding skips line breaks inside the text.
TEST(Crypto, DigestsAndBase64MatchKnownVectors) {
  EXPECT_EQ(ToHex(SHA1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(ToHex(SHA256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(EncodeBase64("Man"), "TWFu");
  EXPECT_EQ(EncodeBase64("Ma"), "TWE=");
  EXPECT_EQ(EncodeBase64(""), "");
  EXPECT_EQ(DecodeBase64("TWE="), "Ma");
  EXPECT_EQ(DecodeBase64("TW\r\nFu"), "Man");
  // The explicit length keeps the leading zero byte, which would otherwise end the literal at
  // once.
  std::string bin("\0\xff\x10", 3);
  EXPECT_EQ(DecodeBase64(EncodeBase64(bin)), bin);
  // Three characters do not make a full group of four; the next input has the right length but a
  // character outside the alphabet.
  EXPECT_THROW(DecodeBase64("abc"), EVAZaException);
  EXPECT_THROW(DecodeBase64("ab!="), EVAZaException);
}

TEST(Crypto, GzipRoundTripAndDamage) {
  std::string data(10000, 'x');
  data += "fim";
  std::string gz = GZipCompress(data);
  ASSERT_GE(gz.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1F);  // a real gzip member
  EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8B);
  EXPECT_EQ(GZipDecompress(gz), data);
  // Half a stream has to raise an error instead of returning the part that could be unpacked.
  EXPECT_THROW(GZipDecompress(gz.substr(0, gz.size() / 2)), EVAZaException);
  EXPECT_THROW(GZipDecompress("not compressed"), EVAZaException);
}

TEST(Crypto, ScramblerIsItsOwnInverse) {
  const std::string key = "101112130";
  // Applying the same key twice gives the text back, so one function serves both directions. An
  // empty key leaves the text as it is.
  std::string s = StrCrypt("senha secreta", key);
  EXPECT_NE(s, "senha secreta");
  EXPECT_EQ(StrCrypt(s, key), "senha secreta");
  EXPECT_EQ(StrCrypt("abc", ""), "abc");
  EXPECT_EQ(RandomBytes(16).size(), 16u);
  EXPECT_NE(RandomBytes(16), RandomBytes(16));
}

// The valid CNPJ worked out: the first twelve digits weighted 5,4,3,2,9,8,7,6,5,4,3,2 sum to 102,
// remainder 3 by 11, digit 8; with that 8 added and weights from 6 the sum is 120, remainder 10,
// digit 1. That gives the final 81, and 82 fails.
TEST(Validators, RegistryNumbers) {
  struct Case { const char* n; bool cnpj; bool ok; } cases[] = {
      {"11222333000181", true, true},  {"11222333000182", true, false}, {"1122233300018", true, false},
      {"11.222.333/0001-81", true, false},  // digits only
      {"52998224725", false, true},    {"52998224726", false, false}, {"5299822472", false, false},
      {"00000000000000", true, true},  // the check digits of zeros are zeros
  };
  // An empty text means the number is valid; anything else is the error message.
  for (const auto& c : cases) {
    std::string err = c.cnpj ? ValidarDocumentoCNPJ(c.n) : ValidarDocumentoCPF(c.n);
    EXPECT_EQ(err.empty(), c.ok) << c.n << ": " << err;
  }
  EXPECT_EQ(ValidarDocumentoCNPJ("11222333000182"), "CNPJ inválido.");
  // Leaving the weight limits out must give the same digit as passing 2 and 9.
  EXPECT_EQ(Modulo11("3550308001"), Modulo11("3550308001", 2, 9));
  EXPECT_EQ(Modulo11("0"), 0);
}

TEST(Ini, CaseInsensitiveSectionsAndKeys) {
  TMemIniFile ini;
  // Line ends are mixed on purpose, CRLF and bare LF, and blanks surround one key and value.
  ini.LoadFromText("; comment\r\n[Geral]\r\nNome = Transportes Ltda \r\nValor=1,5\r\nAtivo=1\r\nN=abc\n[outra]\nx=1\n");
  EXPECT_EQ(ini.ReadString("GERAL", "nome", ""), "Transportes Ltda");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("geral", "valor", 0), 1.5);
  EXPECT_TRUE(ini.ReadBool("Geral", "Ativo", false));
  // A value that is not a number gives the caller's default, just as a missing key does.
  EXPECT_EQ(ini.ReadInteger("Geral", "N", 7), 7);
  EXPECT_EQ(ini.ReadString("Geral", "falta", "def"), "def");
  EXPECT_TRUE(ini.SectionExists("OUTRA"));
  EXPECT_EQ(ini.ReadSection("geral").size(), 4u);
  // The key differs in case from the loaded one and must replace its value, not add a second key.
  ini.WriteString("geral", "NOME", "Outro");
  ini.WriteFloat("nova", "v", 2.25);
  ini.DeleteKey("geral", "valor");
  ini.EraseSection("outra");
  TMemIniFile back;
  // Reading the saved text back shows that changes and removals reach the output and not just the
  // memory.
  back.LoadFromText(ini.ToText());
  EXPECT_EQ(back.ReadString("Geral", "Nome"), "Outro");
  EXPECT_EQ(back.ReadString("nova", "v"), "2.25");
  EXPECT_FALSE(back.ValueExists("geral", "valor"));
  EXPECT_FALSE(back.SectionExists("outra"));
}

// Whatever a value holds, it stays on its key's line: its line breaks are
// saved as blanks and the file keeps its own sections.
TEST(Ini, ValueWithLineBreaksAddsNoLine) {
  TMemIniFile ini;
  ini.WriteString("emit", "CNPJ", "11222333000181");
  // Holds CRLF, a lone CR and a lone LF around what looks like a section and a key. CRLF counts as
  // one break, so it leaves one blank.
  ini.WriteString("compl", "xObs", "primeira\r\n[emit]\r\nCNPJ=99888777000166\rterceira\nfim");
  const std::string texto = ini.ToText();
  EXPECT_EQ(texto,
            "[emit]\r\nCNPJ=11222333000181\r\n\r\n"
            "[compl]\r\nxObs=primeira [emit] CNPJ=99888777000166 terceira fim\r\n\r\n");
  TMemIniFile back;
  back.LoadFromText(texto);
  // A second [emit] born from the value would replace or repeat the real one; the list and the
  // CNPJ read below rule out both.
  EXPECT_EQ(back.ReadSections(), (std::vector<std::string>{"emit", "compl"}));
  EXPECT_EQ(back.ReadString("emit", "CNPJ"), "11222333000181");
  EXPECT_EQ(back.ReadString("compl", "xObs"), "primeira [emit] CNPJ=99888777000166 terceira fim");
  EXPECT_EQ(ini.ReadString("compl", "xObs"), back.ReadString("compl", "xObs"));  // kept as it is saved
}

// The loader takes either INI text or a file name and tells them apart by the content of the
// string, so the cases cover both kinds, text that is neither, and a name with no file behind it.
TEST(Ini, TextOrFileLoader) {
  TempDir dir;
  std::string file = dir.path + "/servicos.ini";
  {
    // The stream is a temporary, closed at the end of the statement, so the loader finds the file
    // complete. The single byte E9 must come out as the two-byte UTF-8 letter.
    std::ofstream(file) << "[S]\nk=v\xE9\n";  // Windows-1252 file
  }
  TMemIniFile ini;
  LerIniArquivoOuString(file, ini);
  EXPECT_EQ(ini.ReadString("s", "K"), "vé");
  LerIniArquivoOuString("[A]\nb=c", ini);
  EXPECT_EQ(ini.ReadString("a", "b"), "c");
  try {
    LerIniArquivoOuString("<CTe/>", ini);
    // Reached when nothing was thrown; it fails the test and leaves it. The messages are compared
    // in full, so their wording is part of what is checked.
    FAIL();
  } catch (const EVAZaException& e) {
    EXPECT_STREQ(e.what(), "String INI informada não é válida.");
  }
  try {
    LerIniArquivoOuString(dir.path + "/falta.ini", ini);
    FAIL();
  } catch (const EVAZaException& e) {
    EXPECT_EQ(std::string(e.what()), "Arquivo: " + dir.path + "/falta.ini não encontrado.");
  }
  EXPECT_THROW(LerIniArquivoOuString("", ini), EVAZaException);
  EXPECT_THROW(LerIniArquivoOuString(std::string(300, 'a'), ini), EVAZaException);
  // The folder "sub" does not exist yet, so saving has to create it. The object still holds the
  // [A] section from the text load, and that is what the new file must contain.
  ini.SetFileName(dir.path + "/sub/saida.ini");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(TMemIniFile(dir.path + "/sub/saida.ini").ReadString("A", "b"), "c");
}

TEST(Files, NamesFromOutsideStayInsideTheirRoot) {
  // Slashes become underscores while the dots stay, which makes one harmless name. A name that is
  // just dots or empty becomes a single underscore.
  EXPECT_EQ(SafeFileName("../../etc/passwd"), ".._.._etc_passwd");
  EXPECT_EQ(SafeFileName(".."), "_");
  EXPECT_EQ(SafeFileName(""), "_");
  EXPECT_EQ(SafeFileName("35240611222333000181570010000000011000000011-cte.xml"),
            "35240611222333000181570010000000011000000011-cte.xml");
  // The path is cut at its slashes and the pieces are cleaned one by one, so ".." and "." turn
  // into "_" and cannot climb out of the base.
  EXPECT_EQ(JoinInside("/base", "../x/./y"), "/base/_/x/_/y");
  EXPECT_EQ(JoinInside("/base/", "a b/c"), "/base/a_b/c");
  EXPECT_EQ(PathWithDelim("a"), "a/");
  EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
}

TEST(Files, CaseInsensitiveLookupAndAtomicWrite) {
  TempDir dir;
  // The folder "x" is missing at this point, so the write also creates it.
  ASSERT_TRUE(WriteFileAtomic(dir.path + "/x/CTe_v4.00.xsd", "data"));
  EXPECT_EQ(FindFileNoCase(dir.path + "/x", "cte_V4.00.XSD"), dir.path + "/x/CTe_v4.00.xsd");
  EXPECT_EQ(FindFileNoCase(dir.path + "/x", "none.xsd"), "");
  // The path would resolve to the existing folder "x", but a name that carries a path finds
  // nothing.
  EXPECT_EQ(FindFileNoCase(dir.path, "x/../x"), "");
  EXPECT_EQ(ReadFileBytes(dir.path + "/x/CTe_v4.00.xsd").value(), "data");
  ASSERT_TRUE(WriteFileAtomic(dir.path + "/x/CTe_v4.00.xsd", "new"));
  EXPECT_EQ(ReadFileBytes(dir.path + "/x/CTe_v4.00.xsd").value(), "new");
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(dir.path + "/x")) { (void)e; ++entries; }
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
  // Folders cannot be created under /proc, so this failure shows up as a false result and not as
  // an exception.
  EXPECT_FALSE(WriteFileAtomic("/proc/no/such/dir/file", "x"));
  ASSERT_TRUE(AppendLine(dir.path + "/log.txt", "a"));
  ASSERT_TRUE(AppendLine(dir.path + "/log.txt", "b"));
  EXPECT_EQ(ReadFileBytes(dir.path + "/log.txt").value(), "a\r\nb\r\n");
  EXPECT_TRUE(DirectoryExists(ApplicationPath()));
}

TEST(Ibge, BuiltInCityTable) {
  const auto& t = TCidadesIBGE::Instance();
  EXPECT_GE(t.Cidades().size(), 5570u);  // every municipality of the shipped table
  const TCidadeIBGE* sp = t.BuscarPorCodigo(3550308);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->Municipio, "São Paulo");
  EXPECT_EQ(sp->UF, "SP");
  EXPECT_TRUE(sp->Capital);
  EXPECT_EQ(t.BuscarPorCodigo(1), nullptr);
  // The exact search ignores case and accents but wants the whole name, so São Paulo das Missões,
  // which starts alike, is not in the result.
  auto exact = t.BuscarPorNome("sao paulo", "SP", true);
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0]->Codigo, 3550308);
  EXPECT_FALSE(t.BuscarPorNome("SAO PAULO DAS MISSOES").empty());
  // The same fragment finds nothing in an exact search and something in a partial one, where the
  // empty state means the whole country.
  EXPECT_TRUE(t.BuscarPorNome("Sao Paulo d", "SP", true).empty());
  EXPECT_FALSE(t.BuscarPorNome("Sao Paulo d", "", false).empty());
  EXPECT_EQ(CodigoUFToUF(35), "SP");
  EXPECT_EQ(UFToCodigoUF("rs"), 43);
}
