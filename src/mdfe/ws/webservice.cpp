#include "mdfe/ws/webservice.h"

#include "dfe/util.h"
#include "dfe/ws/servicos_comuns.h"
#include "dfe/ssl/facade.h"
#include "dfe/xml/filters.h"
#include "mdfe/manifestos.h"
#include "platform/util/crypto.h"
#include "platform/util/datetime.h"
#include "platform/util/encoding.h"
#include "platform/util/files.h"
#include "platform/util/numbers.h"
#include "platform/util/text.h"

namespace mdfe {

namespace pu = platform::util;

namespace {

constexpr const char* kCRLF = "\r\n";

std::string DataHoraBr(pu::TDateTime d) {
  return d == pu::TDateTime() ? std::string() : pu::FormatDateTime("dd/mm/yyyy hh:nn:ss", d);
}

}  // namespace

// ---- Base -------------------------------------------------------------------------------------

TMDFeWebService::TMDFeWebService(TVAZaMDFe& AOwner) : dfe::TDFeWebService(&AOwner), FPMDFe(AOwner) {
  FPHeaderElement = "mdfeCabecMsg";
  FPBodyElement = "mdfeDadosMsg";
  FPLayout = TLayOutMDFe::LayMDFeStatusServico;
}

void TMDFeWebService::Clear() {
  dfe::TDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeIdle;
  FPMDFe.SSL().UseCertificateHTTP = true;
}

void TMDFeWebService::InicializarServico() {
  dfe::TDFeWebService::InicializarServico();
  FPMDFe.SetStatus(FPStatus);
}

void TMDFeWebService::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  double versao = 0;
  FPMDFe.LerServicoDeParams(FPLayout, versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TMDFeWebService::FinalizarServico() { FPMDFe.SetStatus(TStatusVAZaMDFe::stMDFeIdle); }

std::string TMDFeWebService::GerarVersaoDadosSoap() {
  if (FPVersaoServico.empty()) FPVersaoServico = FPMDFe.LerVersaoDeParams(FPLayout);
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

TVersaoMDFe TMDFeWebService::VersaoDoManifesto(TManifestos& manifestos) const {
  if (manifestos.Count() == 0) return ConfiguracoesMDFe().Geral().VersaoDF();
  bool ok = false;
  return DblToVersaoMDFe(ok, manifestos.Items(0).MDFe().infMDFe.versao);
}

void TMDFeWebService::DefinirURLPeloManifesto(TManifestos& manifestos, TLayOutMDFe layout, TVersaoMDFe versaoDF,
                                              int& cUF, dfe::TpcnTipoAmbiente& TpAmb) {
  auto& ws = ConfiguracoesMDFe().WebServices();
  if (manifestos.Count() > 0) {
    const auto& ide = manifestos.Items(0).MDFe().Ide;
    cUF = ide.cUF;
    if (ide.tpAmb != ws.Ambiente())
      throw EVAZaMDFeException(
          "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)");
  } else {
    cUF = ws.UFCodigo();
  }
  FPLayout = layout;
  TpAmb = ws.Ambiente();
  double versao = VersaoMDFeToDbl(versaoDF);
  FPURL.clear();
  FPMDFe.dfe::ZEVIrAZa::LerServicoDeParams(FPMDFe.GetNomeModeloDFe(), dfe::CUFtoUF(cUF), TpAmb,
                                           LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

std::string TMDFeWebService::DataHoraBr(pu::TDateTime d) { return mdfe::DataHoraBr(d); }

std::string TMDFeWebService::ConteudoResposta(const std::string& elemento) const {
  const std::string texto = FPRetornoWS;
  const std::string baixo = pu::LowerCase(texto);
  const std::string nome = pu::LowerCase(elemento);
  // The start tag, with or without a namespace prefix.
  size_t ini = std::string::npos, fimAbertura = std::string::npos;
  for (size_t p = baixo.find(nome); p != std::string::npos; p = baixo.find(nome, p + 1)) {
    size_t q = p;
    while (q > 0 && baixo[q - 1] != '<' && baixo[q - 1] != ':' && baixo[q - 1] != '/') --q;
    if (q != p || p == 0) continue;
    size_t lt = p - 1;
    if (baixo[lt] == ':') {
      while (lt > 0 && baixo[lt] != '<' && baixo[lt] != '/' && baixo[lt] != '>' && baixo[lt] != ' ') --lt;
    }
    if (baixo[lt] != '<') continue;
    const char depois = p + nome.size() < baixo.size() ? baixo[p + nome.size()] : '\0';
    if (depois != '>' && depois != ' ' && depois != '/') continue;
    fimAbertura = baixo.find('>', p);
    ini = lt;
    break;
  }
  if (ini == std::string::npos || fimAbertura == std::string::npos || baixo[fimAbertura - 1] == '/') return {};
  // The closing tag: the last one of that name.
  size_t fim = std::string::npos;
  for (size_t p = baixo.rfind(nome); p != std::string::npos && p > fimAbertura; p = baixo.rfind(nome, p - 1)) {
    size_t lt = baixo.rfind('<', p);
    if (lt != std::string::npos && lt + 1 < baixo.size() && baixo[lt + 1] == '/' && lt > fimAbertura) {
      fim = lt;
      break;
    }
    if (p == 0) break;
  }
  if (fim == std::string::npos) return {};
  return dfe::ResolverReferencias(pu::Trim(texto.substr(fimAbertura + 1, fim - fimAbertura - 1)));
}

// ---- Status -------------------------------------------------------------------------------------

void TMDFeStatusServico::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeStatusServico;
  FPLayout = TLayOutMDFe::LayMDFeStatusServico;
  FPArqEnv = "ped-sta";
  FPArqResp = "sta";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  dhRecbto = {};
  TMed = 0;
  dhRetorno = {};
  xObs.clear();
  tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
}

void TMDFeStatusServico::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeStatusServico";
  FPSoapAction = FPServico + "/mdfeStatusServicoMDF";
}

void TMDFeStatusServico::DefinirDadosMsg() {
  dfe::TConsStatServ cons(FPVersaoServico, std::string("xmlns=\"") + kNameSpaceMDFe + "\"", "MDFe", false);
  cons.tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  FPDadosMsg = cons.GerarXML();
}

bool TMDFeStatusServico::TratarResposta() {
  FPRetWS = ConteudoResposta("mdfeStatusServicoMDFResult");
  dfe::TRetConsStatServ ret("MDFe");
  ret.XmlRetorno = FPRetWS;
  ret.LerXml();
  versao = ret.versao;
  tpAmb = ret.tpAmb == dfe::TVAZaTipoAmbiente::taHomologacao ? dfe::TpcnTipoAmbiente::taHomologacao
                                                              : dfe::TpcnTipoAmbiente::taProducao;
  verAplic = ret.verAplic;
  cStat = ret.cStat;
  xMotivo = ret.xMotivo;
  cUF = ret.cUF;
  dhRecbto = ret.dhRecbto;
  TMed = ret.tMed;
  dhRetorno = ret.dhRetorno;
  xObs = ret.xObs;
  FPMsg = xMotivo + kCRLF + xObs;
  auto& ws = ConfiguracoesMDFe().WebServices();
  if (ws.AjustaAguardaConsultaRet) ws.AguardarConsultaRet = static_cast<uint32_t>(TMed) * 1000;
  return cStat == 107;
}

std::string TMDFeStatusServico::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(tpAmb) + kCRLF +
         "Versão Aplicativo: " + verAplic + " " + kCRLF + "Status Código: " + std::to_string(cStat) + kCRLF +
         "Status Descrição: " + xMotivo + kCRLF + "UF: " + dfe::CUFtoUF(cUF) + kCRLF +
         "Recebimento: " + DataHoraBr(dhRecbto) + kCRLF + "Tempo Médio: " + std::to_string(TMed) + kCRLF +
         "Retorno: " + DataHoraBr(dhRetorno) + kCRLF + "Observação: " + xObs + kCRLF;
}

std::string TMDFeStatusServico::GerarMsgErro(const std::exception& /*E*/) {
  return std::string("WebService Consulta Status serviço:") + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

// ---- Protocol into the manifest -------------------------------------------------------------------

void AnexarProtocoloEGravar(TManifesto& m, const TProcMDFe& prot, const std::string& XMLprot,
                            const std::string& versao) {
  auto& comp = m.MDFe();
  auto& p = comp.procMDFe;
  p.tpAmb = prot.tpAmb;
  p.verAplic = prot.verAplic;
  p.chMDFe = prot.chMDFe;
  p.dhRecbto = prot.dhRecbto;
  p.nProt = prot.nProt;
  p.digVal = prot.digVal;
  p.cStat = prot.cStat;
  p.xMotivo = prot.xMotivo;

  TProcMDFe proc;
  proc.XML_MDFe = pu::RemoverDeclaracaoXML(m.XMLAssinado());
  proc.XML_Prot = XMLprot;
  proc.Versao = versao;
  proc.GerarXML();
  m.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);

  auto& arq = m.Configuracoes().Arquivos();
  if (arq.Salvar && (!arq.SalvarApenasMDFeProcessados || m.Processado())) {
    const std::string calculado = m.CalcularNomeArquivoCompleto();
    if (!m.NomeArq().empty() && pu::FileExists(m.NomeArq()))
      m.Componente().Gravar(m.NomeArq(), m.XMLOriginal(), "", true);
    if (m.NomeArq() != calculado) m.GravarXML();
  }
}

// ---- Reception -----------------------------------------------------------------------------------------

TMDFeRecepcao::TMDFeRecepcao(TVAZaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner), FManifestos(AManifestos) {}

std::string TMDFeRecepcao::Lote() const { return pu::Trim(FLote); }
std::string TMDFeRecepcao::Recibo() const { return pu::Trim(FRecibo); }

void TMDFeRecepcao::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeRecepcao;
  FPLayout = TLayOutMDFe::LayMDFeRecepcao;
  FPArqEnv = "env-lot";
  FPArqResp = "rec";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  dhRecbto = {};
  TMed = 0;
  FRecibo.clear();
  Protocolo.clear();
  TpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
  FRetorno = std::make_unique<TRetConsSitMDFe>();
}

void TMDFeRecepcao::InicializarServico() {
  Sincrono = true;
  FVersaoDF = VersaoDoManifesto(FManifestos);
  TMDFeWebService::InicializarServico();
}

void TMDFeRecepcao::DefinirURL() {
  DefinirURLPeloManifesto(FManifestos, TLayOutMDFe::LayMDFeRecepcaoSinc, FVersaoDF, cUF, TpAmb);
}

void TMDFeRecepcao::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeRecepcaoSinc";
  FPSoapAction = FPServico + "/mdfeRecepcao";
}

