/*
 * Signs, validates, sends, queries, cancels, e-mails and prints CT-e documents, working from a
 * list of loaded documents and a queue of events. Each operation copies its input into one of the
 * web services, runs it, and reports a refusal through an exception or a false result. Cancelling
 * goes through the event path: Cancelamento queues an event, EnviarEvento completes it with
 * PreencherEvento, and EnviarEventoUnico sends it. The rules section derives table sections,
 * addresses and schema names, mostly from the configured model and emission form. The printer link
 * is held on both sides, so it has to be cut on both.
 */
#include "cte/component.h"

#include "cte/conhecimentos.h"
#include "cte/model/chave_contingencia.h"
#include "cte/model/inut.h"
#include "cte/ws/servicos.h"
#include "dfe/ssl/facade.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using dfe::TpcnTipoAmbiente;
using dfe::TpcnTipoEmissao;
using dfe::TpcnTpEvento;

// Inicializar is called from this body, where virtual calls already reach the overrides of this
// class, CreateConfiguracoes among them. The services come last because they receive the whole
// component and work on the list and the event request.
TVAZaCTe::TVAZaCTe() {
  Inicializar();
  FConhecimentos = std::make_unique<TConhecimentos>(this);
  FEventoCTe = std::make_unique<evento::TEventoCTe>();
  FInutCTe = std::make_unique<TinutCTe>();
  FWebServices = std::make_unique<TWebServices>(*this);
}

TVAZaCTe::~TVAZaCTe() {
  // The printer is released while every member still exists, so it does not keep a pointer to a
  // destroyed component and can still call back during the release.
  SetDACTE(nullptr);
  // The services hold the list and the event request: they go first.
  FWebServices.reset();
  FConhecimentos.reset();
  FEventoCTe.reset();
  FInutCTe.reset();
}

std::unique_ptr<dfe::TConfiguracoes> TVAZaCTe::CreateConfiguracoes() {
  return std::make_unique<TConfiguracoesCTe>(this);
}

// The new stage is stored before the handler runs, so a handler that reads Status sees it, and one
// that sets the same stage again returns at once instead of recursing.
void TVAZaCTe::SetStatus(TStatusVAZaCTe stNewStatus) {
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  if (OnStatusChange) OnStatusChange(*this);
}

// ---- printer link -------------------------------------------------------------

void TVAZaCTe::SetDACTE(TVAZaCTeDACTEClass* Value) {
  // This test also ends the mutual calls: when the new printer answers SetVAZaCTE by setting
  // itself here again, FDACTE already holds it and nothing more happens.
  if (Value == FDACTE) return;
  TVAZaCTeDACTEClass* antigo = FDACTE;
  if (FDACTEComponente) RemoveFreeNotification(FDACTEComponente);
  // The old printer is told while this component holds no printer: when it
  // lets go and clears our side in turn, the new printer is not lost.
  FDACTE = nullptr;
  FDACTEComponente = nullptr;
  // A printer that has meanwhile been linked to another component is left alone; only one that
  // still points here is told to let go.
  if (antigo && antigo->VAZaCTE() == this) antigo->SetVAZaCTE(nullptr);
  FDACTE = Value;
  // The cast gives null for a printer that is not a TComponent. Such a printer still works through
  // FDACTE, but no removal notice is requested for it and GetImpressora returns null.
  FDACTEComponente = dynamic_cast<pu::TComponent*>(Value);
  if (Value) {
    if (FDACTEComponente) FreeNotification(FDACTEComponente);
    Value->SetVAZaCTE(this);
  }
}

pu::TComponent* TVAZaCTe::GetImpressora() const { return FDACTEComponente; }

// Null, or a component that is not a DACTE printer, becomes null in the cast and so unlinks the
// current printer.
void TVAZaCTe::SetImpressora(pu::TComponent* printer) { SetDACTE(dynamic_cast<TVAZaCTeDACTEClass*>(printer)); }

