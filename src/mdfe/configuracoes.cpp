/*
 * Adds the MDF-e values to the common configuration parts: each part first lets its base class
 * copy, save or load the inherited values and then handles its own. The general and the file part
 * both use the INI section named by the owning configuration, so their keys share one space and
 * must not collide. Loading passes the current value as the default, so a key absent from the INI
 * leaves that setting as it was. The root object supplies the derived parts through two factory
 * overrides.
 */
#include "mdfe/configuracoes.h"

#include "platform/util/files/files.h"

namespace mdfe {

namespace u = platform::util;

// ---- TGeralConfMDFe ----------------------------------------------------------------

TGeralConfMDFe::TGeralConfMDFe(dfe::TConfiguracoes& AOwner) : dfe::TGeralConf(AOwner) {}

void TGeralConfMDFe::Assign(const dfe::TGeralConf& o) {
  dfe::TGeralConf::Assign(o);
  // The source arrives as the common type. When it is not an MDF-e part the cast gives null, the
  // common values are still copied and the current VersaoDF stays.
  if (auto* c = dynamic_cast<const TGeralConfMDFe*>(&o)) FVersaoDF = c->VersaoDF();
}

void TGeralConfMDFe::GravarIni(u::TMemIniFile& AIni) const {
  dfe::TGeralConf::GravarIni(AIni);
  // Stored as the enumeration's number, not its name, so reordering TVersaoMDFe would change the
  // meaning of files already saved.
  AIni.WriteInteger(fpConfiguracoes.SessaoIni(), "VersaoDF", static_cast<int>(FVersaoDF));
}

void TGeralConfMDFe::LerIni(const u::TMemIniFile& AIni) {
  dfe::TGeralConf::LerIni(AIni);
  // A number outside the enumeration keeps the current value.
  int versao = AIni.ReadInteger(fpConfiguracoes.SessaoIni(), "VersaoDF", static_cast<int>(FVersaoDF));
  // ve300 is the upper bound, so a version appended after it is rejected on load until this test
  // is widened.
  if (versao >= 0 && versao <= static_cast<int>(TVersaoMDFe::ve300)) FVersaoDF = static_cast<TVersaoMDFe>(versao);
}

// ---- TArquivosConfMDFe --------------------------------------------------------------

TArquivosConfMDFe::TArquivosConfMDFe(dfe::TConfiguracoes& AOwner) : dfe::TArquivosConf(AOwner) {}

std::string TArquivosConfMDFe::GetPathMDFe(u::TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  return GetPath(PathMDFe, "MDFe", CNPJ, IE, Data, "MDFe");
}

std::string TArquivosConfMDFe::GetPathEvento(dfe::TpcnTpEvento tipoEvento, const std::string& CNPJ,
                                             const std::string& IE, u::TDateTime Data) {
  return GetPathEventoDoc(PathEvento, tipoEvento, CNPJ, IE, Data);
}

void TArquivosConfMDFe::Assign(dfe::TArquivosConf& o) {
  dfe::TArquivosConf::Assign(o);
  // The six fields below exist only in the MDF-e part; a field added to the class needs a line
  // here and in both INI methods.
  if (auto* c = dynamic_cast<TArquivosConfMDFe*>(&o)) {
    EmissaoPathMDFe = c->EmissaoPathMDFe;
    SalvarApenasMDFeProcessados = c->SalvarApenasMDFeProcessados;
    NormatizarMunicipios = c->NormatizarMunicipios;
    PathMDFe = c->PathMDFe;
    PathEvento = c->PathEvento;
    PathArquivoMunicipios = c->PathArquivoMunicipios;
  }
}

void TArquivosConfMDFe::GravarIni(u::TMemIniFile& AIni) {
  dfe::TArquivosConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes.SessaoIni();
  AIni.WriteBool(s, "SalvarApenasMDFeProcessados", SalvarApenasMDFeProcessados);
  AIni.WriteBool(s, "EmissaoPathMDFe", EmissaoPathMDFe);
  AIni.WriteBool(s, "NormatizarMunicipios", NormatizarMunicipios);
  AIni.WriteString(s, "PathMDFe", PathMDFe);
  AIni.WriteString(s, "PathEvento", PathEvento);
  AIni.WriteString(s, "PathArquivoMunicipios", PathArquivoMunicipios);
}

void TArquivosConfMDFe::LerIni(const u::TMemIniFile& AIni) {
  dfe::TArquivosConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes.SessaoIni();
  SalvarApenasMDFeProcessados = AIni.ReadBool(s, "SalvarApenasMDFeProcessados", SalvarApenasMDFeProcessados);
  EmissaoPathMDFe = AIni.ReadBool(s, "EmissaoPathMDFe", EmissaoPathMDFe);
  NormatizarMunicipios = AIni.ReadBool(s, "NormatizarMunicipios", NormatizarMunicipios);
  PathMDFe = AIni.ReadString(s, "PathMDFe", PathMDFe);
  PathEvento = AIni.ReadString(s, "PathEvento", PathEvento);
  PathArquivoMunicipios = AIni.ReadString(s, "PathArquivoMunicipios", PathArquivoMunicipios);
}

// ---- TConfiguracoesMDFe ---------------------------------------------------------------

TConfiguracoesMDFe::TConfiguracoesMDFe(dfe::ZEVIrAZa* AOwner) : dfe::TConfiguracoes(AOwner, "MDFe", false) {
  // While the base constructor runs, virtual calls do not reach this class's factories. The parts
  // are therefore created here, and before any of them is used.
  CriarPartes();
  WebServices().ResourceName = "VAZaMDFeServicos";
}

std::unique_ptr<dfe::TGeralConf> TConfiguracoesMDFe::CreateGeralConf() {
  // Geral() casts the part to this type without a check, so the factory must return it or a class
  // derived from it.
  return std::make_unique<TGeralConfMDFe>(*this);
}

std::unique_ptr<dfe::TArquivosConf> TConfiguracoesMDFe::CreateArquivosConf() {
  return std::make_unique<TArquivosConfMDFe>(*this);
}

}  // namespace mdfe
