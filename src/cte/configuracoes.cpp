/*
 * Holds the CT-e part of the configuration: model and layout version, folders and file options,
 * each added to a general base class. TConfiguracoesCTe creates both parts through its factory
 * methods, and the base reaches them through virtual calls. Assign, GravarIni and LerIni each run
 * the base version first and then handle the fields added here, all in the one INI section named
 * by the owner. A new setting has to be added to all three, or it is lost on copying, saving or
 * loading.
 */
#include "cte/configuracoes.h"

#include "dfe/component.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"

namespace cte {

namespace u = platform::util;

// ---- TGeralConfCTe ---------------------------------------------------------------

TGeralConfCTe::TGeralConfCTe(dfe::TConfiguracoes& AOwner) : dfe::TGeralConf(AOwner) {}

// The enumeration and its numeric code are kept in step here, so the model must be changed only
// through this method.
void TGeralConfCTe::SetModeloDF(TModeloCTe Value) {
  FModeloDF = Value;
  FModeloDFCodigo = u::StrToInt(ModeloCTeToStr(Value));
}

void TGeralConfCTe::Assign(const dfe::TGeralConf& o) {
  dfe::TGeralConf::Assign(o);
  // A source of another class contributes only the general settings; the CT-e fields keep their
  // values. The model goes through its setter so that the numeric code follows.
  if (auto* c = dynamic_cast<const TGeralConfCTe*>(&o)) {
    SetModeloDF(c->ModeloDF());
    FVersaoDF = c->VersaoDF();
  }
}

void TGeralConfCTe::GravarIni(u::TMemIniFile& AIni) const {
  dfe::TGeralConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes.SessaoIni();
  // Both values are saved as positions in their enumerations, not as document codes. Reordering
  // the enumerators would change the meaning of files already written.
  AIni.WriteInteger(s, "ModeloDF", static_cast<int>(FModeloDF));
  AIni.WriteInteger(s, "VersaoDF", static_cast<int>(FVersaoDF));
}

void TGeralConfCTe::LerIni(const u::TMemIniFile& AIni) {
  dfe::TGeralConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes.SessaoIni();
  // A number outside the enumeration keeps the current value.
  int modelo = AIni.ReadInteger(s, "ModeloDF", static_cast<int>(FModeloDF));
  // The current value is the default, so a missing key changes nothing. The upper limits here and
  // below name specific enumerators: a value added after moCTeOS or ve400 would be ignored on
  // loading until the limit is moved.
  if (modelo >= 0 && modelo <= static_cast<int>(TModeloCTe::moCTeOS)) SetModeloDF(static_cast<TModeloCTe>(modelo));
  int versao = AIni.ReadInteger(s, "VersaoDF", static_cast<int>(FVersaoDF));
  if (versao >= 0 && versao <= static_cast<int>(TVersaoCTe::ve400)) SetVersaoDF(static_cast<TVersaoCTe>(versao));
}

// ---- TArquivosConfCTe --------------------------------------------------------------

TArquivosConfCTe::TArquivosConfCTe(dfe::TConfiguracoes& AOwner) : dfe::TArquivosConf(AOwner) {}

// Chooses the folder name from the document's model code and passes it to GetPath twice, as the
// literal and as the model description. Code 67 gives "CTeOS"; a code not listed gives an empty
// name.
std::string TArquivosConfCTe::GetPathCTe(u::TDateTime Data, const std::string& CNPJ, const std::string& IE,
                                         int Modelo) {
  std::string literal;
  switch (Modelo) {
    // Zero means no model was given: the owner's configured model names the folder, or "CTe" when
    // the configuration has no owner.
    case 0:
      literal = fpConfiguracoes.Owner() ? fpConfiguracoes.Owner()->GetNomeModeloDFe() : "CTe";
      break;
    case 57: literal = "CTe"; break;
    case 64: literal = "GTVe"; break;
    case 67: literal = "CTeOS"; break;
    default: break;
  }
  return GetPath(PathCTe, literal, CNPJ, IE, Data, literal);
}

std::string TArquivosConfCTe::GetPathInu(u::TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  return GetPath(PathInu, "Inu", CNPJ, IE, Data, "");
}

std::string TArquivosConfCTe::GetPathEvento(dfe::TpcnTpEvento tipoEvento, const std::string& CNPJ,
                                            const std::string& IE, u::TDateTime Data) {
  return GetPathEventoDoc(PathEvento, tipoEvento, CNPJ, IE, Data);
}

void TArquivosConfCTe::Assign(dfe::TArquivosConf& o) {
  dfe::TArquivosConf::Assign(o);
  // The fields below are copied only from another CT-e configuration; any other source supplies
  // just the general part.
  if (auto* c = dynamic_cast<TArquivosConfCTe*>(&o)) {
    EmissaoPathCTe = c->EmissaoPathCTe;
    SalvarApenasCTeProcessados = c->SalvarApenasCTeProcessados;
    NormatizarMunicipios = c->NormatizarMunicipios;
    PathCTe = c->PathCTe;
    PathInu = c->PathInu;
    PathEvento = c->PathEvento;
    PathArquivoMunicipios = c->PathArquivoMunicipios;
  }
}

void TArquivosConfCTe::GravarIni(u::TMemIniFile& AIni) {
  dfe::TArquivosConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes.SessaoIni();
  AIni.WriteBool(s, "SalvarApenasCTeProcessados", SalvarApenasCTeProcessados);
  AIni.WriteBool(s, "EmissaoPathCTe", EmissaoPathCTe);
  AIni.WriteBool(s, "NormatizarMunicipios", NormatizarMunicipios);
  AIni.WriteString(s, "PathCTe", PathCTe);
  AIni.WriteString(s, "PathInu", PathInu);
  AIni.WriteString(s, "PathEvento", PathEvento);
  AIni.WriteString(s, "PathArquivoMunicipios", PathArquivoMunicipios);
}

// Each value is its own default, so a key missing from the file leaves the setting as it was. The
// key names have to match those written by GravarIni.
void TArquivosConfCTe::LerIni(const u::TMemIniFile& AIni) {
  dfe::TArquivosConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes.SessaoIni();
  SalvarApenasCTeProcessados = AIni.ReadBool(s, "SalvarApenasCTeProcessados", SalvarApenasCTeProcessados);
  EmissaoPathCTe = AIni.ReadBool(s, "EmissaoPathCTe", EmissaoPathCTe);
  NormatizarMunicipios = AIni.ReadBool(s, "NormatizarMunicipios", NormatizarMunicipios);
  PathCTe = AIni.ReadString(s, "PathCTe", PathCTe);
  PathInu = AIni.ReadString(s, "PathInu", PathInu);
  PathEvento = AIni.ReadString(s, "PathEvento", PathEvento);
  PathArquivoMunicipios = AIni.ReadString(s, "PathArquivoMunicipios", PathArquivoMunicipios);
}

// ---- TConfiguracoesCTe ----------------------------------------------------------------

TConfiguracoesCTe::TConfiguracoesCTe(dfe::ZEVIrAZa* AOwner) : dfe::TConfiguracoes(AOwner, "CTe", false) {
  // The parts are created from this body because virtual calls made in the base constructor would
  // not reach the factories below. WebServices is used only after that.
  CriarPartes();
  WebServices().ResourceName = "VAZaCTeServicos";
}

// The general part is created as the CT-e type, which the model and version settings depend on.
std::unique_ptr<dfe::TGeralConf> TConfiguracoesCTe::CreateGeralConf() { return std::make_unique<TGeralConfCTe>(*this); }

std::unique_ptr<dfe::TArquivosConf> TConfiguracoesCTe::CreateArquivosConf() {
  return std::make_unique<TArquivosConfCTe>(*this);
}

}  // namespace cte