void TVAZaCTe::Notification(pu::TComponent* AComponent, pu::TOperation Operation) {
  dfe::ZEVIrAZa::Notification(AComponent, Operation);
  // The printer is going away: compare addresses only, call nothing on it.
  if (Operation == pu::TOperation::opRemove && FDACTEComponente && AComponent == FDACTEComponente) {
    FDACTE = nullptr;
    FDACTEComponente = nullptr;
  }
}

// The first loaded document decides the date, issuer and model for the whole PDF path, even when
// the list holds several. An empty list gives no data at all, which the caller has to handle.
std::optional<dfe::TDadosPathPDF> TVAZaCTe::DadosPathPDF() const {
  if (FConhecimentos->Count() == 0) return std::nullopt;
  TCTe& c = FConhecimentos->Items(0).CTe();
  dfe::TDadosPathPDF d;
  d.EmissaoPath = Configuracoes().Arquivos().EmissaoPathCTe;
  d.AdicionarLiteral = Configuracoes().Arquivos().AdicionarLiteral;
  d.Modelo = c.ide.modelo;
  // GetNomeModeloDFe is not declared const although it only reads the configuration, hence the
  // cast.
  d.NomeModeloDFe = const_cast<TVAZaCTe*>(this)->GetNomeModeloDFe();
  d.dhEmi = c.ide.dhEmi;
  d.CNPJ = c.emit.CNPJ;
  d.IE = c.emit.IE;
  return d;
}

std::string TVAZaCTe::GetPath(const std::string& path, const std::string& literal, const std::string& cnpj,
                              const std::string& ie, pu::TDateTime data, const std::string& modeloDescr) {
  return Configuracoes().Arquivos().GetPath(path, literal, cnpj, ie, data, modeloDescr);
}

// Gateway for the event and voiding prints: they use the returned reference without a null test.
// Enviar tests FDACTE itself, because sending without a printer is allowed.
TVAZaCTeDACTEClass& TVAZaCTe::DACTEObrigatorio() const {
  if (!FDACTE) throw EVAZaCTeException("Componente DACTE não associado.");
  return *FDACTE;
}

// ---- rules ----------------------------------------------------------------------

std::string TVAZaCTe::GetNomeModeloDFe() { return ModeloCTeToPrefixo(Configuracoes().Geral().ModeloDF()); }

std::string TVAZaCTe::GetNameSpaceURI() { return std::string(kNameSpaceCTe); }

std::string TVAZaCTe::NomeServicoToNomeSchema(const std::string& NomeServico) {
  bool ok = false;
  const TLayOutCTe layout = ServicoToLayOut(ok, NomeServico);
  // An unknown service name yields an empty schema name, not an exception.
  if (!ok) return {};
  return SchemaCTeToStr(LayOutToSchema(layout));
}

// Contingency forms map to a shared authority and other forms use the configured state. The result
// is a section name for the service table, so its spelling has to match the table.
std::string TVAZaCTe::GetUFFormaEmissao() {
  auto& ws = Configuracoes().WebServices();
  switch (Configuracoes().Geral().FormaEmissao()) {
    case TpcnTipoEmissao::teSVCAN: return "SVC-AN";
    case TpcnTipoEmissao::teSVCRS: return "SVC-RS";
    case TpcnTipoEmissao::teSVCSP: return "SVC-SP";
    // Here the issuer's state code chooses the authority: 35 gives "SVC-RS", while 31 falls in the
    // 31 to 33 range and gives "SVC-SP". A code in neither group gives an empty section name.
    case TpcnTipoEmissao::teDPEC: {
      const int c = ws.UFCodigo();
      if (c == 26 || c == 35 || c == 50 || c == 51) return "SVC-RS";
      if ((c >= 11 && c <= 17) || (c >= 21 && c <= 25) || (c >= 27 && c <= 29) || (c >= 31 && c <= 33) ||
          (c >= 41 && c <= 43) || c == 52 || c == 53)
        return "SVC-SP";
      return {};
    }
    default: return ws.UF();
  }
}

