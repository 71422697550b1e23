/*
 * Coordinates the work on an MDF-e by passing it to three owned parts: the manifest list, the
 * current event and the web services. Enviar clears old replies, signs, validates, transmits and
 * then prints what was confirmed; Cancelamento queries the protocol, fills one event and hands it
 * to EnviarEvento. The printer is linked, not owned, and the link is held on both sides, so both
 * have to be undone together. The remaining functions turn service names, event types and XML text
 * into schemas, versions and addresses.
 */
#include "mdfe/component.h"

#include "dfe/ssl/facade.h"
#include "mdfe/manifestos.h"
#include "mdfe/ws/servicos.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTpEvento;

// The manifest list and the web services receive a reference to this object while it is still
// being built; when the list is created, neither the event nor the web services exist yet.
TVAZaMDFe::TVAZaMDFe() {
  Inicializar();
  FManifestos = std::make_unique<TManifestos>(*this);
  FEventoMDFe = std::make_unique<TEventoMDFe>();
  FWebServices = std::make_unique<TWebServices>(*this);
}

TVAZaMDFe::~TVAZaMDFe() {
  // The printer is detached first, while this object is still whole, so that it drops its pointer
  // back to this component before the parts are destroyed.
  SetDAMDFE(nullptr);
  FManifestos.reset();
  FEventoMDFe.reset();
  FWebServices.reset();
}

// ---- Printer link ---------------------------------------------------------------------------------

void TVAZaMDFe::SetDAMDFE(TVAZaMDFeDAMDFeClass* Value) {
  // Also ends the mutual calls: FDAMDFE is set before Value->SetVAZaMDFe(this), so if the printer
  // calls back here with itself, nothing more happens.
  if (Value == FDAMDFE) return;
  TVAZaMDFeDAMDFeClass* antigo = FDAMDFE;
  if (FDAMDFEComponente) RemoveFreeNotification(FDAMDFEComponente);
  // The old printer is told while this component holds no printer: when it
  // lets go and clears our side in turn, the new printer is not lost.
  FDAMDFE = nullptr;
  FDAMDFEComponente = nullptr;
  // The test leaves alone a printer that has meanwhile been linked to another component.
  if (antigo && antigo->VAZaMDFe() == this) antigo->SetVAZaMDFe(nullptr);
  FDAMDFE = Value;
  // A printer that is not a TComponent gives null here and no free notification is requested, so
  // whoever owns such a printer has to unlink it before destroying it.
  FDAMDFEComponente = dynamic_cast<pu::TComponent*>(Value);
  if (Value) {
    if (FDAMDFEComponente) FreeNotification(FDAMDFEComponente);
    Value->SetVAZaMDFe(this);
  }
}

// Throws when no printer is linked, so callers can use the reference without a test.
TVAZaMDFeDAMDFeClass& TVAZaMDFe::DAMDFEObrigatorio() const {
  if (!FDAMDFE) throw EVAZaMDFeException("Componente DAMDFE não associado.");
  return *FDAMDFE;
}

pu::TComponent* TVAZaMDFe::GetImpressora() const { return FDAMDFEComponente; }

void TVAZaMDFe::SetImpressora(pu::TComponent* printer) {
  // A component that is not an MDF-e printer casts to null, which unlinks the current printer just
  // as passing null does.
  SetDAMDFE(dynamic_cast<TVAZaMDFeDAMDFeClass*>(printer));
}

void TVAZaMDFe::Notification(pu::TComponent* AComponent, pu::TOperation Operation) {
  dfe::ZEVIrAZa::Notification(AComponent, Operation);
  // The printer is going away: compare addresses only, call nothing on it.
  if (Operation == pu::TOperation::opRemove && FDAMDFEComponente && AComponent == FDAMDFEComponente) {
    // FDAMDFEComponente is kept beside FDAMDFE for this comparison: it spares a cast on an object
    // whose derived part may already be destroyed.
    FDAMDFE = nullptr;
    FDAMDFEComponente = nullptr;
  }
}

// The first manifest alone supplies the date, tax number and registration for the path; with an
// empty list there is nothing to derive it from, and the result is empty. 58 is the fiscal model
// of the MDF-e.
std::optional<dfe::TDadosPathPDF> TVAZaMDFe::DadosPathPDF() const {
  if (FManifestos->Count() == 0) return std::nullopt;
  TMDFe& m = FManifestos->Items(0).MDFe();
  dfe::TDadosPathPDF d;
  d.EmissaoPath = Configuracoes().Arquivos().EmissaoPathMDFe;
  d.AdicionarLiteral = Configuracoes().Arquivos().AdicionarLiteral;
  d.Modelo = 58;
  d.NomeModeloDFe = "MDFe";
  d.dhEmi = m.Ide.dhEmi;
  d.CNPJ = m.emit.CNPJCPF;
  d.IE = m.emit.IE;
  return d;
}

