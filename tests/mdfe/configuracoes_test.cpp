/*
 * Checks the MDF-e settings: starting values, the trip through an in-memory ini, copying with
 * Assign, and the folders made for manifests and events. The settings are reached through groups
 * for general, file and web service options, which GravarIni, LerIni and Assign handle together
 * from the outer object. Every test builds its own objects, so their order does not matter. The
 * last one also writes to disk, below a temporary folder.
 */
#include "mdfe/configuracoes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/util/dates/datetime.h"
#include "support/temp_dir.h"

namespace mdfe {
namespace {

namespace u = platform::util;
using test_support::TempDir;

TEST(ConfiguracoesMDFe, Defaults) {
  TConfiguracoesMDFe c(nullptr);
  EXPECT_EQ(c.SessaoIni(), "MDFe");
  EXPECT_EQ(c.WebServices().ResourceName, "VAZaMDFeServicos");
  EXPECT_EQ(c.Geral().VersaoDF(), TVersaoMDFe::ve300);
  EXPECT_TRUE(c.Arquivos().PathMDFe.empty());
  EXPECT_TRUE(c.Arquivos().PathEvento.empty());
  EXPECT_FALSE(c.Arquivos().EmissaoPathMDFe);
  EXPECT_FALSE(c.Arquivos().SalvarApenasMDFeProcessados);
  EXPECT_FALSE(c.Arquivos().NormatizarMunicipios);
}

TEST(ConfiguracoesMDFe, IniWritesTheVersionOrdinalAndKeepsWhatIsAbsent) {
  TConfiguracoesMDFe c(nullptr);
  // Differs from the default ve300, so reading it back proves that the value came from the ini.
  c.Geral().SetVersaoDF(TVersaoMDFe::ve100);
  c.Arquivos().SalvarApenasMDFeProcessados = true;
  c.Arquivos().PathMDFe = "/docs/mdfe";
  u::TMemIniFile ini;
  c.GravarIni(ini);
  // The version is stored as its position in the enumeration, 0 for ve100. The fallback -1 would
  // reveal a missing key.
  EXPECT_EQ(ini.ReadInteger("MDFe", "VersaoDF", -1), 0);
  TConfiguracoesMDFe lida(nullptr);
  lida.LerIni(ini);
  EXPECT_EQ(lida.Geral().VersaoDF(), TVersaoMDFe::ve100);
  EXPECT_TRUE(lida.Arquivos().SalvarApenasMDFeProcessados);
  EXPECT_EQ(lida.Arquivos().PathMDFe, "/docs/mdfe");

  TConfiguracoesMDFe outra(nullptr);
  outra.Arquivos().PathEvento = "/eventos";
  outra.Arquivos().NormatizarMunicipios = true;
  // With no keys present, the reader keeps the values already set and does not reset them.
  outra.LerIni(u::TMemIniFile());
  EXPECT_EQ(outra.Geral().VersaoDF(), TVersaoMDFe::ve300);
  EXPECT_EQ(outra.Arquivos().PathEvento, "/eventos");
  EXPECT_TRUE(outra.Arquivos().NormatizarMunicipios);
}

TEST(ConfiguracoesMDFe, AssignCopiesTheMDFeSettings) {
  TConfiguracoesMDFe a(nullptr), b(nullptr);
  a.Geral().SetVersaoDF(TVersaoMDFe::ve100);
  a.Arquivos().EmissaoPathMDFe = true;
  a.Arquivos().PathArquivoMunicipios = "/mun";
  a.WebServices().SetUF("PR");
  b.Assign(a);
  EXPECT_EQ(b.Geral().VersaoDF(), TVersaoMDFe::ve100);
  EXPECT_TRUE(b.Arquivos().EmissaoPathMDFe);
  EXPECT_EQ(b.Arquivos().PathArquivoMunicipios, "/mun");
  EXPECT_EQ(b.WebServices().UF(), "PR");
}

TEST(ConfiguracoesMDFe, FoldersAreComposedAndCreated) {
  TempDir dir;
  TConfiguracoesMDFe c(nullptr);
  c.Arquivos().PathMDFe = dir.path + "/mdfe";
  c.Arquivos().PathEvento = dir.path + "/evento";
  c.Arquivos().SepararPorModelo = true;
  c.Arquivos().SetSepararPorMes(true);
  std::string p = c.Arquivos().GetPathMDFe(u::EncodeDate(2026, 12, 16));
  // Model and month each add a level: 16 December 2026 gives MDFe/202612.
  EXPECT_NE(p.find("/mdfe/MDFe/202612"), std::string::npos) << p;
  EXPECT_TRUE(std::filesystem::is_directory(p));

  std::string e = c.Arquivos().GetPathEvento(dfe::TpcnTpEvento::teEncerramento, "", "", u::EncodeDate(2026, 12, 16));
  EXPECT_TRUE(std::filesystem::is_directory(e));
  EXPECT_EQ(e.find(dfe::TpEventoToDescStr(dfe::TpcnTpEvento::teEncerramento)), std::string::npos);

  // A fresh object and folder keep the two event paths apart: the description appears in the path
  // when AdicionarLiteral is set, and above it must be absent.
  TConfiguracoesMDFe l(nullptr);
  l.Arquivos().PathEvento = dir.path + "/ev2";
  l.Arquivos().AdicionarLiteral = true;
  std::string el = l.Arquivos().GetPathEvento(dfe::TpcnTpEvento::teEncerramento);
  EXPECT_NE(el.find(dfe::TpEventoToDescStr(dfe::TpcnTpEvento::teEncerramento)), std::string::npos) << el;
  EXPECT_TRUE(std::filesystem::is_directory(el));
}

}  // namespace
}  // namespace mdfe