// The section follows the emission form, so switching to contingency redirects every service
// looked up here without any change in the callers. Versao and URL are passed by reference and
// carry the answer.
void TVAZaCTe::LerServicoDeParams(TLayOutCTe LayOutServico, double& Versao, std::string& URL) {
  LerServicoDoModelo(GetUFFormaEmissao(), LayOutToServico(LayOutServico), VersaoCTeToDbl(Configuracoes().Geral().VersaoDF()),
                     Versao, URL);
}

std::string TVAZaCTe::LerVersaoDeParams(TLayOutCTe LayOutServico) {
  return LerVersaoDoModelo(LayOutToServico(LayOutServico), VersaoCTeToDbl(Configuracoes().Geral().VersaoDF()));
}

// The section comes from the state code passed in, not from the emission form, so contingency does
// not change this address. Versao is ignored.
std::string TVAZaCTe::GetURLConsulta(int CUF, TpcnTipoAmbiente TipoAmbiente, double /*Versao*/) {
  return LerURLDeParams("CTe", dfe::CUFtoUF(CUF), TipoAmbiente, "URL-ConsultaCTe", 0);
}

std::string TVAZaCTe::GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnTipoEmissao TipoEmissao,
                                   const std::string& AChaveCTe, double /*Versao*/) {
  // The test environment of the SVC-SP states answers in the SVC section.
  const bool svcsp = TipoAmbiente == TpcnTipoAmbiente::taHomologacao && TipoEmissao == TpcnTipoEmissao::teSVCSP &&
                     (CUF == 41 || CUF == 50 || CUF == 51);
  // In the SVC case the section name is read from the configured emission form, not from the
  // TipoEmissao argument, so the two have to agree.
  std::string url = LerURLDeParams("CTe", svcsp ? GetUFFormaEmissao() : dfe::CUFtoUF(CUF), TipoAmbiente,
                                   "URL-QRCode", 0);
  // The parameters are appended directly after the address. One stored without a question mark
  // gets it here, giving "address?chCTe=...&tpAmb=..."; one that already has it does not get a
  // second.
  if (url.find('?') == std::string::npos) url += "?";
  const std::string chave = pu::OnlyNumber(AChaveCTe);
  std::string params = "chCTe=" + chave + "&tpAmb=" + dfe::TpAmbToStr(TipoAmbiente);
  // These two emission forms add a sign parameter, computed over the digits of the key alone. The
  // certificate has to be loaded before CalcHash is called.
  if (TipoEmissao == TpcnTipoEmissao::teDPEC || TipoEmissao == TpcnTipoEmissao::teFSDA) {
    SSL().CarregarCertificadoSeNecessario();
    params += "&sign=" + SSL().CalcHash(chave, dfe::TSSLDgst::dgstSHA1, dfe::TSSLHashOutput::outBase64, true);
  }
  return url + params;
}

// The text is recognised by the first group tag found, tried in the order document, voiding,
// event. For a document the tag does not tell the model, so the configured model decides: with
// moCTeOS, any text containing "<infCte" is taken as schCTeOS.
TSchemaCTe TVAZaCTe::IdentificaSchema(const std::string& AXML) {
  TSchemaCTe inicial = TSchemaCTe::schCTe;
  switch (Configuracoes().Geral().ModeloDF()) {
    case TModeloCTe::moGTVe: inicial = TSchemaCTe::schGTVe; break;
    case TModeloCTe::moCTeOS: inicial = TSchemaCTe::schCTeOS; break;
    default: break;
  }
  if (AXML.find("<infCte") != std::string::npos) return inicial;
  if (AXML.find("<infInut") != std::string::npos) return TSchemaCTe::schInutCTe;
  if (AXML.find("<infEvento") == std::string::npos) return TSchemaCTe::schErro;
  bool ok = false;
  // All accepted event types share one schema. An event type outside this list is reported as
  // schErro, so a new type has to be added here before its XML is recognised.
  switch (StrToTpEventoCTe(ok, pu::Trim(pu::RetornarConteudoEntre(AXML, "<tpEvento>", "</tpEvento>")))) {
    case TpcnTpEvento::teCCe:
    case TpcnTpEvento::teCancelamento:
    case TpcnTpEvento::teEPEC:
    case TpcnTpEvento::teMultiModal:
    case TpcnTpEvento::tePrestDesacordo:
    case TpcnTpEvento::teGTV:
    case TpcnTpEvento::teComprEntrega:
    case TpcnTpEvento::teCancComprEntrega:
    case TpcnTpEvento::teCancPrestDesacordo: return TSchemaCTe::schEventoCTe;
    default: return TSchemaCTe::schErro;
  }
}