std::string TVAZaMDFe::GetPath(const std::string& path, const std::string& literal, const std::string& cnpj,
                               const std::string& ie, pu::TDateTime data, const std::string& modeloDescr) {
  return Configuracoes().Arquivos().GetPath(path, literal, cnpj, ie, data, modeloDescr);
}

void TVAZaMDFe::ImprimirEvento() { DAMDFEObrigatorio().ImprimirEVENTO(nullptr); }
void TVAZaMDFe::ImprimirEventoPDF() { DAMDFEObrigatorio().ImprimirEVENTOPDF(nullptr); }

void TVAZaMDFe::EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                                  const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                                  const std::vector<std::string>* Anexos, const std::vector<std::string>* sReplyTo) {
  // The caller's attachments are copied because the PDF is appended, and the caller's own list
  // must stay as it was. The PDF is produced before GetArquivoPDF is asked for its path, so that
  // the path belongs to this event.
  std::vector<std::string> anexos;
  if (Anexos) anexos = *Anexos;
  std::string stream;
  GravarStream(stream);
  ImprimirEventoPDF();
  anexos.push_back(DAMDFEObrigatorio().GetArquivoPDF());
  // Only the digits of the Id go into the attachment's name: "ID110111" would give
  // "110111-procEventoMDFe.xml".
  const std::string id = EventoMDFe().Evento.Count() > 0 ? EventoMDFe().Evento.Items(0).InfEvento.Id : "";
  EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &stream, pu::OnlyNumber(id) + "-procEventoMDFe.xml",
              sReplyTo, nullptr);
}

// ---- Document operations ------------------------------------------------------------------------

bool TVAZaMDFe::Enviar(int64_t ALote, bool Imprimir, bool ASincrono) {
  return Enviar(std::to_string(ALote), Imprimir, ASincrono);
}

bool TVAZaMDFe::Enviar(const std::string& ALote, bool Imprimir, bool ASincrono) {
  // Earlier replies are cleared before the checks, so a call that stops at one of them doesn't
  // leave the previous send's answer to be taken for its own.
  WebServices().Enviar().Clear();
  WebServices().Retorno().Clear();
  const int n = Manifestos().Count();
  // A lot holds exactly one manifest; both 0 and 2 end in GerarException.
  if (n <= 0) GerarException("ERRO: Nenhum MDF-e adicionado ao Lote");
  if (n > 1)
    GerarException("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: " +
                   std::to_string(n));
  // Signing comes first so that validation sees the document as it will be transmitted.
  Manifestos().Assinar();
  Manifestos().Validar();
  const bool ok = WebServices().Envia(ALote, ASincrono);
  if (FDAMDFE) {
    for (int i = 0; i < Manifestos().Count(); ++i) {
      auto& m = Manifestos().Items(i);
      // Printing takes a linked printer, the caller's wish and a confirmed manifest; it looks at
      // each manifest's own state, not at ok.
      if (Imprimir && m.Confirmado()) m.Imprimir();
    }
  }
  return ok;
}

bool TVAZaMDFe::Consultar(const std::string& AChave, bool AExtrairEventos) {
  auto& consulta = WebServices().Consulta();
  if (Manifestos().Count() == 0 && AChave.empty()) {
    GerarException("ERRO: Nenhum MDF-e ou Chave Informada!");
    return true;
  }
  if (!AChave.empty()) {
    // A given key takes precedence over the loaded manifests and empties the list, so the caller
    // must be done with them. Without a key the list is kept, and each manifest is queried by its
    // own number.
    Manifestos().Clear();
    consulta.SetMDFeChave(AChave);
    consulta.ExtrairEventos = AExtrairEventos;
    consulta.Executar();
  } else {
    for (int i = 0; i < Manifestos().Count(); ++i) {
      consulta.SetMDFeChave(Manifestos().Items(i).NumID());
      consulta.Executar();
    }
  }
  return true;
}

bool TVAZaMDFe::ConsultarMDFeNaoEnc(const std::string& ACNPJCPF) { return WebServices().ConsultaMDFeNaoEnc(ACNPJCPF); }