void TMDFeRecepcao::DefinirDadosMsg() {
  if (FManifestos.Count() > 1)
    GerarException("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: " +
                   std::to_string(FManifestos.Count()));
  std::string xml = FManifestos.Count() > 0 ? FManifestos.Items(0).XMLAssinado() : std::string();
  auto ini = xml.find("<MDFe");
  auto fim = xml.find("</MDFe>");
  MsgUnZip = ini != std::string::npos && fim != std::string::npos && fim > ini
                 ? "<MDFe" + xml.substr(ini + 5, fim - ini - 5) + "</MDFe>"
                 : std::string();
  // The signed bytes go out as they were signed: any re-encoding here would
  // change text under the signature.
  FPDadosMsg = pu::EncodeBase64(pu::GZipCompress(MsgUnZip));
  if (FPDadosMsg.size() > 1048576)
    GerarException("Tamanho do XML de Dados superior a 1024 Kbytes. Tamanho atual: " +
                   std::to_string(FPDadosMsg.size() / 1024) + " Kbytes");
  FRecibo.clear();
}

bool TMDFeRecepcao::TratarResposta() {
  FPRetWS = ConteudoResposta("mdfeRecepcaoLoteResult");
  if (FPRetWS.empty()) FPRetWS = ConteudoResposta("mdfeRecepcaoResult");
  std::string texto = FPRetWS;
  if (pu::LowerCase(texto).find("retmdfe") != std::string::npos)
    texto = pu::ReplaceAll(texto, "retMDFe", "retConsSitMDFe", true);
  FRetorno->Leitor.Arquivo = texto;
  FRetorno->LerXml();
  const auto& r = *FRetorno;
  const auto& prot = r.protMDFe;
  versao = r.versao;
  TpAmb = r.tpAmb;
  verAplic = r.verAplic;
  cUF = r.cUF;
  dhRecbto = prot.dhRecbto;
  cStat = prot.cStat > 0 ? prot.cStat : r.cStat;
  xMotivo = !prot.xMotivo.empty() ? prot.xMotivo : r.xMotivo;
  FPMsg = xMotivo;

  if (!(r.cStat == 100 && TVAZaMDFe::cStatProcessado(prot.cStat))) return false;

  Protocolo = prot.nProt;
  dhRecbto = prot.dhRecbto;
  const std::string chave = pu::OnlyNumber(prot.chMDFe);
  for (int i = 0; i < FManifestos.Count(); ++i) {
    auto& m = FManifestos.Items(i);
    if (m.NumID() != chave) continue;
    if (ConfiguracoesMDFe().Geral().ValidarDigest && !prot.digVal.empty() &&
        prot.digVal != m.MDFe().signature.DigestValue)
      throw EVAZaMDFeException("DigestValue do documento " + m.NumID() + " não confere.");
    TProcMDFe dados;
    dados.tpAmb = r.tpAmb;
    dados.verAplic = r.verAplic;
    dados.chMDFe = prot.chMDFe;
    dados.dhRecbto = prot.dhRecbto;
    dados.nProt = prot.nProt;
    dados.digVal = prot.digVal;
    dados.cStat = prot.cStat;
    dados.xMotivo = prot.xMotivo;
    AnexarProtocoloEGravar(m, dados, r.XMLprotMDFe, FPVersaoServico);
    break;
  }
  return true;
}