TSchemaCTe TVAZaCTe::IdentificaSchemaEvento(const std::string& /*AXML*/) { return TSchemaCTe::schErro; }

std::string TVAZaCTe::GerarNomeArqSchema(TLayOutCTe layOut, double VersaoServico) {
  return ArquivoSchemaDoServico(LayOutToServico(layOut), VersaoServico);
}

// The modal schema is identified from the XML content, then named by the same rule as an event
// schema.
std::string TVAZaCTe::GerarNomeArqSchemaModal(const std::string& AXML, double VersaoServico) {
  return GerarNomeArqSchemaEvento(IdentificaSchemaModal(AXML), VersaoServico);
}

std::string TVAZaCTe::GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico) {
  return NomeArqSchemaVersao(SchemaCTeToStr(ASchemaEventoCTe), VersaoServico);
}

std::string TVAZaCTe::GerarChaveContingencia(const TCTe& FCTe) { return cte::GerarChaveContingencia(FCTe); }

// ---- document operations ----------------------------------------------------------

bool TVAZaCTe::Enviar(int64_t ALote, bool Imprimir, bool ASincrono) {
  return Enviar(std::to_string(ALote), Imprimir, ASincrono);
}

bool TVAZaCTe::Enviar(const std::string& ALote, bool Imprimir, bool ASincrono) {
  // Answers from an earlier batch are dropped first, so that what is read after this call belongs
  // to this batch.
  WebServices().Enviar().Clear();
  WebServices().Retorno().Clear();
  const int n = Conhecimentos().Count();
  if (n <= 0) GerarException("ERRO: Nenhum CT-e adicionado ao Lote");
  // The limit depends on the mode: two documents are already too many for a synchronous send,
  // while a batch accepts 50 and refuses 51.
  if (ASincrono && n > 1)
    GerarException("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: " +
                   std::to_string(n));
  if (!ASincrono && n > 50)
    GerarException("ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: " +
                   std::to_string(n));

  // Signing comes before validation, so the schema check sees the document as it will be sent,
  // signature included.
  Conhecimentos().Assinar();
  Conhecimentos().Validar();

  // The CT-e OS model has its own sending service, which takes no synchronous flag; ASincrono then
  // only affects the limits checked above.
  const bool ok = Configuracoes().Geral().ModeloDF() == TModeloCTe::moCTeOS
                      ? WebServices().EnviaOS(ALote)
                      : WebServices().Envia(ALote, ASincrono);

  // Printing looks at each document's own confirmation, not at ok: in a partly refused batch the
  // confirmed ones are still printed. Without a linked printer this step is skipped and the result
  // stays the same.
  if (FDACTE) {
    for (int i = 0; i < Conhecimentos().Count(); ++i) {
      Conhecimento& c = Conhecimentos().Items(i);
      if (Imprimir && c.Confirmado()) c.Imprimir();
    }
  }
  return ok;
}

// Works in two modes: a given key is queried alone, and without a key every loaded document is
// queried.
bool TVAZaCTe::Consultar(const std::string& AChave, bool AExtrairEventos) {
  if (Conhecimentos().Count() == 0 && AChave.empty()) GerarException("ERRO: Nenhum CT-e ou Chave Informada!");
  TCTeConsulta& consulta = WebServices().Consulta();
  // Success is the authority's answer: processed or cancelled for every key.
  bool ok = true;
  if (!AChave.empty()) {
    // Querying by key empties the document list, so documents loaded by the caller are gone
    // afterwards.
    Conhecimentos().Clear();
    consulta.SetCTeChave(AChave);
    consulta.ExtrairEventos = AExtrairEventos;
    ok = consulta.Executar();
  } else {
    for (int i = 0; i < Conhecimentos().Count(); ++i) {
      consulta.SetCTeChave(Conhecimentos().Items(i).NumID());
      consulta.ExtrairEventos = AExtrairEventos;
      // Executar stands on the left of the && on purpose: with ok first, one refused key would
      // stop the remaining keys from being queried.
      ok = consulta.Executar() && ok;
    }
  }
  return ok;
}

