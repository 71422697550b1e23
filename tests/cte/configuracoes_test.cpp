/*
 * Checks the settings of the CT-e component: their defaults, the trip through an INI file,
 * copying, and the folders they work out for documents. The first three need no component and
 * build the settings with a null owner. The folder rules ask the owner for its model name, so they
 * run through a small component that creates the settings itself. Model, version and file options
 * are shared state, and several checks depend on the values set just before them.
 */
#include "cte/configuracoes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/component.h"
#include "platform/util/dates/datetime.h"
#include "support/temp_dir.h"

using namespace cte;
namespace u = platform::util;
using test_support::TempDir;

namespace {
class TComponenteCTe : public dfe::ZEVIrAZa {
public:
  // Inicializar is called in this body because a virtual call made from the base constructor would
  // not reach the CreateConfiguracoes override below.
  TComponenteCTe() { Inicializar(); }
  // The cast holds because CreateConfiguracoes builds no other type.
  TConfiguracoesCTe& Cfg() { return static_cast<TConfiguracoesCTe&>(Configuracoes()); }
  std::string GetNomeModeloDFe() override { return ModeloCTeToPrefixo(Cfg().Geral().ModeloDF()); }

protected:
  std::unique_ptr<dfe::TConfiguracoes> CreateConfiguracoes() override {
    return std::make_unique<TConfiguracoesCTe>(this);
  }
};
}  // namespace

TEST(ConfiguracoesCTe, Defaults) {
  TConfiguracoesCTe c(nullptr);
  EXPECT_EQ(c.SessaoIni(), "CTe");
  EXPECT_EQ(c.WebServices().ResourceName, "VAZaCTeServicos");
  EXPECT_EQ(c.Geral().ModeloDF(), TModeloCTe::moCTe);
  // The fiscal code is separate from the enumeration's position and follows each change of model:
  // 57, 67 and 64.
  EXPECT_EQ(c.Geral().ModeloDFCodigo(), 57);
  EXPECT_EQ(c.Geral().VersaoDF(), TVersaoCTe::ve300);
  c.Geral().SetModeloDF(TModeloCTe::moCTeOS);
  EXPECT_EQ(c.Geral().ModeloDFCodigo(), 67);
  c.Geral().SetModeloDF(TModeloCTe::moGTVe);
  EXPECT_EQ(c.Geral().ModeloDFCodigo(), 64);
}

TEST(ConfiguracoesCTe, IniKeepsOrdinals) {
  TConfiguracoesCTe c(nullptr);
  c.Geral().SetModeloDF(TModeloCTe::moCTeOS);
  c.Geral().SetVersaoDF(TVersaoCTe::ve400);
  c.Arquivos().SalvarApenasCTeProcessados = true;
  c.Arquivos().PathEvento = "/eventos";
  u::TMemIniFile ini;
  c.GravarIni(ini);
  // The file keeps the position in the enumeration, 2 for CT-e OS, not the code 67. Reordering the
  // enumerators would change the meaning of files already saved.
  EXPECT_EQ(ini.ReadInteger("CTe", "ModeloDF", -1), 2);
  EXPECT_EQ(ini.ReadInteger("CTe", "VersaoDF", -1), 2);
  TConfiguracoesCTe back(nullptr);
  back.LerIni(ini);
  EXPECT_EQ(back.Geral().ModeloDF(), TModeloCTe::moCTeOS);
  EXPECT_EQ(back.Geral().ModeloDFCodigo(), 67);
  EXPECT_EQ(back.Geral().VersaoDF(), TVersaoCTe::ve400);
  EXPECT_TRUE(back.Arquivos().SalvarApenasCTeProcessados);
  EXPECT_EQ(back.Arquivos().PathEvento, "/eventos");
  ini.WriteInteger("CTe", "ModeloDF", 7);  // outside the enumeration: the current model stays
  back.LerIni(ini);
  EXPECT_EQ(back.Geral().ModeloDF(), TModeloCTe::moCTeOS);
}

TEST(ConfiguracoesCTe, AssignCopiesModelVersionAndFiles) {
  TConfiguracoesCTe a(nullptr), b(nullptr);
  a.Geral().SetModeloDF(TModeloCTe::moGTVe);
  a.Geral().SetVersaoDF(TVersaoCTe::ve400);
  a.Arquivos().EmissaoPathCTe = true;
  a.Arquivos().SalvarApenasCTeProcessados = true;
  a.Arquivos().NormatizarMunicipios = true;
  a.Arquivos().PathCTe = "c";
  a.Arquivos().PathInu = "i";
  a.Arquivos().PathEvento = "e";
  a.Arquivos().PathArquivoMunicipios = "m";
  b.Assign(a);
  EXPECT_EQ(b.Geral().ModeloDFCodigo(), 64);
  EXPECT_EQ(b.Geral().VersaoDF(), TVersaoCTe::ve400);
  EXPECT_TRUE(b.Arquivos().EmissaoPathCTe && b.Arquivos().SalvarApenasCTeProcessados && b.Arquivos().NormatizarMunicipios);
  // Each path holds a different letter, so joining them shows a path that was skipped or swapped
  // in the copy.
  EXPECT_EQ(b.Arquivos().PathCTe + b.Arquivos().PathInu + b.Arquivos().PathEvento + b.Arquivos().PathArquivoMunicipios,
            "ciem");
  EXPECT_EQ(b.SessaoIni(), "CTe");
}

TEST(ConfiguracoesCTe, DocumentFolders) {
  TempDir tmp;
  TComponenteCTe comp;
  auto& arq = comp.Cfg().Arquivos();
  arq.SepararPorModelo = true;
  arq.PathCTe = tmp.path + "/xml";
  arq.PathEvento = tmp.path + "/ev";
  arq.PathInu = tmp.path + "/inu";
  const u::TDateTime data = u::EncodeDate(2024, 3, 5);
  comp.Cfg().Geral().SetModeloDF(TModeloCTe::moCTe);
  // A model code passed in wins over the configured model: 67 gives CTeOS while the component is
  // set to CT-e. Zero means the configured one.
  EXPECT_EQ(arq.GetPathCTe(data, "", "", 67), tmp.path + "/xml/CTeOS");
  EXPECT_EQ(arq.GetPathCTe(data, "", "", 0), tmp.path + "/xml/CTe");
  comp.Cfg().Geral().SetModeloDF(TModeloCTe::moCTeOS);
  EXPECT_EQ(arq.GetPathCTe(data, "", "", 0), tmp.path + "/xml/CTeOS");
  // An unknown model passes an empty literal; the folder rule then falls back to the owner's model.
  EXPECT_EQ(arq.GetPathCTe(data, "", "", 55), tmp.path + "/xml/CTeOS");
  arq.AdicionarLiteral = true;
  std::string ev = arq.GetPathEvento(dfe::TpcnTpEvento::teCancelamento, "", "", data);
  EXPECT_TRUE(ev.ends_with("/Cancelamento")) << ev;
  // Asking for the event folder also creates it on disk.
  EXPECT_TRUE(std::filesystem::is_directory(ev));
  EXPECT_TRUE(arq.GetPathInu(data).starts_with(tmp.path + "/inu"));
}