std::string TMDFeRecepcao::GerarMsgLog() {
  const auto& r = *FRetorno;
  return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Status Código: " + std::to_string(r.cStat) + " " +
         kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF + "UF: " + dfe::CUFtoUF(r.cUF) + " " + kCRLF +
         "dhRecbto: " + DataHoraBr(r.protMDFe.dhRecbto) + " " + kCRLF + "chMDFe: " + r.chMDFe + " " + kCRLF;
}

std::string TMDFeRecepcao::GerarPrefixoArquivo() {
  // The receipt comes from the authority: only safe characters reach a file name.
  if (!Recibo().empty()) {
    FPArqResp = "pro-rec";
    return pu::SafeFileName(Recibo());
  }
  FPArqResp = "pro-lot";
  return pu::SafeFileName(Lote());
}

// ---- Events --------------------------------------------------------------------------------------------

namespace {

// The n-th (1-based) element `tag`, tags included; empty when absent.
std::string Grupo(const std::string& texto, const std::string& tag, int n = 1) {
  size_t pos = 0;
  for (int i = 1;; ++i) {
    size_t ini = texto.find("<" + tag + ">", pos);
    const size_t ini2 = texto.find("<" + tag + " ", pos);
    if (ini2 < ini) ini = ini2;
    if (ini == std::string::npos) return {};
    const std::string fecha = "</" + tag + ">";
    const size_t fim = texto.find(fecha, ini);
    if (fim == std::string::npos) return {};
    if (i == n) return texto.substr(ini, fim + fecha.size() - ini);
    pos = fim + fecha.size();
  }
}

const char* GrupoDoDetalhe(dfe::TpcnTpEvento tp) {
  using dfe::TpcnTpEvento;
  switch (tp) {
    case TpcnTpEvento::teCancelamento: return "evCancMDFe";
    case TpcnTpEvento::teEncerramento: return "evEncMDFe";
    case TpcnTpEvento::teInclusaoCondutor: return "evIncCondutorMDFe";
    case TpcnTpEvento::teInclusaoDFe: return "evIncDFeMDFe";
    case TpcnTpEvento::tePagamentoOperacao: return "evPagtoOperMDFe";
    case TpcnTpEvento::teConfirmaServMDFe: return "evConfirmaServMDFe";
    case TpcnTpEvento::teAlteracaoPagtoServMDFe: return "evAlteracaoPagtoServMDFe";
    default: return "";
  }
}

}  // namespace

