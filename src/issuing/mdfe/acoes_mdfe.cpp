/*
 * Carries out what a user can ask for once a manifest has been sent. A row action starts with Ler,
 * which takes a snapshot of the MDFE_NEW row, and refusals are decided on that snapshot before
 * anything goes to the network. Cancelar and Encerrar then load the saved XML into the component
 * shared through TDM, queue one event, send it with EnviaEvento and, if it was registered, call
 * Consultar, the one place here that writes STATUS_GERAL. The component keeps its manifests and
 * events between calls, so each list is cleared before it is filled.
 */
#include "issuing/mdfe/acoes_mdfe.h"

#include "data/funcoes.h"

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/mdfe/funcoes_mdfe.h"
#include "mdfe/component.h"
#include "mdfe/manifestos.h"
#include "mdfe/ws/servicos.h"
#include "platform/db/query.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/mensagens.h"

namespace app {

namespace pu = platform::util;
using data::TDialogKind;
using platform::db::TQuery;

namespace {
constexpr const char* kEmissor = "Emissor de MDFe";
constexpr const char* kEmissao = "Emissao de MDFe";
constexpr const char* kEmissaoEvento = "Emissão de MDF-e";
constexpr const char* kOutro = "Encerramento MDFe de Outro Software";
constexpr const char* kConsultando = "Consultando MDF-e...";
constexpr const char* kEncerrando = "Encerrando MDF-e...";

// The 44 key digits of a manifest's Id ("MDFe" + key).
std::string ChaveDoId(const std::string& id) { return id.size() > 4 ? id.substr(4, 44) : std::string(); }
}  // namespace

TAcoesMDFe::TAcoesMDFe(data::TDM& DM) : DM_(DM) {
  CarregaParametros = [this](bool CTEOS) { return DM_.CarregaParametros(CTEOS); };
  Acesso = [this](const std::string& f, const std::string& t) { return DM_.Acesso(f, t); };
}

// An unset Acesso lets the action through. Cancelar and the two closings ask here before they send
// their event, so a missing right ends them with nothing sent.
bool TAcoesMDFe::Permitido(const char* tipo) {
  if (!Acesso || Acesso(std::string(data::funcoes::MDFe), tipo)) return true;
  DM_.UI().Inform("Você não tem permissão para esta função", "Murvalta - Permissões", TDialogKind::Info);
  return false;
}

// The first match wins, so the status is judged before the missing data: a row with status 4 and
// no protocol is reported as cancelled, not as lacking its protocol.
const char* TAcoesMDFe::RecusaAposEnvio(const TLinha& l) {
  return l.status == 0           ? "MDFe não transmitido"
         : l.status == 3         ? "MDFe foi Encerrada"
         : l.status == 4         ? "MDFe foi Cancelada"
         : l.chave.empty()       ? "MDFe Sem Chave de Acesso"
         : l.protocolo.empty()   ? "MDFe Sem Protocolo"
                                 : nullptr;
}

// A row that is not found comes back with achou false and status 0. Callers must test achou first,
// because status 0 alone reads as a manifest not yet sent.
TAcoesMDFe::TLinha TAcoesMDFe::Ler(int32_t Codigo) {
  TLinha l;
  auto& tr = DM_.TRAux();
  // Ends whatever transaction is still open on TRAux, so that the row is read in a new one and not
  // in the view of an older one.
  if (tr.InTransaction()) tr.Commit();
  tr.Run([&] {
    TQuery q(tr, "select STATUS_GERAL, RET_CHAVE, RET_PROTOCOLO, DH_SAIDA from MDFE_NEW where CODIGO = :CODIGO and "
                 "COD_EMP = :COD_EMP");
    q.ParamByName("CODIGO") = Codigo;
    q.ParamByName("COD_EMP") = data::iEmp;
    q.Open();
    if (q.Eof()) return;
    l.achou = true;
    l.status = q.FieldByName("STATUS_GERAL").AsInteger();
    l.chave = pu::Trim(q.FieldByName("RET_CHAVE").AsString());
    l.protocolo = pu::Trim(q.FieldByName("RET_PROTOCOLO").AsString());
    // The departure date is not shown to the user here: it is what Arquivo and Email use to work
    // out where the saved files are.
    l.dhSaida = q.FieldByName("DH_SAIDA").AsTDateTime().Value();
  });
  return l;
}

std::string TAcoesMDFe::Arquivo(const TLinha& l) { return ArquivoMDFe(DM_.MDFe(), pu::TDateTime(l.dhSaida), l.chave); }

std::string TAcoesMDFe::ArquivoExistente(const TLinha& l) {
  const std::string arquivo = Arquivo(l);
  if (pu::FileExists(arquivo)) return arquivo;
  DM_.UI().Inform("Arquivo não Encontrado", kEmissao, TDialogKind::Info2, app::DetalheArquivoNaoEncontrado(arquivo));
  return {};
}

// The steps capture their caller's locals by reference and the caller reads the component's result
// right after, so a runner set in Transmitir must return only when the step has ended.
void TAcoesMDFe::Rede(const std::string& situacao, const std::function<void()>& passo) {
  services::RodaRede(Transmitir, situacao, passo);
}

bool TAcoesMDFe::Carrega() { return !CarregaParametros || CarregaParametros(false); }

// Asks the authority for the manifest's situation and brings the row into line with the answer.
// Cancelar and Encerrar end here too, since they do not write the new status themselves.
void TAcoesMDFe::Consultar(int32_t Codigo, bool Reparo) {
  auto& ui = DM_.UI();
  const TLinha l = Ler(Codigo);
  if (!l.achou) return;
  if (l.status == 0) {
    ui.Inform("MDFe Não Transmitido", kEmissor, TDialogKind::Info);
    return;
  }
  if (!Carrega()) return;
  auto& comp = DM_.MDFe();
  comp.Manifestos().Clear();
  const std::string arquivo = ArquivoExistente(l);
  if (arquivo.empty()) return;
  if (Reparo) {
    ui.Inform("Iremos tentar corrigir o XML!", kEmissao, TDialogKind::Info);
    comp.Manifestos().LoadFromFile(arquivo);
  }
  auto& consulta = comp.WebServices().Consulta();
  consulta.SetMDFeChave(l.chave);
  Rede(kConsultando, [&] { consulta.Executar(); });
  const int cStat = consulta.cStat;
  // Only two answers change the row: 101 gives 4 (cancelled) and 132 gives 3 (closed). With any
  // other answer, such as 100 on a row with status 1, novo stays 1 and the update is skipped.
  const int novo = cStat == 101 ? 4 : cStat == 132 ? 3 : l.status;
  if (novo != l.status) {
    auto& tr = DM_.TRPrinc();
    tr.Run([&] {
      TQuery u(tr, "update MDFE_NEW set STATUS_GERAL = :S where CODIGO = :CODIGO and COD_EMP = :COD_EMP");
      u.ParamByName("S") = novo;
      u.ParamByName("CODIGO") = Codigo;
      u.ParamByName("COD_EMP") = data::iEmp;
      u.ExecSQL();
    });
  }
  // The repaired document goes back where it was read from.
  if (Reparo && comp.Manifestos().Count() > 0)
    comp.Manifestos().Items(0).GravarXML(pu::ExtractFileName(arquivo), pu::ExtractFilePath(arquivo));
  // A cStat of 0 is handled as no status received: the user gets the SSL advice, and the
  // component's own text goes into the details.
  if (cStat != 0)
    ui.Inform(std::to_string(cStat) + ": " + consulta.XMotivo, kEmissor, TDialogKind::Info);
  else
    ui.Inform(data::kConselhoSSL, kEmissor, TDialogKind::Info2, "0: " + consulta.XMotivo);
}

// The -1 returned after an exception is not among the codes EventoRegistrado accepts, so callers
// need one test for both a rejected event and a failed send.
int TAcoesMDFe::EnviaEvento(const char* situacao, const char* tituloErroSemStatus) {
  auto& comp = DM_.MDFe();
  try {
    Rede(situacao, [&] { comp.EnviarEvento(1); });
    return comp.WebServices().EnvEvento().cStat;
  } catch (const std::exception& e) {
    // The call may raise after the service has answered, so the status is read again here. With a
    // status of 1 or more the message is built from that answer; below 1 the exception text is
    // shown, under the caller's title if it gave one.
    const int cStat = comp.WebServices().EnvEvento().cStat;
    if (cStat < 1 && tituloErroSemStatus)
      DM_.UI().Inform(e.what(), tituloErroSemStatus, TDialogKind::Info);
    else
      DM_.UI().Inform(FalhaDoEvento(cStat, comp.WebServices().EnvEvento().Msg(), e.what()), kEmissaoEvento,
                      TDialogKind::Info, cStat < 1 ? e.what() : "");
    return -1;
  }
}

void TAcoesMDFe::Cancelar(int32_t Codigo) {
  auto& ui = DM_.UI();
  const TLinha l = Ler(Codigo);
  if (!l.achou || !Carrega()) return;
  // This order differs from RecusaAposEnvio: the missing key comes before the status, so a
  // cancelled row without a key is reported as having no key.
  const char* recusa = l.status == 0        ? "MDFe não transmitido"
                       : l.chave.empty()    ? "MDFe Sem Chave de Acesso"
                       : l.status == 4      ? "MDFe foi Cancelada"
                       : l.status == 3      ? "MDFe foi Encerrada"
                       : l.protocolo.empty() ? "MDFe Sem Protocolo"
                                            : nullptr;
  if (recusa) {
    ui.Inform(recusa, kEmissao, TDialogKind::Info);
    return;
  }
  // Cancelling cannot be undone: as for the CT-e and the CT-e OS.
  if (!Permitido("E")) return;
  if (!ui.Ask("Tem Certeza que deseja cancelar esta MDFe?", "Cancelamento")) return;
  const std::string arquivo = ArquivoExistente(l);
  if (arquivo.empty()) return;
  auto& comp = DM_.MDFe();
  comp.Manifestos().Clear();
  comp.Manifestos().LoadFromFile(arquivo);
  // EnviaEvento sends what is queued in the component, so an event left by an earlier action has
  // to go before the new one is added.
  comp.EventoMDFe().Evento.Clear();
  auto& ev = comp.EventoMDFe().Evento.New().InfEvento;
  ev.dhEvento = comp.DataHoraEmitente();
  ev.tpEvento = dfe::TpcnTpEvento::teCancelamento;
  ev.detEvento.xJust = "MDFE EMITIDA COM ERROS";
  // Without this query the row would keep its old status after a registered cancellation. A
  // refused event leaves the row as it was.
  if (EventoRegistrado(EnviaEvento("Cancelando MDF-e...", nullptr))) Consultar(Codigo, false);
}

void TAcoesMDFe::Encerrar(int32_t Codigo) {
  auto& ui = DM_.UI();
  const TLinha l = Ler(Codigo);
  if (!l.achou || !Carrega()) return;
  const char* recusa = RecusaAposEnvio(l);
  if (recusa) {
    ui.Inform(recusa, kEmissao, TDialogKind::Info);
    return;
  }
  if (!Permitido("A")) return;
  const std::string arquivo = ArquivoExistente(l);
  if (arquivo.empty()) return;
  if (!ui.Ask("Tem Certeza que deseja Encerrar esta MDFe?", "Encerramento")) return;
  auto& comp = DM_.MDFe();
  comp.Manifestos().Clear();
  comp.Manifestos().LoadFromFile(arquivo);
  // Loading can end with an empty list, and Items(0) below needs at least one manifest.
  if (comp.Manifestos().Count() == 0) {
    ui.Inform("Arquivo não Encontrado", kEmissao, TDialogKind::Info2, arquivo);
    return;
  }
  auto& m = comp.Manifestos().Items(0).MDFe();
  comp.EventoMDFe().Evento.Clear();
  auto& ev = comp.EventoMDFe().Evento.New().InfEvento;
  ev.chMDFe = ChaveDoId(m.infMDFe.Id);
  ev.CNPJCPF = pu::OnlyNumber(data::sCNPJEmpresa);
  ev.dhEvento = comp.DataHoraEmitente();
  ev.tpEvento = dfe::TpcnTpEvento::teEncerramento;
  ev.nSeqEvento = 1;
  // The protocol stored in the XML comes first; the one in the row is used only when the file
  // carries none.
  ev.detEvento.nProt = !m.procMDFe.nProt.empty() ? m.procMDFe.nProt : l.protocolo;
  // Taken from the event's own time, so the closing date and the event cannot fall on different
  // days around midnight.
  ev.detEvento.dtEnc = pu::DateOf(ev.dhEvento);
  if (m.infDoc.infMunDescarga.Count() > 0) {
    ev.detEvento.cMun = m.infDoc.infMunDescarga.Items(0).cMunDescarga;
    // The municipality code has seven digits and starts with the state's two, so 3550308 / 100000
    // gives 35.
    ev.detEvento.cUF = ev.detEvento.cMun / 100000;
  }
  if (EventoRegistrado(EnviaEvento(kEncerrando, "Erro ao enviar MDFe"))) Consultar(Codigo, false);
}

// Works without a row of MDFE_NEW: key, protocol and municipality come from the chosen file or
// from the typed data, and no status is written afterwards.
void TAcoesMDFe::EncerrarOutro(int Tag) {
  auto& ui = DM_.UI();
  auto& comp = DM_.MDFe();
  std::string chave, protocolo;
  int32_t cMun = 0, cUF = 0;
  if (!Permitido("A")) return;
  if (Tag == 0) {
    const auto arquivo = EscolheArquivo ? EscolheArquivo() : std::nullopt;
    if (!arquivo || arquivo->empty()) return;
    comp.Manifestos().Clear();
    comp.Manifestos().LoadFromFile(*arquivo);
    if (comp.Manifestos().Count() == 0) {
      ui.Inform("Arquivo não Encontrado", kEmissao, TDialogKind::Info2, *arquivo);
      return;
    }
    auto& m = comp.Manifestos().Items(0).MDFe();
    chave = ChaveDoId(m.infMDFe.Id);
    protocolo = m.procMDFe.nProt;
    if (m.infDoc.infMunDescarga.Count() > 0) {
      cMun = m.infDoc.infMunDescarga.Items(0).cMunDescarga;
      cUF = cMun / 100000;
    }
  } else {
    const auto dados = EditarDadosMDFe ? EditarDadosMDFe() : std::nullopt;
    if (!dados) return;
    comp.Manifestos().Clear();
    chave = pu::Trim(dados->Chave);
    protocolo = pu::Trim(dados->Protocolo);
    cMun = dados->Municipio;
    // Takes the first two digits as text: 3550308 gives "35" and so 35, while a municipality left
    // at 0 gives "0" and a state of 0.
    cUF = pu::StrToIntDef(std::to_string(cMun).substr(0, 2), 0);
  }
  auto& consulta = comp.WebServices().Consulta();
  consulta.SetMDFeChave(chave);
  Rede(kConsultando, [&] { consulta.Executar(); });
  // Asks first because a manifest already cancelled or closed has nothing left to close; the user
  // is told which it is and no event is sent.
  if (consulta.cStat == 101 || consulta.cStat == 132) {
    ui.Inform(std::string("MDFe se encontra ") + (consulta.cStat == 101 ? "Cancelada!" : "Encerrada!"), kOutro,
              TDialogKind::Info);
    return;
  }
  // A closing needs the manifest's own authorisation protocol: a file
  // without one is refused rather than sent with some other number.
  if (protocolo.empty()) {
    ui.Inform("MDFe Sem Protocolo", kOutro, TDialogKind::Info);
    return;
  }
  comp.EventoMDFe().Evento.Clear();
  auto& ev = comp.EventoMDFe().Evento.New().InfEvento;
  ev.chMDFe = chave;
  ev.CNPJCPF = pu::OnlyNumber(data::sCNPJEmpresa);
  ev.dhEvento = comp.DataHoraEmitente();
  ev.tpEvento = dfe::TpcnTpEvento::teEncerramento;
  ev.nSeqEvento = 1;
  ev.detEvento.nProt = protocolo;
  ev.detEvento.dtEnc = pu::DateOf(ev.dhEvento);
  ev.detEvento.cMun = cMun;
  ev.detEvento.cUF = cUF;
  if (!EventoRegistrado(EnviaEvento(kEncerrando, nullptr))) return;
  comp.Manifestos().Clear();
  // Queried again so that the closing message shows the situation the authority now reports, not
  // merely the acceptance of the event.
  consulta.SetMDFeChave(chave);
  Rede(kConsultando, [&] { consulta.Executar(); });
  ui.Inform(std::to_string(consulta.cStat) + ": " + consulta.XMotivo, kEmissor, TDialogKind::Info);
}

void TAcoesMDFe::StatusServico() {
  if (!Carrega()) return;
  auto& s = DM_.MDFe().WebServices().StatusServico();
  Rede("Consultando Status do Serviço...", [&] { s.Executar(); });
  // A date the service did not send is left blank instead of being printed as day zero. In this
  // format "nn" stands for minutes, as "mm" is the month.
  const auto data = [](pu::TDateTime d) { return d.IsZero() ? std::string() : pu::FormatDateTime("dd/mm/yyyy hh:nn:ss", d); };
  std::string linhas = "\r\nStatus Serviço\r\ntpAmb: " + dfe::TpAmbToStr(s.tpAmb) + "\r\nverAplic: " + s.verAplic +
                       "\r\ncStat: " + std::to_string(s.cStat) + "\r\nxMotivo: " + s.xMotivo +
                       "\r\ncUF: " + std::to_string(s.cUF) + "\r\ndhRecbto: " + data(s.dhRecbto) +
                       "\r\ntMed: " + std::to_string(s.TMed) + "\r\ndhRetorno: " + data(s.dhRetorno) +
                       "\r\nxObs: " + s.xObs;
  if (s.cStat != 0)
    DM_.UI().Inform("Operação Concluida :\r" + s.xMotivo, std::string(kTituloAplicacao), TDialogKind::Info2, linhas);
  else
    DM_.UI().Inform(data::kConselhoSSL, std::string(kTituloAplicacao), TDialogKind::Info2, linhas);
}

void TAcoesMDFe::Imprimir(int32_t Codigo) {
  auto& ui = DM_.UI();
  const TLinha l = Ler(Codigo);
  if (!l.achou) return;
  // Cancelled and closed manifests can still be printed, which is why RecusaAposEnvio is not used
  // here; only an unsent one or one without key or protocol is refused.
  const char* recusa = l.status == 0         ? "MDFe não transmitido"
                       : l.chave.empty()     ? "MDFe Sem Chave de Acesso"
                       : l.protocolo.empty() ? "MDFe Sem Protocolo"
                                             : nullptr;
  if (recusa) {
    ui.Inform(recusa, kEmissao, TDialogKind::Info);
    return;
  }
  const std::string arquivo = ArquivoExistente(l);
  if (arquivo.empty()) return;
  auto& comp = DM_.MDFe();
  comp.Manifestos().Clear();
  comp.Manifestos().LoadFromFile(arquivo);
  auto& damdfe = DM_.MDFeDAMDFE();
  // Set on every print, because the report object is shared and would otherwise keep the marks of
  // the manifest printed before.
  damdfe.Cancelada = l.status == 4;
  damdfe.Encerrado = l.status == 3;
  if (ImprimirDAMDFE) {
    ImprimirDAMDFE(damdfe.Cancelada, damdfe.Encerrado);
  } else {
    // Used when the window has set no preview of its own: the component prints the loaded manifest
    // and also writes its PDF.
    comp.Manifestos().Imprimir();
    comp.Manifestos().ImprimirPDF();
  }
}

void TAcoesMDFe::Email(int32_t Codigo) {
  auto& ui = DM_.UI();
  const TLinha l = Ler(Codigo);
  if (!l.achou || !Carrega()) return;
  const char* recusa = RecusaAposEnvio(l);
  if (recusa) {
    ui.Inform(recusa, kEmissao, TDialogKind::Info);
    return;
  }
  // A missing file is left out without a message, so the mail window can open with one attachment
  // or with none.
  std::vector<std::string> anexos;
  const std::string xml = Arquivo(l);
  if (pu::FileExists(xml)) anexos.push_back(xml);
  const std::string pasta = pu::PathWithDelim(DM_.MDFeDAMDFE().GetPathPDF());
  const std::string nome = pu::SafeFileName(l.chave) + "-mdfe.pdf";
  // The PDF is looked for in the report folder itself and then in a subfolder for the departure
  // month: a departure on 5 March 2024 leads to "202403/".
  std::string pdf = pasta + nome;
  if (!pu::FileExists(pdf))
    pdf = pasta + pu::FormatDateTime("yyyymm", pu::TDateTime(l.dhSaida)) + "/" + nome;
  if (pu::FileExists(pdf)) anexos.push_back(pdf);
  if (EnviarEmail) EnviarEmail(anexos);
}

}  // namespace app