// Cancels the loaded documents one by one: query the key, build an event from the answer, send it.
// The first exception ends the loop, and documents handled before it stay cancelled at the
// authority.
bool TVAZaCTe::Cancelamento(const std::string& AJustificativa, int64_t ALote) {
  if (Conhecimentos().Count() == 0) GerarException("ERRO: Nenhum CT-e Informado!");
  TCTeConsulta& consulta = WebServices().Consulta();
  for (int i = 0; i < Conhecimentos().Count(); ++i) {
    Conhecimento& c = Conhecimentos().Items(i);
    consulta.SetCTeChave(c.NumID());
    // Thrown directly and not through GerarException, whose log handler could take the error and
    // let the cancellation go on without a protocol.
    if (!consulta.Executar()) throw dfe::EVAZaDFeException(consulta.Msg());

    const std::string chave = consulta.CTeChave();
    // The queue is emptied for each document, so each send carries one event. Events the caller
    // had queued before are lost.
    EventoCTe().Evento.Clear();
    auto& ev = EventoCTe().Evento.New().InfEvento;
    ev.CNPJ = c.CTe().emit.CNPJ;
    // The key starts with the two-digit state code, which names the authority for the event: a key
    // beginning with 35 gives cOrgao 35. Text that is not numeric gives 0.
    const std::string uf = chave.substr(0, 2);
    ev.cOrgao = pu::IsAllDigits(uf) ? std::stoi(uf) : 0;
    ev.dhEvento = DataHoraEmitente();
    ev.tpEvento = TpcnTpEvento::teCancelamento;
    ev.chCTe = chave;
    // With the protocol from the fresh query already in place, PreencherEvento has no need to
    // query again.
    ev.detEvento.nProt = consulta.Protocolo;
    ev.detEvento.xJust = AJustificativa;
    try {
      EnviarEvento(ALote);
    } catch (const std::exception& e) {
      // The authority's reason when it answered; our own reason otherwise,
      // so a failure before sending is not reported with an empty text.
      const std::string motivo = WebServices().EnvEvento().EventoRetorno().xMotivo;
      throw dfe::EVAZaDFeException(motivo.empty() ? std::string(e.what()) : motivo);
    }
  }
  return true;
}

// Completes what the caller left blank and keeps what was filled in, with one exception: the
// environment is always taken from the configuration, so an event cannot go to a different one.
void TVAZaCTe::PreencherEvento(evento::TInfEvento& AEvento) {
  if (AEvento.nSeqEvento == 0) AEvento.nSeqEvento = 1;
  AEvento.tpAmb = Configuracoes().WebServices().Ambiente();
  // With no document loaded there is nothing to copy from, so an event built by hand goes out with
  // only its sequence and environment set here.
  if (Conhecimentos().Count() == 0) return;

  // The key is reduced to digits before the search, because it is compared as text with NumID; a
  // prefix or separators would prevent a match.
  AEvento.chCTe = pu::OnlyNumber(AEvento.chCTe);
  Conhecimento* doc = nullptr;
  if (AEvento.chCTe.empty()) {
    doc = &Conhecimentos().Items(0);
  } else {
    for (int i = 0; i < Conhecimentos().Count() && !doc; ++i)
      if (Conhecimentos().Items(i).NumID() == AEvento.chCTe) doc = &Conhecimentos().Items(i);
    if (!doc) {
      GerarException("Não existe CTe com a chave [" + AEvento.chCTe + "] carregado");
      return;  // the log handler took it: the event goes as it is
    }
  }
  if (pu::Trim(AEvento.CNPJ).empty()) AEvento.CNPJ = doc->CTe().emit.CNPJ;
  if (AEvento.chCTe.empty()) AEvento.chCTe = doc->NumID();
  // The protocol is sought from the cheapest source onwards: the event itself, then the loaded
  // document, and only then a query to the authority.
  if (AEvento.tpEvento == TpcnTpEvento::teCancelamento && pu::Trim(AEvento.detEvento.nProt).empty()) {
    AEvento.detEvento.nProt = doc->CTe().procCTe.nProt;
    if (pu::Trim(AEvento.detEvento.nProt).empty()) {
      TCTeConsulta& consulta = WebServices().Consulta();
      consulta.SetCTeChave(AEvento.chCTe);
      if (!consulta.Executar()) GerarException(consulta.Msg());
      AEvento.detEvento.nProt = consulta.Protocolo;
    }
  }
}