TMDFeEnvEvento::TMDFeEnvEvento(TVAZaMDFe& AOwner, TEventoMDFe& AEvento) : TMDFeWebService(AOwner), FEvento(AEvento) {}

void TMDFeEnvEvento::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeEvento;
  FPLayout = TLayOutMDFe::LayMDFeEvento;
  FPArqEnv = "ped-eve";
  FPArqResp = "eve";
  cStat = 0;
  xMotivo.clear();
  FCNPJ.clear();
  TpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  FEventoRetorno = std::make_unique<TRetEventoMDFe>();
}

void TMDFeEnvEvento::DefinirURL() {
  double versao = VersaoMDFeToDbl(ConfiguracoesMDFe().Geral().VersaoDF());
  std::string uf;
  if (FEvento.Evento.Count() > 0) {
    const auto& ev = FEvento.Evento.Items(0).InfEvento;
    FCNPJ = ev.CNPJCPF;
    TpAmb = ev.tpAmb;
    uf = dfe::CUFtoUF(dfe::ExtrairUFChaveAcesso(pu::OnlyNumber(ev.chMDFe)));
  }
  FPLayout = TLayOutMDFe::LayMDFeEvento;
  FPURL.clear();
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(Componente().GetNomeModeloDFe(), uf, TpAmb,
                                                 LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TMDFeEnvEvento::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeRecepcaoEvento";
  FPSoapAction = FPServico + "/mdfeRecepcaoEvento";
}

void TMDFeEnvEvento::DefinirDadosMsg() {
  using dfe::TpcnTpEvento;
  TEventoMDFe trabalho;
  trabalho.idLote = idLote;
  TSchemaMDFe schema = TSchemaMDFe::schErro;
  TpcnTpEvento tipo = TpcnTpEvento::teNaoMapeado;
  for (const auto& item : FEvento.Evento) {
    const TInfEvento& o = item.InfEvento;
    TInfEvento& d = trabalho.Evento.New().InfEvento;
    d.tpAmb = TpAmb;
    d.CNPJCPF = o.CNPJCPF;
    d.chMDFe = o.chMDFe;
    d.dhEvento = o.dhEvento;
    d.tpEvento = o.tpEvento;
    d.nSeqEvento = o.nSeqEvento;
    d.versaoEvento = o.versaoEvento;
    const auto& od = o.detEvento;
    auto& dd = d.detEvento;
    switch (o.tpEvento) {
      case TpcnTpEvento::teCancelamento:
        dd.nProt = od.nProt;
        dd.xJust = od.xJust;
        break;
      case TpcnTpEvento::teEncerramento:
        dd.nProt = od.nProt;
        dd.dtEnc = od.dtEnc;
        dd.cUF = od.cUF;
        dd.cMun = od.cMun;
        dd.indEncPorTerceiro = od.indEncPorTerceiro;
        break;
      case TpcnTpEvento::teInclusaoCondutor:
        dd.xNome = od.xNome;
        dd.CPF = od.CPF;
        break;
      case TpcnTpEvento::teInclusaoDFe:
        dd.nProt = od.nProt;
        dd.cMunCarrega = od.cMunCarrega;
        dd.xMunCarrega = od.xMunCarrega;
        for (const auto& doc : od.infDoc) dd.infDoc.New(doc);
        break;
      case TpcnTpEvento::tePagamentoOperacao:
      case TpcnTpEvento::teAlteracaoPagtoServMDFe: {
        // Every part of the payments goes along; the change of payment takes the first only.
        TInfEventoCollectionItem copia;
        CopiarEvento(item, copia);
        auto& pags = copia.InfEvento.detEvento.infPag;
        if (o.tpEvento == TpcnTpEvento::teAlteracaoPagtoServMDFe)
          while (pags.Count() > 1) pags.Delete(pags.Count() - 1);
        dd.nProt = od.nProt;
        if (o.tpEvento == TpcnTpEvento::tePagamentoOperacao) dd.infViagens = od.infViagens;
        dd.infPag = std::move(pags);
        break;
      }
      case TpcnTpEvento::teConfirmaServMDFe:
        dd.nProt = od.nProt;
        break;
      default:
        break;
    }
    schema = SchemaDoEventoMDFe(o.tpEvento);
    tipo = o.tpEvento;
  }
  trabalho.Versao = FPVersaoServico;
  AjustarOpcoes(trabalho.Gerador.Opcoes);
  trabalho.GerarXML();

  std::string texto = trabalho.Gerador.ArquivoFormatoXML;
  const std::string fecha = "</eventoMDFe>";
  const auto fim = texto.find(fecha);
  if (fim != std::string::npos) texto = texto.substr(0, fim + fecha.size());
  AssinarXML(texto, "eventoMDFe", "infEvento", "Falha ao assinar o Envio de Evento ");

  auto& ssl = Componente().SSL();
  std::string msg;
  const std::string arqEvento = Componente().GerarNomeArqSchema(FPLayout, pu::StringToFloatDef(FPVersaoServico, 0));
  bool ok = ssl.Validar(FPDadosMsg, arqEvento, msg);
  const std::string grupo = GrupoDoDetalhe(tipo);
  if (ok && schema != TSchemaMDFe::schErro && !grupo.empty()) {
    const std::string det = Grupo(FPDadosMsg, "detEvento");
    const std::string abre = "<" + grupo + ">", fechaG = "</" + grupo + ">";
    const auto i = det.find(abre), f = det.find(fechaG);
    const std::string interno = i != std::string::npos && f != std::string::npos
                                    ? pu::Trim(det.substr(i + abre.size(), f - i - abre.size()))
                                    : std::string();
    const std::string detalhe = std::string(pu::kDeclaracaoUTF8) + "<" + grupo + " xmlns=\"" + kNameSpaceMDFe +
                                "\">" + interno + fechaG;
    ok = ssl.Validar(detalhe, Componente().GerarNomeArqSchemaEvento(schema, pu::StringToFloatDef(FPVersaoServico, 0)),
                     msg);
  }
  if (!ok) throw EVAZaMDFeException("Falha na validação dos dados do Evento: " + msg);

  for (int i = 0; i < FEvento.Evento.Count() && i < trabalho.Evento.Count(); ++i)
    FEvento.Evento.Items(i).InfEvento.Id = trabalho.Evento.Items(i).InfEvento.Id;
}

bool TMDFeEnvEvento::TratarResposta() {
  FEvento.idLote = idLote;
  FPRetWS = ConteudoResposta("mdfeRecepcaoEventoResult");
  auto& ret = *FEventoRetorno;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();
  cStat = ret.cStat;
  xMotivo = ret.xMotivo;
  TpAmb = ret.tpAmb;
  FPMsg = xMotivo;
  if (cStat != 135 && cStat != 136) return false;

  const std::string V = Componente().LerVersaoDeParams(TLayOutMDFe::LayMDFeEvento);
  for (int p = 0; p < FEvento.Evento.Count(); ++p) {
    auto& ev = FEvento.Evento.Items(p);
    for (int j = 0; j < ret.retEvento.Count(); ++j) {
      auto& item = ret.retEvento.Items(j).RetInfEvento;
      if (item.chMDFe != ev.InfEvento.chMDFe) continue;
      auto& r = ev.RetInfEvento;
      r.tpAmb = item.tpAmb;
      r.nProt = item.nProt;
      r.dhRegEvento = item.dhRegEvento;
      r.cStat = item.cStat;
      r.xMotivo = item.xMotivo;

      const std::string proc =
          "<procEventoMDFe versao=\"" + V + "\" xmlns=\"" + kNameSpaceMDFe + "\"><eventoMDFe versao=\"" + V +
          "\">" + Grupo(FPDadosMsg, "infEvento", p + 1) +
          "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">" + Grupo(FPDadosMsg, "SignedInfo", p + 1) +
          Grupo(FPDadosMsg, "SignatureValue", p + 1) + Grupo(FPDadosMsg, "KeyInfo", p + 1) +
          "</Signature></eventoMDFe><retEventoMDFe versao=\"" + V + "\">" + Grupo(FPRetWS, "infEvento", j + 1) +
          "</retEventoMDFe></procEventoMDFe>";

      if (ConfiguracoesMDFe().Arquivos().Salvar) {
        // The identifier is ours, but its digits alone make the name either way.
        const std::string nome = pu::SafeFileName(pu::OnlyNumber(ev.InfEvento.Id) + "-procEventoMDFe.xml");
        const std::string pasta = pu::PathWithDelim(
            ConfiguracoesMDFe().Arquivos().GetPathEvento(ev.InfEvento.tpEvento, pu::OnlyNumber(FCNPJ)));
        Componente().Gravar(nome, proc, pasta, true);
        item.NomeArquivo = pasta + nome;
        r.NomeArquivo = item.NomeArquivo;
      }
      item.XML = dfe::ResolverReferencias(proc);
      r.XML = item.XML;
      break;
    }
  }
  return true;
}

std::string TMDFeEnvEvento::GerarMsgLog() {
  const auto& r = *FEventoRetorno;
  std::string s = "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
                  "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Status Código: " + std::to_string(r.cStat) +
                  " " + kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF;
  if (r.retEvento.Count() > 0)
    s += "Recebimento: " + DataHoraBr(r.retEvento.Items(0).RetInfEvento.dhRegEvento) + " " + kCRLF;
  return s;
}

std::string TMDFeEnvEvento::GerarPrefixoArquivo() { return std::to_string(idLote); }

// ---- Situation query -----------------------------------------------------------------------------------

TMDFeConsulta::TMDFeConsulta(TVAZaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner), FManifestos(AManifestos) {}

void TMDFeConsulta::SetMDFeChave(const std::string& AValue) {
  if (AValue == FMDFeChave) return;
  const std::string digitos = pu::OnlyNumber(AValue);
  if (!dfe::ValidarChave(digitos)) throw EVAZaMDFeException("Chave \"" + AValue + "\" inválida.");
  FMDFeChave = digitos;
}

void TMDFeConsulta::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeConsulta;
  FPLayout = TLayOutMDFe::LayMDFeConsulta;
  FPArqEnv = "ped-sit";
  FPArqResp = "sit";
  verAplic.clear();
  cStat = 0;
  XMotivo.clear();
  Protocolo.clear();
  DhRecbto = {};
  versao.clear();
  RetMDFeDFe.clear();
  TpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
  FprotMDFe = std::make_unique<TProcMDFe>();
  FprocEventoMDFe = std::make_unique<TRetEventoMDFeCollection>();
  FprocInfraSA = std::make_unique<TProcInfraSA>();
}

