/*
 * Carries out the actions on one CT-e OS row: consult, cancel, print, mail and void its number,
 * plus the service status query. An action typically loads the parameters, reads the row through
 * Linha, finds its XML through Arquivo and then works on the component shared through DM_.CTe(),
 * whose document list must be cleared before a file is loaded. Calls to the authority go through
 * OS_.Transmitir, and their answers are read from the web service objects once RodaRede returns. A
 * cancellation does not write the row itself; it ends in a consultation, which does.
 */
#include "issuing/cteos/acoes_cteos.h"

#include <QDate>

#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/ws/consulta.h"
#include "cte/ws/evento.h"
#include "cte/ws/inutilizacao.h"
#include "cte/ws/servicos.h"
#include "cte/ws/webservice.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/acoes_cte.h"
#include "issuing/cteos/dm_cteos.h"
#include "platform/db/query.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/mensagens.h"

namespace app {

namespace pu = platform::util;
using data::TDialogKind;
using platform::db::TQuery;

namespace {

constexpr const char* kEmissor = "Emissor de CTe";
constexpr const char* kEmissorOS = "Emissor de CTe-OS";
constexpr const char* kFuncao = "CT2";
constexpr const char* kJustificaCancel = "CTE-OS Emitida com erros";
constexpr const char* kJustificaInutiliza = "CTE NÃO ENVIADA POR PROBLEMAS TÉCNICOS";

}  // namespace

// Snapshot of the CTE_OS columns the actions need. A null NUMERO leaves numero empty and a null
// DH_EMISS leaves emissao invalid, two cases that btnInutilizarClick tests for.
struct TAcoesCTeOS::TLinha {
  std::string chave, protocolo, email, numero;
  int32_t status = 0, serie = 0;
  QDate emissao;
};

// The defaults are hooks that can be replaced; they capture this, so they are valid only while
// this object lives. AbrirEmail gets no default here, and without one btnEmailClick ends without
// opening anything.
TAcoesCTeOS::TAcoesCTeOS(data::TDM& DM, TDMCTeOS& DMCTeOS, IAskInform& ai) : DM_(DM), OS_(DMCTeOS), ai_(ai) {
  CarregaParametros = [this] { return DM_.CarregaParametros(true); };
  Acesso = [this](const std::string& f, const std::string& t) { return DM_.Acesso(f, t); };
  ImprimirDACTE = [this] { DM_.CTe().Conhecimentos().Imprimir(); };
}

bool TAcoesCTeOS::Carrega() {
  if (CarregaParametros && !CarregaParametros()) return false;
  // Every CT-e OS action speaks model 67 whoever loaded the component last.
  DM_.CTe().Configuracoes().Geral().SetModeloDF(cte::TModeloCTe::moCTeOS);
  // Model and version are set after the parameters are loaded, so that nothing the loader sets for
  // them can prevail.
  DM_.CTe().Configuracoes().Geral().SetVersaoDF(cte::TVersaoCTe::ve400);
  return true;
}

bool TAcoesCTeOS::Linha(int32_t cod, TLinha& l) {
  auto& tr = DM_.Conec().Transaction("UniAcoesOS");
  bool achou = false;
  tr.Run([&] {
    // The left join keeps the document when TOMADOR has no matching client; only the mail address
    // is then empty. The filter on COD_EMP limits the search to the current company.
    TQuery q(tr,
             "select o.CHAVE, o.PROTOCOLO, coalesce(o.STATUS, 0), o.SERIE, o.NUMERO, o.DH_EMISS, c.EMAIL_CLI "
             "from CTE_OS o left join CLIENTE c on c.COD_CLI = o.TOMADOR where o.COD_EMP = :cod_emp and o.COD = :cod");
    q.ParamByName("cod_emp") = data::iEmp;
    q.ParamByName("cod") = cod;
    q.Open();
    if (q.Eof()) return;
    achou = true;
    l.chave = pu::Trim(q.Field(0).AsString());
    l.protocolo = pu::Trim(q.Field(1).AsString());
    l.status = q.Field(2).AsInteger(0);
    l.serie = q.Field(3).AsInteger(0);
    l.numero = q.Field(4).IsNull() ? std::string() : std::to_string(q.Field(4).AsInteger(0));
    if (!q.Field(5).IsNull()) l.emissao = q.Field(5).AsDate();
    l.email = pu::Trim(q.Field(6).AsString());
  });
  return achou;
}

// An empty result means the user has already been told which file was sought, so callers just
// return.
std::string TAcoesCTeOS::Arquivo(const TLinha& l) {
  std::string procurado;
  const std::string a = ArquivoCTeOS(DM_, l.chave, l.emissao, &procurado);
  if (a.empty())
    ai_.Inform("Arquivo não Encontrado", "Emissao de CTe-OS", TDialogKind::Erro, DetalheArquivoNaoEncontrado(procurado));
  return a;
}

void TAcoesCTeOS::btnStatusClick() {
  if (!Carrega()) return;
  auto& s = DM_.CTe().WebServices().StatusServico();
  services::RodaRede(OS_.Transmitir, "Consultando Status do Serviço...", [&] { s.Executar(); });
  std::string detalhe;
  for (const auto& linha : LinhasStatusServico(s)) detalhe += linha + "\r\n";
  // A cStat of 0 is taken as no answer from the authority, so the SSL advice is shown in place of
  // a reason.
  if (s.cStat != 0)
    ai_.Inform("Operação Concluida :\r" + s.xMotivo, std::string(kTituloAplicacao), TDialogKind::Info2, detalhe);
  else
    ai_.Inform(data::kConselhoSSL, std::string(kTituloAplicacao), TDialogKind::Info2, detalhe);
}

void TAcoesCTeOS::btnConsultarClick(int32_t cod) {
  if (!Carrega()) return;
  TLinha l;
  if (!Linha(cod, l)) return;
  if (l.chave.empty()) return ai_.Inform("CTe-OS sem chave de acesso!", kEmissor, TDialogKind::Info);
  const std::string arquivo = Arquivo(l);
  if (arquivo.empty()) return;
  auto& comp = DM_.CTe();
  auto& lista = comp.Conhecimentos();
  // The list is shared with the other actions; clearing it keeps Items(0) below from being a
  // document left by an earlier one.
  lista.Clear();
  lista.LoadFromFile(arquivo);
  auto& consulta = comp.WebServices().Consulta();
  consulta.SetCTeChave(l.chave);
  services::RodaRede(OS_.Transmitir, "Consultando CTe-OS...", [&] { consulta.Executar(); });
  const int cStat = consulta.cStat;
  const std::string motivo = pu::Trim(consulta.XMotivo);
  // No answer or an error never takes an authorised or cancelled row back.
  OS_.GravaConsulta(cod, cStat);
  if (lista.Count() > 0) {
    lista.GravarXML();
    // This save names the folder and file the document was loaded from, so the copy Arquivo found
    // is the one rewritten after the consultation.
    lista.Items(0).GravarXML(pu::ExtractFileName(arquivo), pu::ExtractFilePath(arquivo));
  }
  if (cStat != 0) ai_.Inform(std::to_string(cStat) + ": " + motivo, kEmissorOS, TDialogKind::Info);
  else ai_.Inform(data::kConselhoSSL, kEmissorOS, TDialogKind::Info2, "0: " + motivo);
}

void TAcoesCTeOS::btnCancelarClick(int32_t cod) {
  if (!Carrega()) return;
  TLinha l;
  if (!Linha(cod, l)) return;
  // Cancelling cannot be undone: it takes the right to delete on the screen.
  if (Acesso && !Acesso(kFuncao, "E")) {
    Mostra(ai_, Mensagem::SemPermissao);
    return;
  }
  // Linha reads a null STATUS as 0, so a document that was never sent is refused here too.
  if (l.status != 100) return ai_.Inform("CTe-OS Não está autorizada", kEmissor, TDialogKind::Info);
  if (!ai_.Ask("Tem certeza que deseja cancelar este CTe-OS?", "CANCELAMENTO - CTe-OS")) return;
  const std::string arquivo = Arquivo(l);
  if (arquivo.empty()) return;
  auto& comp = DM_.CTe();
  FilaCancelamento(comp, arquivo, kJustificaCancel);
  bool ok = false;
  // Only the send is guarded: an exception while FilaCancelamento prepares the event goes to the
  // caller. After a failed send the row is untouched, since no consultation follows.
  try {
    services::RodaRede(OS_.Transmitir, "Cancelando CTe-OS...", [&] { ok = comp.EnviarEvento(1); });
  } catch (const std::exception& e) {
    auto& ret = comp.WebServices().EnvEvento();
    ai_.Inform(FalhaDoEvento(ret.cStat, ret.Msg(), e.what()), "Emissão de CT-e", TDialogKind::Erro, e.what());
    return;
  }
  // 135 is the authority's code for an event registered and linked to its document. The
  // consultation then fetches the new situation and hands it to GravaConsulta, which is how the
  // row learns of the cancellation.
  if (ok && comp.WebServices().EnvEvento().cStat == 135) btnConsultarClick(cod);
}

void TAcoesCTeOS::btnImprimirClick(int32_t cod) {
  if (!Carrega()) return;
  TLinha l;
  if (!Linha(cod, l)) return;
  const std::string arquivo = Arquivo(l);
  if (arquivo.empty()) return;
  auto& lista = DM_.CTe().Conhecimentos();
  lista.Clear();
  lista.LoadFromFile(arquivo);
  // The report object is shared, so both values are assigned on every print, before printing
  // starts; otherwise the mark or protocol of the previous document would carry over.
  DM_.DACQR().Cancelada = l.status == 101 || l.status == 102;
  DM_.DACQR().Protocolo = l.protocolo;
  if (ImprimirDACTE) ImprimirDACTE();
  lista.ImprimirPDF();
}

void TAcoesCTeOS::btnEmailClick(int32_t cod) {
  if (!Carrega()) return;
  TLinha l;
  if (!Linha(cod, l)) return;
  if (l.chave.empty()) return ai_.Inform("CTe-OS sem chave de acesso!", kEmissor, TDialogKind::Info);
  const std::string xml = Arquivo(l);
  if (xml.empty()) return;
  std::vector<std::string> anexos{xml};
  const std::string nome = l.chave + "-cte.pdf";
  // The PDF is sought first in the folder for the issue date and model 67, then in the printer's
  // folder, and the first one found is attached. With neither, the message goes with the XML
  // alone.
  const std::string datado = pu::PathWithDelim(DM_.GetPathPDF(l.emissao, 67)) + nome;
  const std::string impressora = pu::PathWithDelim(DM_.DACQR().GetPathPDF()) + nome;
  if (pu::FileExists(datado)) anexos.push_back(datado);
  else if (pu::FileExists(impressora)) anexos.push_back(impressora);
  if (AbrirEmail) AbrirEmail(l.email, anexos);
}

void TAcoesCTeOS::btnInutilizarClick(int32_t cod) {
  TLinha l;
  // A row without a number has nothing to void, so the action ends silently. Unlike in the other
  // actions, the parameters are loaded only after the user confirms.
  if (!Linha(cod, l) || l.numero.empty()) return;
  if (Acesso && !Acesso(kFuncao, "E")) {
    Mostra(ai_, Mensagem::SemPermissao);
    return;
  }
  if (!ai_.Ask("Tem certeza de que deseja inutilizar o número " + l.numero + "?", "Inutilizaçao")) return;
  if (!Carrega()) return;
  auto& inu = DM_.CTe().WebServices().Inutilizacao();
  inu.Clear();
  inu.CNPJ = pu::OnlyNumber(data::sCNPJEmpresa);
  inu.Modelo = 67;
  inu.Serie = l.serie;
  // The year comes from the issue date, so a number from last December voided in January still
  // goes under its own year; the current year serves only when the row has no date.
  inu.Ano = l.emissao.isValid() ? l.emissao.year() : QDate::currentDate().year();
  inu.NumeroInicial = pu::StrToIntDef(l.numero, 0);
  // First and last are equal, so the request covers this one number: row 57 asks for 57 to 57.
  inu.NumeroFinal = inu.NumeroInicial;
  inu.SetJustificativa(kJustificaInutiliza);
  // At layout 4.00 the component refuses the service before sending: its
  // message goes to the caller's error box.
  services::RodaRede(OS_.Transmitir, "Inutilizando numeração...", [&] { inu.Executar(); });
  // Both codes bring the row to STATUS 102 with the protocol received; any other answer leaves it
  // as it was. If Executar throws, neither this update nor the message below is reached.
  if (inu.cStat == 102 || inu.cStat == 256) {
    auto& tr = DM_.Conec().Transaction("UniAcoesOS");
    tr.Run([&] {
      TQuery u(tr, "update CTE_OS set STATUS = 102, PROTOCOLO = :protocolo where COD_EMP = :cod_emp and COD = :cod");
      u.ParamByName("protocolo") = inu.Protocolo;
      u.ParamByName("cod_emp") = data::iEmp;
      u.ParamByName("cod") = cod;
      u.ExecSQL();
    });
  }
  ai_.Inform(std::to_string(inu.cStat) + "-" + inu.xMotivo, "Inutilizaçao", TDialogKind::Info);
}

}  // namespace app
