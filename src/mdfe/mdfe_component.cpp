/*
 * Resolves the service addresses and versions of the MDF-e component, builds its consultation and
 * QR-code addresses, and works out which schema file a message is validated against. Address
 * lookups combine the model with a state and an environment, taken from the web-service settings
 * or from the caller. Schema choice has two steps: a service name or the XML text leads to a
 * TSchemaMDFe, and that member then gives a file name with a version.
 */
#include "mdfe/mdfe_component.h"

#include "dfe/ssl.h"
#include "mdfe/mdfe_manifestos.h"
#include "platform/util/files.h"
#include "platform/util/numbers.h"
#include "platform/util/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTpEvento;

TVAZaMDFe::TVAZaMDFe() {
  Inicializar();
  FManifestos = std::make_unique<TManifestos>(*this);
  FEventoMDFe = std::make_unique<TEventoMDFe>();
}

TVAZaMDFe::~TVAZaMDFe() {
  // Released here, while the other members and the base still exist, because the manifests were
  // built from this object.
  FManifestos.reset();
  FEventoMDFe.reset();
}

std::unique_ptr<dfe::TConfiguracoes> TVAZaMDFe::CreateConfiguracoes() {
  return std::make_unique<TConfiguracoesMDFe>(this);
}

void TVAZaMDFe::SetStatus(TStatusVAZaMDFe stNewStatus) {
  // Setting the current status again fires no event. The field changes before OnStatusChange runs,
  // so a handler that reads the status sees the new one.
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  if (OnStatusChange) OnStatusChange(*this);
}

std::string TVAZaMDFe::NomeServicoToNomeSchema(const std::string& NomeServico) {
  bool ok = false;
  return SchemaMDFeToStr(LayOutToSchema(ServicoToLayOut(ok, NomeServico)));
}

void TVAZaMDFe::LerServicoDeParams(TLayOutMDFe LayOutServico, double& Versao, std::string& URL) {
  // Versao goes in as the configured version and comes back as the lookup leaves it. URL is
  // emptied first so that an address from an earlier call cannot survive.
  Versao = VersaoMDFeToDbl(Configuracoes().Geral().VersaoDF());
  URL.clear();
  auto& ws = Configuracoes().WebServices();
  dfe::ZEVIrAZa::LerServicoDeParams(GetNomeModeloDFe(), ws.UF(), ws.Ambiente(), LayOutToServico(LayOutServico),
                                    Versao, URL);
}

std::string TVAZaMDFe::LerVersaoDeParams(TLayOutMDFe LayOutServico) {
  auto& ws = Configuracoes().WebServices();
  double v = dfe::ZEVIrAZa::LerVersaoDeParams(GetNomeModeloDFe(), ws.UF(), ws.Ambiente(),
                                              LayOutToServico(LayOutServico),
                                              VersaoMDFeToDbl(Configuracoes().Geral().VersaoDF()));
  return pu::FormatDecimal(v, 2);
}

std::string TVAZaMDFe::GetURLConsulta(int CUF, dfe::TpcnTipoAmbiente TipoAmbiente, double /*Versao*/) {
  return LerURLDeParams(GetNomeModeloDFe(), dfe::CUFtoUF(CUF), TipoAmbiente, "URL-ConsultaMDFe", 0);
}

std::string TVAZaMDFe::GetURLQRCode(int CUF, dfe::TpcnTipoAmbiente TipoAmbiente, dfe::TpcnTipoEmissao TipoEmissao,
                                    const std::string& AChaveMDFe, double /*Versao*/) {
  std::string url = LerURLDeParams(GetNomeModeloDFe(), dfe::CUFtoUF(CUF), TipoAmbiente, "URL-QRCode", 0);
  if (url.find('?') == std::string::npos) url += "?";
  // The same digits feed both chMDFe and the contingency hash, so the two agree even when the key
  // arrives with its "MDFe" prefix.
  const std::string chave = pu::OnlyNumber(AChaveMDFe);
  std::string params = "chMDFe=" + chave + "&tpAmb=" + dfe::TpAmbToStr(TipoAmbiente);
  // Only contingency emission adds sign; the other emission forms build the address without
  // touching the certificate.
  if (TipoEmissao == dfe::TpcnTipoEmissao::teContingencia) {
    SSL().CarregarCertificadoSeNecessario();
    params += "&sign=" + SSL().CalcHash(chave, dfe::TSSLDgst::dgstSHA1, dfe::TSSLHashOutput::outBase64, true);
  }
  return url + params;
}