void TMDFeConsulta::DefinirURL() {
  cUF = dfe::ExtrairUFChaveAcesso(FMDFeChave);
  double versao = VersaoMDFeToDbl(ConfiguracoesMDFe().Geral().VersaoDF());
  TpAmb = FManifestos.Count() > 0 ? FManifestos.Items(0).MDFe().Ide.tpAmb : ConfiguracoesMDFe().WebServices().Ambiente();
  FPURL.clear();
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(Componente().GetNomeModeloDFe(), dfe::CUFtoUF(cUF), TpAmb,
                                                 LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

std::string TMDFeConsulta::GerarUFSoap() { return "<cUF>" + std::to_string(cUF) + "</cUF>"; }

void TMDFeConsulta::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeConsulta";
  FPSoapAction = FPServico + "/mdfeConsultaMDF";
}

void TMDFeConsulta::DefinirDadosMsg() {
  TConsSitMDFe cons;
  cons.tpAmb = TpAmb;
  cons.chMDFe = FMDFeChave;
  cons.Versao = FPVersaoServico;
  AjustarOpcoes(cons.Gerador.Opcoes);
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

bool TMDFeConsulta::TratarResposta() {
  using dfe::TpcnTpEvento;
  FPRetWS = ConteudoResposta("mdfeConsultaMDFResult");
  TRetConsSitMDFe ret;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();
  versao = ret.versao;
  TpAmb = ret.tpAmb;
  verAplic = ret.verAplic;
  cStat = ret.cStat;
  XMotivo = ret.xMotivo;
  cUF = ret.cUF;
  FPMsg = XMotivo;
  *FprocInfraSA = ret.procInfraSA;
  auto& p = *FprotMDFe;
  const auto& rp = ret.protMDFe;
  p.PathMDFe = rp.PathMDFe;
  p.PathRetConsReciMDFe = rp.PathRetConsReciMDFe;
  p.PathRetConsSitMDFe = rp.PathRetConsSitMDFe;
  p.tpAmb = rp.tpAmb;
  p.verAplic = rp.verAplic;
  p.chMDFe = rp.chMDFe;
  p.dhRecbto = rp.dhRecbto;
  p.nProt = rp.nProt;
  p.digVal = rp.digVal;
  p.cStat = rp.cStat;
  p.xMotivo = rp.xMotivo;

  bool achou = false;
  FprocEventoMDFe->Clear();
  for (auto& origem : ret.procEventoMDFe) {
    auto& destino = FprocEventoMDFe->New().RetEventoMDFe;
    const auto& o = origem.RetEventoMDFe;
    destino.idLote = o.idLote;
    destino.tpAmb = o.tpAmb;
    destino.verAplic = o.verAplic;
    destino.cOrgao = o.cOrgao;
    destino.cStat = o.cStat;
    destino.xMotivo = o.xMotivo;
    destino.XML = o.XML;
    auto& di = destino.InfEvento;
    const auto& oi = o.InfEvento;
    di.Id = oi.Id;
    di.tpAmb = oi.tpAmb;
    di.CNPJCPF = oi.CNPJCPF;
    di.chMDFe = oi.chMDFe;
    di.dhEvento = oi.dhEvento;
    di.tpEvento = oi.tpEvento;
    di.nSeqEvento = oi.nSeqEvento;
    di.versaoEvento = oi.versaoEvento;
    di.detEvento.nProt = oi.detEvento.nProt;
    di.detEvento.xJust = oi.detEvento.xJust;
    di.detEvento.xNome = oi.detEvento.xNome;
    di.detEvento.CPF = oi.detEvento.CPF;
    di.detEvento.cUF = oi.detEvento.cUF;
    di.detEvento.cMun = oi.detEvento.cMun;
    di.detEvento.dtEnc = oi.detEvento.dtEnc;
    for (const auto& it : o.retEvento) {
      destino.retEvento.New().RetInfEvento = it.RetInfEvento;
      const auto& r = it.RetInfEvento;
      if (r.tpEvento == TpcnTpEvento::teCancelamento || r.tpEvento == TpcnTpEvento::teEncerramento) {
        achou = true;
        Protocolo = r.nProt;
        DhRecbto = r.dhRegEvento;
        FPMsg = r.xMotivo;
      }
    }
  }
  if (!achou && !p.nProt.empty()) {
    Protocolo = p.nProt;
    DhRecbto = p.dhRecbto;
    FPMsg = p.xMotivo;
  }

  const bool ok = TVAZaMDFe::cStatProcessado(cStat) || TVAZaMDFe::cStatCancelado(cStat) || cStat == 132;
  if (!ok) return false;

  std::string eventos;
  {
    const auto ini = FPRetWS.find("<procEventoMDFe");
    if (ini != std::string::npos) {
      const auto fim = FPRetWS.find("</retConsSitMDFe", ini);
      eventos = FPRetWS.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
    }
  }

  if (FManifestos.Count() == 0) {
    if (ExtrairEventos && ConfiguracoesMDFe().Arquivos().Salvar && !eventos.empty()) SalvarEventos(eventos);
    return true;
  }
  for (int i = 0; i < FManifestos.Count(); ++i) {
    auto& m = FManifestos.Items(i);
    if (m.NumID() != FMDFeChave) continue;
    const bool atualizar = !ret.XMLprotMDFe.empty() && !TVAZaMDFe::cStatCancelado(cStat);
    const std::string& dig = m.MDFe().signature.DigestValue;
    if (ConfiguracoesMDFe().Geral().ValidarDigest && !p.digVal.empty() && !dig.empty() &&
        pu::UpperCase(p.digVal) != pu::UpperCase(dig))
      throw EVAZaMDFeException("DigestValue do documento " + m.NumID() + " não confere.");
    m.MDFe().procMDFe.cStat = cStat;
    if (atualizar) {
      auto& mp = m.MDFe().procMDFe;
      mp.tpAmb = TpAmb;
      mp.verAplic = verAplic;
      mp.chMDFe = p.chMDFe;
      mp.dhRecbto = DhRecbto;
      mp.nProt = Protocolo;
      mp.digVal = p.digVal;
      mp.cStat = cStat;
      mp.xMotivo = XMotivo;
      TProcMDFe proc;
      proc.XML_MDFe = pu::RemoverDeclaracaoXML(m.XMLOriginal());
      proc.XML_Prot = ret.XMLprotMDFe;
      proc.Versao = FPVersaoServico;
      proc.GerarXML();
      m.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);
      RetMDFeDFe.clear();
      if (!eventos.empty()) {
        const std::string& x = m.XMLOriginal();
        auto a = x.find("<mdfeProc");
        a = a == std::string::npos ? a : x.find('>', a);
        const auto b = x.rfind("</mdfeProc>");
        const std::string conteudo = a != std::string::npos && b != std::string::npos ? x.substr(a + 1, b - a - 1) : "";
        RetMDFeDFe = "<MDFeDFe><procMDFe versao=\"" + versao + "\">" + conteudo +
                     "</procMDFe><procEventoMDFe versao=\"" + versao + "\">" + eventos + "</procEventoMDFe></MDFeDFe>";
      }
      auto& arq = ConfiguracoesMDFe().Arquivos();
      if (arq.Salvar && (!arq.SalvarApenasMDFeProcessados || m.Processado())) {
        const auto data = arq.EmissaoPathMDFe ? m.MDFe().Ide.dhEmi : pu::Now();
        const std::string pasta = pu::PathWithDelim(arq.GetPathMDFe(data, m.MDFe().emit.CNPJCPF, m.MDFe().emit.IE));
        if (!RetMDFeDFe.empty()) Componente().Gravar(FMDFeChave + "-MDFeDFe.xml", RetMDFeDFe, pasta, true);
        if (!m.NomeArq().empty() && pu::FileExists(m.NomeArq()))
          Componente().Gravar(m.NomeArq(), m.XMLOriginal(), "", true);
        if (m.NomeArq() != m.CalcularNomeArquivoCompleto()) m.GravarXML();
        if (ExtrairEventos && !eventos.empty()) SalvarEventos(eventos);
      }
    }
    break;
  }
  return true;
}

void TMDFeConsulta::SalvarEventos(const std::string& eventos) {
  const std::string abre = "<procEventoMDFe", fecha = "</procEventoMDFe>";
  size_t pos = 0;
  while (true) {
    const auto ini = eventos.find(abre, pos);
    if (ini == std::string::npos) break;
    const auto fim = eventos.find(fecha, ini);
    if (fim == std::string::npos) break;
    const std::string elemento = eventos.substr(ini, fim + fecha.size() - ini);
    pos = fim + fecha.size();
    const auto gt = elemento.find('>');
    const std::string conteudo = elemento.substr(gt + 1, elemento.size() - fecha.size() - gt - 1);
    const std::string texto = "<procEventoMDFe versao=\"" + versao + "\" xmlns=\"" + kNameSpaceMDFe + "\">" +
                              conteudo + fecha;
    // The identifier comes from the answer: its digits, whatever the
    // sequence's width, and only safe characters make the name.
    std::string nome;
    const auto id = elemento.find("Id=");
    if (id != std::string::npos && id + 4 < elemento.size()) {
      const char aspas = elemento[id + 3];
      const auto fimId = elemento.find(aspas, id + 4);
      if (fimId != std::string::npos) nome = pu::OnlyNumber(elemento.substr(id + 4, fimId - id - 4));
    }
    if (nome.empty()) nome = pu::FormatDateTime("yyyymmddhhnnss", pu::Now());
    bool ok = false;
    const auto tp = StrToTpEventoMDFe(ok, pu::Trim(pu::RetornarConteudoEntre(elemento, "<tpEvento>", "</tpEvento>")));
    const std::string cnpj = pu::OnlyNumber(pu::RetornarConteudoEntre(elemento, "<CNPJ>", "</CNPJ>"));
    const std::string pasta = pu::PathWithDelim(ConfiguracoesMDFe().Arquivos().GetPathEvento(tp, cnpj));
    Componente().Gravar(pu::SafeFileName(nome + "-procEventoMDFe.xml"), texto, pasta, true);
  }
}

std::string TMDFeConsulta::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Identificador: " + FMDFeChave + " " + kCRLF + "Ambiente: " +
         dfe::TpAmbToStr(TpAmb) + " " + kCRLF + "Versão Aplicativo: " + verAplic + " " + kCRLF +
         "Status Código: " + std::to_string(cStat) + " " + kCRLF + "Status Descrição: " + XMotivo + " " + kCRLF +
         "UF: " + dfe::CUFtoUF(cUF) + " " + kCRLF + "Chave Acesso: " + FMDFeChave + " " + kCRLF +
         "Recebimento: " + DataHoraBr(DhRecbto) + " " + kCRLF + "Protocolo: " + Protocolo + " " + kCRLF +
         "Digest Value: " + (FprotMDFe ? FprotMDFe->digVal : std::string()) + " " + kCRLF;
}