// Cancels the loaded manifests one by one, each with a query followed by an event. If the second
// fails, the first has already been sent and stays so, because nothing is rolled back.
bool TVAZaMDFe::Cancelamento(const std::string& AJustificativa, int64_t ALote) {
  if (Manifestos().Count() == 0) {
    GerarException("ERRO: Nenhum MDF-e Informado!");
    return true;
  }
  auto& consulta = WebServices().Consulta();
  for (int i = 0; i < Manifestos().Count(); ++i) {
    auto& m = Manifestos().Items(i);
    const std::string chave = m.NumID();
    consulta.SetMDFeChave(chave);
    // The query supplies the protocol number that the cancellation event carries, so a failed one
    // stops the work before an event is built.
    if (!consulta.Executar()) throw EVAZaMDFeException(consulta.Msg());

    // EnviarEvento accepts a single event, so the one from the previous round has to go first.
    EventoMDFe().Evento.Clear();
    auto& ev = EventoMDFe().Evento.New().InfEvento;
    ev.CNPJCPF = m.MDFe().emit.CNPJCPF;
    // The access key begins with the two-digit state code: a key starting with "35" gives 35, and
    // text that is not a number gives 0.
    ev.SetcOrgao(pu::StrToIntDef(chave.substr(0, 2), 0));
    ev.dhEvento = DataHoraEmitente();
    ev.tpEvento = TpcnTpEvento::teCancelamento;
    ev.chMDFe = chave;
    ev.detEvento.nProt = consulta.Protocolo;
    ev.detEvento.xJust = AJustificativa;
    try {
      EnviarEvento(ALote);
    } catch (const std::exception& e) {
      // The authority's reason tells the user why; a failure before any
      // answer (schema, signature, transport) keeps its own message.
      const std::string motivo = WebServices().EnvEvento().xMotivo;
      throw EVAZaMDFeException(motivo.empty() ? std::string(e.what()) : motivo);
    }
  }
  return true;
}

bool TVAZaMDFe::EnviarEvento(int64_t idLote) {
  auto& eventos = EventoMDFe().Evento;
  if (eventos.Count() <= 0) {
    GerarException("ERRO: Nenhum Evento adicionado ao Lote");
    return false;
  }
  if (eventos.Count() > 1)
    GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 1) excedido. Quantidade atual: " +
                   std::to_string(eventos.Count()));

  auto& envio = WebServices().EnvEvento();
  envio.idLote = idLote;

  auto& ev = eventos.Items(0).InfEvento;
  // 0 stands for a number not given and becomes 1; a caller that needs a later sequence number has
  // to set it.
  if (ev.nSeqEvento == 0) ev.nSeqEvento = 1;
  ev.tpAmb = Configuracoes().WebServices().Ambiente();
  // The loaded manifests serve only to fill gaps in the event. With an empty list the event is
  // sent with what the caller put in, apart from the sequence number and the environment.
  if (Manifestos().Count() > 0) {
    const std::string chave = pu::OnlyNumber(ev.chMDFe);
    TManifesto* m = nullptr;
    // An event without a key is taken to belong to the first manifest. One with a key must match a
    // loaded manifest, and the !m in the loop condition stops the search at the first match.
    if (chave.empty()) {
      m = &Manifestos().Items(0);
    } else {
      for (int i = 0; i < Manifestos().Count() && !m; ++i)
        if (Manifestos().Items(i).NumID() == chave) m = &Manifestos().Items(i);
      if (!m) GerarException("Não existe MDFe com a chave [" + ev.chMDFe + "] carregado");
    }
    if (m) {
      if (pu::Trim(ev.CNPJCPF).empty()) ev.CNPJCPF = m->MDFe().emit.CNPJCPF;
      // The key has to be in place before the protocol search below, which may query by it.
      if (chave.empty()) ev.chMDFe = m->NumID();
      // A cancellation's protocol is looked for in three places, cheapest first: the event itself,
      // the authorization stored with the manifest, and then a query to the authority. The query
      // is made only when the first two are blank.
      if (ev.tpEvento == TpcnTpEvento::teCancelamento && pu::Trim(ev.detEvento.nProt).empty()) {
        ev.detEvento.nProt = m->MDFe().procMDFe.nProt;
        if (pu::Trim(ev.detEvento.nProt).empty()) {
          auto& consulta = WebServices().Consulta();
          consulta.SetMDFeChave(ev.chMDFe);
          if (!consulta.Executar()) GerarException(consulta.Msg());
          ev.detEvento.nProt = consulta.Protocolo;
        }
      }
    }
  }

  const bool ok = envio.Executar();
  if (!ok) GerarException(envio.Msg());
  return ok;
}