// Sends whatever the event request holds at that moment. GerarException can return when a log
// handler takes the error, so the false result still has to reach the caller.
bool TVAZaCTe::EnviarEventoUnico() {
  TCTeEnvEvento& servico = WebServices().EnvEvento();
  const bool ok = servico.Executar();
  if (!ok) GerarException(servico.Msg());
  return ok;
}

bool TVAZaCTe::EnviarEvento(int64_t idLote) {
  auto& eventos = EventoCTe().Evento;
  const int n = eventos.Count();
  if (n <= 0) GerarException("ERRO: Nenhum Evento adicionado ao Lote");
  if (n > 20)
    GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: " +
                   std::to_string(n));
  WebServices().EnvEvento().idLote = idLote;
  // All events are completed before the first one is sent, so a key without a loaded document can
  // raise its error before anything has reached the authority.
  for (auto& item : eventos) PreencherEvento(item.InfEvento);
  if (eventos.Count() <= 1) return EnviarEventoUnico();

  // A message carries one event: each goes in its own, so that each one is
  // registered by the authority or reported as not registered, never taken
  // for registered because the first one was. The queue is put back in its
  // order afterwards, each event with its own answer.
  evento::TInfEventoCollection fila = std::move(eventos);
  // A moved-from collection is not guaranteed to be empty, and the loop below relies on holding
  // exactly one event at a time.
  eventos.Clear();
  evento::TInfEventoCollection enviados;
  // Rebuilds the queue as sent, in progress, waiting. If the second of A, B and C throws, A is in
  // enviados, B in eventos and C in fila, and the queue becomes A, B, C again.
  auto devolver = [&] {
    while (eventos.Count() > 0) enviados.Add(eventos.Extract(0));
    while (fila.Count() > 0) enviados.Add(fila.Extract(0));
    eventos = std::move(enviados);
  };
  bool ok = true;
  try {
    while (fila.Count() > 0) {
      eventos.Add(fila.Extract(0));
      // The call is kept apart from the && so that one refused event does not stop the later ones
      // from being sent.
      const bool este = EnviarEventoUnico();
      ok = ok && este;
      enviados.Add(eventos.Extract(0));
    }
  } catch (...) {
    // The caller gets the full queue back before the exception goes on; events sent before the
    // failure are in it too.
    devolver();
    throw;
  }
  devolver();
  return ok;
}

bool TVAZaCTe::Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Serie,
                          int NumeroInicial, int NumeroFinal) {
  // The model code comes from the configuration, so the range is voided for the configured model.
  // The true below means only that this call did not throw.
  WebServices().Inutiliza(ACNPJ, AJustificativa, Ano, Configuracoes().Geral().ModeloDFCodigo(), Serie, NumeroInicial,
                          NumeroFinal);
  return true;
}