std::string TMDFeConsulta::GerarPrefixoArquivo() { return pu::Trim(FMDFeChave); }

// ---- Not-closed query ------------------------------------------------------------------------------------

void TMDFeConsultaMDFeNaoEnc::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeConsulta;
  FPLayout = TLayOutMDFe::LayMDFeConsNaoEnc;
  FPArqEnv = "ped-cons";
  FPArqResp = "cons";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
  FInfMDFe = std::make_unique<TRetInfMDFeCollection>();
  FRetorno = std::make_unique<TRetConsMDFeNaoEnc>();
}

void TMDFeConsultaMDFeNaoEnc::DefinirURL() {
  FPLayout = TLayOutMDFe::LayMDFeConsNaoEnc;
  TMDFeWebService::DefinirURL();
}

void TMDFeConsultaMDFeNaoEnc::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeConsNaoEnc";
  FPSoapAction = FPServico + "/mdfeConsNaoEnc";
}

void TMDFeConsultaMDFeNaoEnc::DefinirDadosMsg() {
  TConsMDFeNaoEnc cons;
  cons.tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cons.CNPJCPF = pu::OnlyNumber(CNPJCPF);
  cons.Versao = FPVersaoServico;
  AjustarOpcoes(cons.Gerador.Opcoes);
  // The service text carries its accented letter.
  cons.Gerador.Opcoes.RetirarAcentos = false;
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

bool TMDFeConsultaMDFeNaoEnc::TratarResposta() {
  FPRetWS = ConteudoResposta("mdfeConsNaoEncResult");
  FRetorno = std::make_unique<TRetConsMDFeNaoEnc>();
  FRetorno->Leitor.Arquivo = FPRetWS;
  FRetorno->LerXml();
  const auto& r = *FRetorno;
  versao = r.versao;
  tpAmb = r.tpAmb;
  verAplic = r.verAplic;
  cStat = r.cStat;
  xMotivo = r.xMotivo;
  cUF = r.cUF;
  FPMsg = xMotivo;
  for (const auto& item : r.InfMDFe) FInfMDFe->New(item);
  return cStat == 111 || cStat == 112;
}

std::string TMDFeConsultaMDFeNaoEnc::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + verAplic + " " + kCRLF + "Status Código: " + std::to_string(cStat) + " " + kCRLF +
         "Status Descrição: " + xMotivo + " " + kCRLF + "UF: " + dfe::CUFtoUF(cUF) + " " + kCRLF;
}

std::string TMDFeConsultaMDFeNaoEnc::GerarMsgErro(const std::exception& /*E*/) {
  return std::string("WebService Consulta MDF-e nao Encerradas:") + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

}  // namespace mdfe