bool TVAZaMDFe::Distribuicao(const std::string& ACNPJCPF, const std::string& AultNSU, const std::string& ANSU,
                             const std::string& AchMDFe) {
  auto& dist = WebServices().DistribuicaoDFe();
  // All four fields are written on each call, empty ones included, so that a last NSU from an
  // earlier request can't mix with a search by single NSU. The two wrappers below each fill one
  // criterion and leave the others empty.
  dist.CNPJCPF = ACNPJCPF;
  dist.ultNSU = AultNSU;
  dist.NSU = ANSU;
  dist.chMDFe = AchMDFe;
  const bool ok = dist.Executar();
  if (!ok) GerarException(dist.Msg());
  return ok;
}

bool TVAZaMDFe::DistribuicaoDFePorUltNSU(const std::string& ACNPJCPF, const std::string& AultNSU) {
  return Distribuicao(ACNPJCPF, AultNSU, "", "");
}

bool TVAZaMDFe::DistribuicaoDFePorNSU(const std::string& ACNPJCPF, const std::string& ANSU) {
  return Distribuicao(ACNPJCPF, "", ANSU, "");
}

bool TVAZaMDFe::DistribuicaoDFePorChaveMDFe(const std::string& /*ACNPJCPF*/, const std::string& /*AchMDFe*/) {
  // No request is made and both arguments are ignored; the caller just gets the message that the
  // service isn't available.
  GerarException("Aguardando a SEFAZ implementar esse recurso já existente para a NF-e.");
  return false;
}

void TVAZaMDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                            const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                            const std::vector<std::string>* Anexos, const std::string* StreamMDFe,
                            const std::string& NomeArq, const std::vector<std::string>* sReplyTo,
                            const std::vector<std::string>* sBCC) {
  SetStatus(TStatusVAZaMDFe::stMDFeEmail);
  // The destructor puts the status back to idle even when the sending throws; a plain call after
  // it would be skipped. OnStatusChange therefore runs inside a destructor, where an exception
  // that escapes ends the program, so its handler must not throw.
  struct Ocioso {
    TVAZaMDFe& c;
    ~Ocioso() { c.SetStatus(TStatusVAZaMDFe::stMDFeIdle); }
  } ocioso{*this};
  dfe::ZEVIrAZa::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamMDFe, NomeArq, sReplyTo, sBCC);
}

bool TVAZaMDFe::GravarStream(std::string& AStream) {
  // XML that has already been generated is reused as it stands; generation runs only when there is
  // none. The result is converted to Windows-1252, so AStream must not be read as UTF-8.
  if (EventoMDFe().Gerador.ArquivoFormatoXML.empty()) EventoMDFe().GerarXML();
  AStream = pu::Utf8ToWin1252(EventoMDFe().Gerador.ArquivoFormatoXML);
  return true;
}

std::unique_ptr<dfe::TConfiguracoes> TVAZaMDFe::CreateConfiguracoes() {
  return std::make_unique<TConfiguracoesMDFe>(this);
}

void TVAZaMDFe::SetStatus(TStatusVAZaMDFe stNewStatus) {
  // Setting the current status again raises no notification. On a real change FStatus is updated
  // first, so the handler already reads the new value.
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  if (OnStatusChange) OnStatusChange(*this);
}

std::string TVAZaMDFe::NomeServicoToNomeSchema(const std::string& NomeServico) {
  bool ok = false;
  const TLayOutMDFe layout = ServicoToLayOut(ok, NomeServico);
  if (!ok) return {};  // not an MDF-e service: no schema
  return SchemaMDFeToStr(LayOutToSchema(layout));
}

void TVAZaMDFe::LerServicoDeParams(TLayOutMDFe LayOutServico, double& Versao, std::string& URL) {
  // The address depends on state, service and configured document version, while LerVersaoDeParams
  // below needs no state.
  LerServicoDoModelo(Configuracoes().WebServices().UF(), LayOutToServico(LayOutServico),
                     VersaoMDFeToDbl(Configuracoes().Geral().VersaoDF()), Versao, URL);
}

std::string TVAZaMDFe::LerVersaoDeParams(TLayOutMDFe LayOutServico) {
  return LerVersaoDoModelo(LayOutToServico(LayOutServico), VersaoMDFeToDbl(Configuracoes().Geral().VersaoDF()));
}

std::string TVAZaMDFe::GetURLConsulta(int CUF, dfe::TpcnTipoAmbiente TipoAmbiente, double /*Versao*/) {
  return LerURLDeParams(GetNomeModeloDFe(), dfe::CUFtoUF(CUF), TipoAmbiente, "URL-ConsultaMDFe", 0);
}