// Common path of the distribution queries. All five fields are written on each call because the
// service object is reused, and a criterion left from an earlier query would otherwise remain. The
// callers pass an empty text for each criterion they do not use.
bool TVAZaCTe::Distribuicao(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                            const std::string& ANSU, const std::string& AchCTe) {
  TDistribuicaoDFe& s = WebServices().DistribuicaoDFe();
  s.cUFAutor = AcUFAutor;
  s.CNPJCPF = ACNPJCPF;
  s.ultNSU = AultNSU;
  s.NSU = ANSU;
  s.chCTe = AchCTe;
  const bool ok = s.Executar();
  if (!ok) GerarException(s.Msg());
  return ok;
}

bool TVAZaCTe::DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                               const std::string& ANSU, const std::string& AchCTe) {
  // A query by key is refused before the service is touched; the false is for the case where the
  // log handler took the error.
  if (!AchCTe.empty()) {
    GerarException("Aguardando a SEFAZ implementar consulta pela chave, já existente para a NF-e.");
    return false;
  }
  return Distribuicao(AcUFAutor, ACNPJCPF, AultNSU, ANSU, "");
}

bool TVAZaCTe::DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU) {
  return Distribuicao(AcUFAutor, ACNPJCPF, AultNSU, "", "");
}

bool TVAZaCTe::DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU) {
  return Distribuicao(AcUFAutor, ACNPJCPF, "", ANSU, "");
}

bool TVAZaCTe::DistribuicaoDFePorChaveCTe(int, const std::string&, const std::string&) {
  GerarException("Aguardando a SEFAZ implementar esse recurso já existente para a NF-e.");
  return false;
}

void TVAZaCTe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                           const std::vector<std::string>* Anexos, const std::string* StreamCTe,
                           const std::string& NomeArq, const std::vector<std::string>* sReplyTo,
                           const std::vector<std::string>* sBCC) {
  // The e-mail stage lasts exactly as long as the sending. Both ways out return to idle, or a
  // failed send would leave the component shown as busy.
  SetStatus(TStatusVAZaCTe::stCTeEmail);
  try {
    dfe::ZEVIrAZa::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamCTe, NomeArq, sReplyTo, sBCC);
  } catch (...) {
    SetStatus(TStatusVAZaCTe::stCTeIdle);
    throw;
  }
  SetStatus(TStatusVAZaCTe::stCTeIdle);
}

void TVAZaCTe::EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                                 const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                                 const std::vector<std::string>* Anexos, const std::vector<std::string>* sReplyTo) {
  // The attachments are copied because the PDF is added to them, and the caller's list must stay
  // unchanged.
  std::vector<std::string> anexos;
  if (Anexos) anexos = *Anexos;
  std::string stream;
  GravarStream(stream);
  // The PDF has to be printed before its file name is asked for on the next line. Without a linked
  // printer this throws and no e-mail is sent.
  ImprimirEventoPDF();
  anexos.push_back(DACTEObrigatorio().GetArquivoPDF());
  // The XML is named after the digits of the first event's Id: "ID110111..." becomes
  // "110111...-procEventoCTe.xml". The queue therefore needs at least one event.
  const std::string nome = pu::OnlyNumber(EventoCTe().Evento.Items(0).InfEvento.Id) + "-procEventoCTe.xml";
  EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &stream, nome, sReplyTo, nullptr);
}

bool TVAZaCTe::GravarStream(std::string& AStream) {
  // Text already held by the writer is reused as it is, so a change made to the event after
  // generation does not show in the result here.
  if (FEventoCTe->Gerador.ArquivoFormatoXML.empty()) FEventoCTe->GerarXML();
  AStream = FEventoCTe->Gerador.ArquivoFormatoXML;
  return true;
}

void TVAZaCTe::ImprimirEvento() { DACTEObrigatorio().ImprimirEVENTO(nullptr); }
void TVAZaCTe::ImprimirEventoPDF() { DACTEObrigatorio().ImprimirEVENTOPDF(nullptr); }
void TVAZaCTe::ImprimirInutilizacao() { DACTEObrigatorio().ImprimirINUTILIZACAO(nullptr); }
void TVAZaCTe::ImprimirInutilizacaoPDF() { DACTEObrigatorio().ImprimirINUTILIZACAOPDF(nullptr); }

}  // namespace cte