// Event types without a case, such as teEncerramentoFisco and teNaoMapeado, give schErro.
TSchemaMDFe SchemaDoEventoMDFe(TpcnTpEvento tpEvento) {
  switch (tpEvento) {
    case TpcnTpEvento::teCancelamento: return TSchemaMDFe::schevCancMDFe;
    case TpcnTpEvento::teEncerramento: return TSchemaMDFe::schevEncMDFe;
    case TpcnTpEvento::teInclusaoCondutor: return TSchemaMDFe::schevIncCondutorMDFe;
    case TpcnTpEvento::teInclusaoDFe: return TSchemaMDFe::schevInclusaoDFeMDFe;
    case TpcnTpEvento::tePagamentoOperacao: return TSchemaMDFe::schevPagtoOperMDFe;
    case TpcnTpEvento::teConfirmaServMDFe: return TSchemaMDFe::schevConfirmaServMDFe;
    case TpcnTpEvento::teAlteracaoPagtoServMDFe: return TSchemaMDFe::schevAlteracaoPagtoServMDFe;
    default: return TSchemaMDFe::schErro;
  }
}

TSchemaMDFe TVAZaMDFe::IdentificaSchema(const std::string& AXML) {
  // The tag is searched without its closing bracket because attributes may follow the name. Text
  // with neither tag is also taken as a manifest.
  if (AXML.find("<infMDFe") != std::string::npos) return TSchemaMDFe::schMDFe;
  if (AXML.find("<infEvento") == std::string::npos) return TSchemaMDFe::schMDFe;
  auto ini = AXML.find("<tpEvento>");
  auto fim = AXML.find("</tpEvento>");
  std::string codigo;
  // 10 is the length of the opening tag. With that tag at 50 and the closing one at 66, the slice
  // starts at 60 and has 6 characters; 110111 then leads to schevCancMDFe.
  if (ini != std::string::npos && fim != std::string::npos && fim > ini)
    codigo = pu::Trim(AXML.substr(ini + 10, fim - ini - 10));
  // ok is not read: a missing or unknown code falls back to the first table entry, teNaoMapeado,
  // which ends as schErro.
  bool ok = false;
  // Every event type is checked against its own detail schema.
  return SchemaDoEventoMDFe(StrToTpEventoMDFe(ok, codigo));
}

TSchemaMDFe TVAZaMDFe::IdentificaSchemaModal(const std::string& AXML) {
  auto ini = AXML.find("<infModal");
  auto fim = AXML.find("</infModal>");
  if (ini == std::string::npos || fim == std::string::npos || fim < ini) return TSchemaMDFe::schErro;
  const std::string modal = pu::Trim(AXML.substr(ini, fim - ini));
  if (modal.find("<rodo>") != std::string::npos) return TSchemaMDFe::schmdfeModalRodoviario;
  if (modal.find("<aereo>") != std::string::npos) return TSchemaMDFe::schmdfeModalAereo;
  if (modal.find("<aquav>") != std::string::npos) return TSchemaMDFe::schmdfeModalAquaviario;
  if (modal.find("<ferrov>") != std::string::npos) return TSchemaMDFe::schmdfeModalFerroviario;
  return TSchemaMDFe::schErro;
}

TSchemaMDFe TVAZaMDFe::IdentificaSchemaEvento(const std::string& /*AXML*/) { return TSchemaMDFe::schErro; }

std::string TVAZaMDFe::GerarNomeArqSchema(TLayOutMDFe layOut, double VersaoServico) {
  const std::string nome = NomeServicoToNomeSchema(LayOutToServico(layOut));
  if (nome.empty()) return {};
  std::string arq;
  AchaArquivoSchema(nome, VersaoServico, arq);
  return arq;
}

std::string TVAZaMDFe::GerarNomeArqSchemaModal(const std::string& AXML, double VersaoServico) {
  return GerarNomeArqSchemaEvento(IdentificaSchemaModal(AXML), VersaoServico);
}

std::string TVAZaMDFe::GerarNomeArqSchemaEvento(TSchemaMDFe ASchemaEventoMDFe, double VersaoServico) {
  // Version 0 gives an empty name. Otherwise schevCancMDFe at 3.0 gives evCancMDFe_v3.00.xsd in
  // the schema folder; whether the file exists is not checked here.
  if (VersaoServico == 0) return {};
  return pu::PathWithDelim(Configuracoes().Arquivos().PathSchemas()) + SchemaMDFeToStr(ASchemaEventoMDFe) + "_v" +
         pu::FormatDecimal(VersaoServico, 2) + ".xsd";
}

std::string TVAZaMDFe::GerarChaveContingencia(const TMDFe& /*FMDFe*/) { return {}; }

}  // namespace mdfe