std::string TVAZaMDFe::GetURLQRCode(int CUF, dfe::TpcnTipoAmbiente TipoAmbiente, dfe::TpcnTipoEmissao TipoEmissao,
                                    const std::string& AChaveMDFe, double /*Versao*/) {
  std::string url = LerURLDeParams(GetNomeModeloDFe(), dfe::CUFtoUF(CUF), TipoAmbiente, "URL-QRCode", 0);
  // The configured address may already contain its question mark; one is added only if none is
  // found.
  if (url.find('?') == std::string::npos) url += "?";
  const std::string chave = pu::OnlyNumber(AChaveMDFe);
  std::string params = "chMDFe=" + chave + "&tpAmb=" + dfe::TpAmbToStr(TipoAmbiente);
  // In contingency the address also carries a signed SHA-1 hash of the key's digits in Base64, so
  // the certificate has to be loaded before CalcHash is called.
  if (TipoEmissao == dfe::TpcnTipoEmissao::teContingencia) {
    SSL().CarregarCertificadoSeNecessario();
    params += "&sign=" + SSL().CalcHash(chave, dfe::TSSLDgst::dgstSHA1, dfe::TSSLHashOutput::outBase64, true);
  }
  return url + params;
}

// An event type without a case here gives schErro, so a new type needs its own line before its XML
// can be matched to a schema.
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
  // The choice is made by text search, without parsing. The manifest tag is tested first and wins
  // over an event tag in the same text, and XML with neither counts as a manifest.
  if (AXML.find("<infMDFe") != std::string::npos) return TSchemaMDFe::schMDFe;
  if (AXML.find("<infEvento") == std::string::npos) return TSchemaMDFe::schMDFe;
  auto ini = AXML.find("<tpEvento>");
  auto fim = AXML.find("</tpEvento>");
  std::string codigo;
  // 10 is the length of "<tpEvento>", so "<tpEvento>110111</tpEvento>" yields "110111". The code
  // stays empty when a tag is missing or the closing one comes first.
  if (ini != std::string::npos && fim != std::string::npos && fim > ini)
    codigo = pu::Trim(AXML.substr(ini + 10, fim - ini - 10));
  bool ok = false;
  // Every event type is checked against its own detail schema.
  return SchemaDoEventoMDFe(StrToTpEventoMDFe(ok, codigo));
}

TSchemaMDFe TVAZaMDFe::IdentificaSchemaModal(const std::string& AXML) {
  // The opening tag is searched for without its closing bracket, because it may carry attributes
  // such as the modal version.
  auto ini = AXML.find("<infModal");
  auto fim = AXML.find("</infModal>");
  if (ini == std::string::npos || fim == std::string::npos || fim < ini) return TSchemaMDFe::schErro;
  // The search is confined to the infModal block, so a like-named tag elsewhere in the manifest
  // can't decide the modal. The modal tags are matched with their closing bracket, that is,
  // without attributes.
  const std::string modal = pu::Trim(AXML.substr(ini, fim - ini));
  if (modal.find("<rodo>") != std::string::npos) return TSchemaMDFe::schmdfeModalRodoviario;
  if (modal.find("<aereo>") != std::string::npos) return TSchemaMDFe::schmdfeModalAereo;
  if (modal.find("<aquav>") != std::string::npos) return TSchemaMDFe::schmdfeModalAquaviario;
  if (modal.find("<ferrov>") != std::string::npos) return TSchemaMDFe::schmdfeModalFerroviario;
  return TSchemaMDFe::schErro;
}

TSchemaMDFe TVAZaMDFe::IdentificaSchemaEvento(const std::string& /*AXML*/) { return TSchemaMDFe::schErro; }

std::string TVAZaMDFe::GerarNomeArqSchema(TLayOutMDFe layOut, double VersaoServico) {
  return ArquivoSchemaDoServico(LayOutToServico(layOut), VersaoServico);
}

std::string TVAZaMDFe::GerarNomeArqSchemaModal(const std::string& AXML, double VersaoServico) {
  // The modal schemas share the file naming of the event schemas. XML without a known modal passes
  // schErro on to that naming and is not stopped here.
  return GerarNomeArqSchemaEvento(IdentificaSchemaModal(AXML), VersaoServico);
}

std::string TVAZaMDFe::GerarNomeArqSchemaEvento(TSchemaMDFe ASchemaEventoMDFe, double VersaoServico) {
  return NomeArqSchemaVersao(SchemaMDFeToStr(ASchemaEventoMDFe), VersaoServico);
}

std::string TVAZaMDFe::GerarChaveContingencia(const TMDFe& /*FMDFe*/) { return {}; }

}  // namespace mdfe
