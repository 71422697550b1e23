/*
 * Carries out the actions of the CT-e screen: consulting, cancelling, voiding a number, checking
 * the service, printing, e-mailing, downloading, copying the key and opening the correction
 * letter. An action generally loads the parameters, opens the row by its code, checks its state,
 * calls the authority through the CT-e component and writes the outcome back. The actions share
 * one dataset, Funcoes_.QCTe(), and one component, so a row left open or a document left loaded
 * would be met by the next action. Dialogs and windows go through ai_ and replaceable hooks.
 */
#include "issuing/cte/acoes_cte.h"

#include <algorithm>
#include <map>

#include <QDate>
#include <QTemporaryDir>
#include <QTime>

#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/ws/consulta.h"
#include "cte/ws/evento.h"
#include "cte/ws/inutilizacao.h"
#include "cte/ws/servicos.h"
#include "cte/ws/webservice.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/funcoes_cte.h"
#include "platform/db/local_config.h"
#include "platform/db/query.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "platform/util/scoped_value.h"
#include "platform/zip/zip.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/mensagens.h"

namespace app {

namespace pu = platform::util;
using data::TDialogKind;
using platform::db::TDataSet;
using platform::db::TQuery;

namespace {

constexpr const char* kEmissao = "Emissão de CTe";
constexpr const char* kEmissor = "Emissor de CTe";
constexpr const char* kEmissaoSemAcento = "Emissao de CTe";
constexpr const char* kJustificaCancel = "Nota fiscal eletronica de transporte com erros.";
constexpr const char* kJustificaInutiliza = "CTE NÃO ENVIADA POR PROBLEMAS TÉCNICOS";
constexpr const char* kConsultando = "Consultando CT-e...";

// Trimmed, so a field holding only blanks counts as empty in the checks.
std::string T(const TDataSet& q, const char* campo) { return pu::Trim(q.FieldByName(campo).AsString()); }

std::string DataHora(pu::TDateTime d) {
  return d.IsZero() ? std::string() : pu::FormatDateTime("dd/mm/yyyy hh:nn:ss", d);
}

// A registered event: the authority answers 134, 135 or 136 for one it took,
// whatever it says about the link to the document.
bool EventoRegistrado(int cStat) { return cStat == 134 || cStat == 135 || cStat == 136; }

}  // namespace

// Three hooks get defaults that call the data module; the others are tested before use and do
// nothing while unset. The lambdas hold this, so a copy of the object would go on calling the
// first one.
TAcoesCte::TAcoesCte(data::TDM& DM, TdmFuncoesCte& Funcoes, IAskInform& ai) : DM_(DM), Funcoes_(Funcoes), ai_(ai) {
  CarregaParametros = [this] { return DM_.CarregaParametros(false); };
  Acesso = [this](const std::string& f, const std::string& t) { return DM_.Acesso(f, t); };
  ImprimirDACTE = [this] { DM_.CTe().Conhecimentos().Imprimir(); };
}

// Callers read the service's results straight after this returns and rely on its exceptions to
// close the row, so the step must have finished by then.
void TAcoesCte::Rede(const std::string& situacao, const std::function<void()>& passo) {
  services::RodaRede(Funcoes_.Transmitir, situacao, passo);
}

// With no hook set, the parameters count as loaded.
bool TAcoesCte::Carrega() { return !CarregaParametros || CarregaParametros(); }

// Opens the row of the current company only. On true the row stays open and the caller must close
// it; on false it is already closed.
bool TAcoesCte::AbrirLinha(int32_t Cod) {
  TDataSet& Q = Funcoes_.QCTe();
  Q.Close();
  // Parameters are set while the dataset is closed and take effect on Open.
  Q.ParamByName("cod_emp") = data::iEmp;
  Q.ParamByName("cod") = Cod;
  Q.Open();
  if (!Q.IsEmpty()) return true;
  Q.Close();
  return false;
}

// Tells a voided number from a cancelled CT-e: both carry S in ENVIO_STATUS_CANCELADO, and only
// the text in JUSTIFICA_CANCEL differs. It informs the user itself but leaves the row open for the
// caller to close.
bool TAcoesCte::Inutilizada() {
  const TDataSet& Q = Funcoes_.QCTe();
  if (T(Q, "JUSTIFICA_CANCEL") == "INUTILIZADA" && T(Q, "ENVIO_STATUS_CANCELADO") == "S") {
    ai_.Inform("Númeraçao está inutilizada", kEmissao, TDialogKind::Info);
    return true;
  }
  return false;
}

// Needs an open row. Status, key and protocol are checked in that order and only the first one
// lacking is told. A status other than empty or N passes the first check.
bool TAcoesCte::ChecaTransmitida() {
  const TDataSet& Q = Funcoes_.QCTe();
  const std::string t = T(Q, "ENVIO_STATUS_TRANSMITIDA");
  const char* erro = nullptr;
  if (t.empty() || t == "N") erro = "Cte não transmitido";
  else if (T(Q, "ENVIO_CHAVE").empty()) erro = "Cte Sem Chave de Acesso";
  else if (T(Q, "PROTOCOLO").empty()) erro = "Cte Sem Protocolo";
  if (!erro) return true;
  ai_.Inform(erro, kEmissaoSemAcento, TDialogKind::Info);
  return false;
}

void TAcoesCte::btnConsultarClick(int32_t Cod) {
  if (!Carrega() || !AbrirLinha(Cod)) return;
  TDataSet& Q = Funcoes_.QCTe();
  if (Inutilizada()) return Q.Close();
  const bool transmitida = T(Q, "ENVIO_STATUS_TRANSMITIDA") == "S";
  const std::string chave = T(Q, "ENVIO_CHAVE");
  // Without status or key there is nothing to ask the authority about. With a key but no status
  // the user is offered the correction instead, and only a transmitted CT-e goes on to the
  // consultation.
  if (!transmitida && chave.empty()) {
    Q.Close();
    return ai_.Inform("CTe Não Transmitido", kEmissor, TDialogKind::Info);
  }
  if (!transmitida) {
    // The shared row is released before Corrige runs.
    Q.Close();
    if (Mostra(ai_, Mensagem::CTeComChaveSemStatus) && Corrige)
      Corrige(Cod);
    return;
  }
  auto& comp = DM_.CTe();
  // Drops documents left by an earlier action, so the consultation goes by the key alone.
  comp.Conhecimentos().Clear();
  auto& consulta = comp.WebServices().Consulta();
  try {
    consulta.SetCTeChave(chave);
    Rede(kConsultando, [&] { consulta.Executar(); });
  } catch (...) {
    // The dataset outlives this call, so the row is closed before the error goes on to the caller.
    Q.Close();
    throw;
  }
  const int cStat = consulta.cStat;
  const std::string motivo = pu::Trim(consulta.XMotivo);
  // 100 is authorised: the row takes the status and the protocol. 101 is cancelled, and the row is
  // updated only where it does not say so yet. Other codes change nothing and are only shown.
  if (cStat == 100) {
    Q.Edit();
    Q.SetField("ENVIO_STATUS_TRANSMITIDA", "S");
    Q.SetField("ENVIO_STATUS_RECEBIDO", "S");
    Q.SetField("PROTOCOLO", pu::Trim(consulta.Protocolo));
    Q.Post();
  } else if (cStat == 101 && T(Q, "ENVIO_STATUS_CANCELADO") != "S") {
    DM_.AtualizaStatusCte(Cod, "ENVIO_STATUS_CANCELADO", "Sem Status");
  }
  Q.Close();
  // A cStat of zero is taken as no answer from the authority, so advice on the connection is shown
  // with the reason as detail.
  if (cStat != 0) ai_.Inform(std::to_string(cStat) + ": " + motivo, kEmissor, TDialogKind::Info);
  else ai_.Inform(data::kConselhoSSL, kEmissor, TDialogKind::Info2, "0: " + motivo);
}

void TAcoesCte::btnCancelarClick(int32_t Cod) {
  if (!Carrega() || !AbrirLinha(Cod)) return;
  TDataSet& Q = Funcoes_.QCTe();
  if (Inutilizada()) return Q.Close();
  // A cancelled CT-e is not sent again: the authority would only refuse it.
  if (T(Q, "ENVIO_STATUS_CANCELADO") == "S") {
    Q.Close();
    Mostra(ai_, Mensagem::CTeJaCancelado);
    return;
  }
  if (!ChecaTransmitida()) return Q.Close();
  // Cancelling cannot be undone: it takes the right to delete on the CT-e
  // screen and the user's word, as the other documents' cancels do.
  if (Acesso && !Acesso(Funcao, "E")) {
    Q.Close();
    Mostra(ai_, Mensagem::SemPermissao);
    return;
  }
  // The event is built from the stored XML, so without the file there is nothing to cancel from.
  const std::string arquivo = Funcoes_.ArquivoXml(Q);
  if (!pu::FileExists(arquivo)) {
    Q.Close();
    return ai_.Inform("Arquivo não Encontrado", kEmissaoSemAcento, TDialogKind::Info2,
                      DetalheArquivoNaoEncontrado(arquivo));
  }
  // Asked last, once the checks have passed, so the user does not confirm something that could not
  // be sent.
  if (!ai_.Ask("Tem certeza que deseja cancelar este CT-e?", "Cancelamento")) return Q.Close();
  auto& comp = DM_.CTe();
  // Must come before EnviarEvento, which sends what is queued here.
  FilaCancelamento(comp, arquivo, kJustificaCancel);
  bool ok = false;
  try {
    Rede("Cancelando CT-e...", [&] { ok = comp.EnviarEvento(1); });
  } catch (const std::exception& e) {
    // A failure leaves the row untouched, so the CT-e does not show as cancelled. The answer is
    // read for its status and message, which may say more than the exception.
    auto& ret = comp.WebServices().EnvEvento();
    Q.Close();
    ai_.Inform(FalhaDoEvento(ret.cStat, ret.Msg(), e.what()), "Emissão de CT-e", TDialogKind::Erro, e.what());
    return;
  }
  const auto& ret = comp.WebServices().EnvEvento();
  const int cStat = ret.cStat;
  // Both are needed: the send must succeed and the event's own code must say it was registered.
  // Only then is the row marked.
  if (ok && EventoRegistrado(cStat)) {
    Q.Edit();
    Q.SetField("ENVIO_STATUS_CANCELADO", "S");
    Q.SetField("JUSTIFICA_CANCEL", kJustificaCancel);
    Q.Post();
    Q.Close();
    const auto& evento = comp.EventoCTe().Evento;
    // With no event in the list the protocol is shown empty instead of indexing past the end.
    const std::string protocolo = evento.Count() > 0 ? evento.Items(0).RetInfEvento.nProt : std::string();
    Mostra(ai_, Mensagem::CancelamentoRegistrado, {std::to_string(cStat) + ": " + ret.xMotivo, protocolo});
    return;
  }
  Q.Close();
}

void TAcoesCte::btnInutilizarClick(int32_t Cod) {
  if (!Carrega() || !AbrirLinha(Cod)) return;
  TDataSet& Q = Funcoes_.QCTe();
  // Without a number there is nothing to void, and the user is told that the CT-e can simply be
  // deleted.
  if (T(Q, "NUMERO").empty()) {
    Q.Close();
    return ai_.Inform("Ainda não foi gerado numeraçao para este CTe o mesmo pode ser excluído!", kEmissao,
                      TDialogKind::Info);
  }
  if (Inutilizada()) return Q.Close();
  // Voiding a number cannot be undone either: the same right as the cancel.
  if (Acesso && !Acesso(Funcao, "E")) {
    Q.Close();
    Mostra(ai_, Mensagem::SemPermissao);
    return;
  }
  const std::string numero = T(Q, "NUMERO");
  if (!ai_.Ask("Tem Certeza Que Deseja Inutilizar a Numeraçao " + numero + " ?", "Emissor de CT-e")) return Q.Close();
  auto& inu = DM_.CTe().WebServices().Inutilizacao();
  try {
    // The service object is shared and would otherwise keep the data of an earlier request.
    inu.Clear();
    inu.CNPJ = pu::OnlyNumber(data::sCNPJEmpresa);
    inu.Modelo = 57;
    inu.Serie = Q.FieldByName("SERIE").AsInteger();
    // The year comes from the issue date, or from today when the row has none.
    inu.Ano = Q.FieldByName("DH_EMI").IsNull() ? QDate::currentDate().year() : Q.FieldByName("DH_EMI").AsDate().year();
    inu.NumeroInicial = Q.FieldByName("NUMERO").AsInteger();
    // First and last are the same: just this row's number is voided.
    inu.NumeroFinal = inu.NumeroInicial;
    inu.SetJustificativa(kJustificaInutiliza);
    Rede("Inutilizando numeração...", [&] { inu.Executar(); });
  } catch (...) {
    Q.Close();
    throw;
  }
  // Only these two answers mark the row; any other leaves it as it was and is shown below. The
  // text written here must stay equal to the one Inutilizada compares, or a voided number would
  // pass for a cancelled CT-e.
  if (inu.cStat == 102 || inu.cStat == 256) {
    Q.Edit();
    Q.SetField("ENVIO_STATUS_CANCELADO", "S");
    Q.SetField("JUSTIFICA_CANCEL", "INUTILIZADA");
    Q.Post();
  }
  Q.Close();
  ai_.Inform(std::to_string(inu.cStat) + "-" + inu.xMotivo, "Inutilizaçao", TDialogKind::Info);
}

std::vector<std::string> TAcoesCte::LinhasStatus() const { return LinhasStatusServico(DM_.CTe().WebServices().StatusServico()); }

// Leaves the component holding one document and one event. Both lists are cleared first, or
// documents and events of an earlier action would stay queued with this one.
void FilaCancelamento(cte::TVAZaCTe& comp, const std::string& arquivo, const std::string& justificativa) {
  comp.Conhecimentos().Clear();
  comp.Conhecimentos().LoadFromFile(arquivo);
  comp.EventoCTe().Evento.Clear();
  auto& ev = comp.EventoCTe().Evento.New().InfEvento;
  // The time comes from the component's clock for the issuer, not straight from the workstation.
  ev.dhEvento = comp.DataHoraEmitente();
  ev.tpEvento = dfe::TpcnTpEvento::teCancelamento;
  ev.detEvento.xJust = justificativa;
}

std::vector<std::string> LinhasStatusServico(const cte::TCTeStatusServico& s) {
  // A date that was not filled leaves its label with nothing after it.
  return {"",
          "Status Serviço",
          "tpAmb: " + dfe::TpAmbToStr(s.tpAmb),
          "verAplic: " + s.verAplic,
          "cStat: " + std::to_string(s.cStat),
          "xMotivo: " + s.xMotivo,
          "cUF: " + std::to_string(s.cUF),
          "dhRecbto: " + DataHora(s.dhRecbto),
          "tMed: " + std::to_string(s.TMed),
          "dhRetorno: " + DataHora(s.dhRetorno),
          "xObs: " + s.xObs};
}

void TAcoesCte::btnStatusClick() {
  if (!Carrega()) return;
  auto& comp = DM_.CTe();
  // Sets model and version in the configuration the actions share. It runs before the query, which
  // depends on them, and again after it, so the component is left on CT-e 4.00.
  auto modelo = [&] {
    comp.Configuracoes().Geral().SetModeloDF(cte::TModeloCTe::moCTe);
    comp.Configuracoes().Geral().SetVersaoDF(cte::TVersaoCTe::ve400);
  };
  modelo();
  auto& s = comp.WebServices().StatusServico();
  Rede("Consultando Status do Serviço...", [&] { s.Executar(); });
  std::string detalhe;
  for (const auto& l : LinhasStatus()) detalhe += l + "\r\n";
  modelo();
  if (s.cStat != 0)
    ai_.Inform("Operação Concluida :\r" + s.xMotivo, std::string(kTituloAplicacao), TDialogKind::Info2, detalhe);
  else
    ai_.Inform(data::kConselhoSSL, std::string(kTituloAplicacao), TDialogKind::Info2, detalhe);
}

void TAcoesCte::btnImprimirClick(int32_t Cod) {
  // Opened twice: first to turn away a voided number without loading the parameters, then again
  // once Carrega has run with the row closed.
  if (!AbrirLinha(Cod)) return;
  TDataSet& Q = Funcoes_.QCTe();
  if (Inutilizada()) return Q.Close();
  Q.Close();
  if (!Carrega() || !AbrirLinha(Cod)) return;
  if (!ChecaTransmitida()) return Q.Close();
  // Path and status are read out before the row closes, since printing works from the file alone.
  const std::string arquivo = Funcoes_.ArquivoXml(Q);
  const bool cancelado = T(Q, "ENVIO_STATUS_CANCELADO") == "S";
  Q.Close();
  if (!pu::FileExists(arquivo))
    return ai_.Inform("Arquivo não Encontrado", kEmissaoSemAcento, TDialogKind::Info2,
                      DetalheArquivoNaoEncontrado(arquivo));
  auto& lista = DM_.CTe().Conhecimentos();
  lista.Clear();
  lista.LoadFromFile(arquivo);
  // Set from this row on each print, before printing starts, as the report object is shared and
  // would keep the mark of the last CT-e.
  DM_.DACQR().Cancelada = cancelado;
  if (ImprimirDACTE) ImprimirDACTE();
  lista.ImprimirPDF();
}

// COM_TOMADOR picks which party's column holds the taker: 3, for instance, reads COD_DESTINATARIO.
// It needs an open row and gives an empty address when the value is outside 0 to 4, the code is
// null or the client is not found.
std::string TAcoesCte::EmailTomador() {
  const TDataSet& Q = Funcoes_.QCTe();
  static const char* const kCampos[] = {"COD_REMETENTE", "COD_EXPEDIDOR", "COD_RECEBEDOR", "COD_DESTINATARIO",
                                        "COD_TOMADOR"};
  const int tomador = Q.FieldByName("COM_TOMADOR").AsInteger();
  if (tomador < 0 || tomador > 4) return {};
  const auto cod = Q.FieldByName(kCampos[tomador]);
  if (cod.IsNull()) return {};
  // A query of its own, so the CT-e row stays open for the caller.
  TQuery c(DM_.TRAux(), "select EMAIL_CLI from CLIENTE where COD_CLI = :cod");
  c.ParamByName("cod") = cod.AsInteger();
  c.Open();
  return c.Eof() ? std::string() : pu::Trim(c.Field(0).AsString());
}

std::string TAcoesCte::CompactaArquivo(const std::vector<std::string>& arquivos, const std::string& chave,
                                       const std::string& pasta) {
  const std::string zip = pu::PathWithDelim(pasta) + pu::SafeFileName(chave + ".zip");
  platform::zip::TZipWriter w(zip);
  // Entries carry the bare file name, so the folders of the workstation do not appear in the
  // archive.
  for (const auto& a : arquivos) w.AddFile(pu::ExtractFileName(a), a);
  // The archive must be complete before its path is handed out to be attached.
  w.Close();
  return zip;
}

// Works in two passes: the first checks the rows and groups their files by address, the second
// packs and opens one message per group. No window opens until the first pass is through.
void TAcoesCte::btnEmailClick(const std::vector<int32_t>& Cods) {
  pacotes_.clear();
  if (Cods.empty() || !Carrega()) return;
  TDataSet& Q = Funcoes_.QCTe();
  // Every selected row must be one that can go, not only the current one;
  // then one bundle per taker, so no taker receives another's documents.
  struct TPacote {
    std::string para, chave;
    std::vector<std::string> arquivos;
  };
  std::vector<TPacote> pacotes;
  for (int32_t cod : Cods) {
    // A row that cannot be opened is skipped, while one not transmitted ends the whole action.
    if (!AbrirLinha(cod)) continue;
    if (!ChecaTransmitida()) return Q.Close();
    const std::string para = EmailTomador();
    auto p = std::find_if(pacotes.begin(), pacotes.end(), [&](const TPacote& x) { return x.para == para; });
    // Inserting may move the vector's elements, so the iterator is taken again from the result.
    if (p == pacotes.end()) p = pacotes.insert(pacotes.end(), TPacote{para, {}, {}});
    // The last row added to a bundle gives it its key, and so the name of its zip.
    p->chave = T(Q, "ENVIO_CHAVE");
    const std::string xml = Funcoes_.ArquivoXml(Q);
    if (pu::FileExists(xml)) p->arquivos.push_back(xml);
    // Kept by the workstation that sent it, perhaps: the clerk is told where
    // it was looked for before a message goes without it.
    else ai_.Inform("Arquivo não Encontrado", kEmissaoSemAcento, TDialogKind::Info2, DetalheArquivoNaoEncontrado(xml));
    const std::string pdf = Funcoes_.ArquivoPdf(Q);
    // A missing PDF is left out without a word, unlike the XML.
    if (!pdf.empty()) p->arquivos.push_back(pdf);
    Q.Close();
  }
  // The bundles live in a private folder of their own, gone when the windows close.
  QTemporaryDir pasta;
  for (const auto& p : pacotes) {
    std::vector<std::string> anexos;
    // With no files or no temporary folder the message still opens, only without an attachment.
    if (!p.arquivos.empty() && pasta.isValid()) {
      const std::string zip = CompactaArquivo(p.arquivos, p.chave, pasta.path().toStdString());
      pacotes_.push_back(zip);
      if (pu::FileExists(zip)) anexos.push_back(zip);
    }
    if (AbrirEmail) AbrirEmail(p.para, anexos);
    // Deleted as soon as AbrirEmail returns, so the hook must be done with the files by then.
    for (const auto& a : anexos) std::remove(a.c_str());
  }
}

void TAcoesCte::btnDownloadClick(int32_t Cod) {
  if (!AbrirLinha(Cod)) return;
  TDataSet& Q = Funcoes_.QCTe();
  if (Inutilizada()) return Q.Close();
  const bool transmitida = T(Q, "ENVIO_STATUS_TRANSMITIDA") == "S";
  const std::string chave = T(Q, "ENVIO_CHAVE");
  // A transmitted status is required here; a key without it sends the user to the consultation,
  // which can correct the row.
  if (!transmitida) {
    Q.Close();
    if (chave.empty()) return ai_.Inform("CTe Não Transmitido", kEmissor, TDialogKind::Info);
    return ai_.Inform("CT-e Já com chave mas sem STATUS de transmissão, efetue a consulta do CT-e para corrigir!",
                      kEmissor, TDialogKind::Info);
  }
  Q.Close();
  if (!Carrega() || !AbrirLinha(Cod)) return;
  // A file already in place is not overwritten.
  if (pu::FileExists(Funcoes_.ArquivoXml(Q))) {
    Q.Close();
    return ai_.Inform("Já existe um XML na pasta para o CT-e selecionado!", kEmissor, TDialogKind::Info);
  }
  auto& comp = DM_.CTe();
  auto& lista = comp.Conhecimentos();
  auto& consulta = comp.WebServices().Consulta();
  // First what the authority holds, with no document loaded, so nothing is
  // attached to or saved from a rebuild before it is known to be the same.
  lista.Clear();
  try {
    consulta.SetCTeChave(chave);
    Rede(kConsultando, [&] { consulta.Executar(); });
  } catch (...) {
    Q.Close();
    throw;
  }
  if (consulta.cStat != 100) return Q.Close();
  // Copied now, because consulta runs again further down.
  const std::string digValAutorizado = consulta.protCTe().digVal;
  // Fills the sending date and time from the authority's receipt only where the row has no date,
  // so a recorded one stays.
  if (Q.FieldByName("ENVIO_DATA").IsNull() && !consulta.DhRecbto.IsZero()) {
    const auto p = pu::DecodeDateTime(consulta.DhRecbto);
    Q.Edit();
    Q.SetField("ENVIO_DATA", QDate(p.Year, p.Month, p.Day));
    Q.SetField("ENVIO_HORA", QTime(p.Hour, p.Minute, p.Second));
    Q.Post();
  }
  Q.Close();
  if (!Funcoes_.PreencheDadosCte(Cod)) return;
  {
    // Signing would save the rebuild under the authorised name before it is
    // known to be the same document: only processed documents are saved here.
    const pu::TScopedValue soProcessados(comp.Configuracoes().Arquivos().SalvarApenasCTeProcessados, true);
    // The order matters: the XML is generated first, and the digest compared below exists only
    // after signing.
    lista.GerarCTe();
    lista.Assinar();
  }
  auto& c = lista.Items(0);
  const std::string digest = c.CTe().signature.DigestValue;
  // The digest is computed over the signed content, so equal values mean the rebuild matches what
  // was authorised. An empty one from the authority is refused too, since it would prove nothing.
  if (digValAutorizado.empty() || digest != digValAutorizado) {
    ai_.Inform("O XML refeito não é o autorizado: o resumo (DigestValue) difere do protocolo, e o arquivo não foi "
               "gravado.",
               kEmissor, TDialogKind::Info2, "Autorizado: " + digValAutorizado + "\r\nRefeito: " + digest);
    return;
  }
  // The same document: the consultation now seals it with its protocol.
  consulta.SetCTeChave(chave);
  // Unlike the first consultation, this one runs with the rebuilt document loaded.
  Rede(kConsultando, [&] { consulta.Executar(); });
  ai_.Informa(c.CTe().procCTe.nProt, kEmissor);
  // The row was closed before the rebuild and is opened again just to get the file's path.
  if (!AbrirLinha(Cod)) return;
  const std::string arquivo = Funcoes_.ArquivoXml(Q);
  Q.Close();
  c.GravarXML(pu::ExtractFileName(arquivo), pu::ExtractFilePath(arquivo));
}

// A row that cannot be opened is told the same way as one without a key. Neither the parameters
// nor the network are needed.
void TAcoesCte::c1Click(int32_t Cod) {
  std::string chave;
  if (AbrirLinha(Cod)) {
    chave = T(Funcoes_.QCTe(), "ENVIO_CHAVE");
    Funcoes_.QCTe().Close();
  }
  if (chave.empty()) return ai_.Inform("CT-e sem chave!", kEmissor, TDialogKind::Erro);
  if (CopiarTexto) CopiarTexto(chave);
  ai_.Inform("A chave do CT-e foi copiada!", kEmissor, TDialogKind::Info);
}

void TAcoesCte::btnCartaClick(int32_t Cod) {
  if (Cod <= 0) return;
  const std::string modo = pu::Trim(DM_.LeIni(platform::db::kLocalIniFile, "ConfiguracaoLocal", "CARTACORRECAONOVO"));
  // Only an N in the local settings picks the old editor; any other value, or none, opens the
  // newer window.
  if (modo == "N") {
    if (EditarCartaAntiga) EditarCartaAntiga(Cod, data::iEmp);
  } else if (AbrirCartaCorrecao) {
    AbrirCartaCorrecao(Cod);
  }
}

}  // namespace app
