/*
 * Keeps the correction texts of one CT-e OS as rows of CTE_OS_CCE and sends them to the authority
 * as a single event. One dataset holds the rows: a text is inserted or edited there, posted, and
 * found again by its sequence after the query reopens. Sending saves what is being typed, loads
 * the document's XML, builds the event from the stored texts, transmits it and marks the current
 * row as sent last. The CT-e component belongs to TDM and is shared, so its model has to be set
 * before a folder is asked for or an event is built.
 */
#include "issuing/cteos/carta/carta_cteos.h"

#include <QDateTime>
#include <vector>

#include "cte/component.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/carta/evento_carta.h"
#include "platform/db/query.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/ask_inform.h"

namespace app {

namespace pu = platform::util;
using data::TDialogKind;
using platform::db::TDataSet;
using platform::db::TDataSetState;
using platform::db::TQuery;

namespace {
// Every text of a CT-e OS letter corrects the observation field.
constexpr const char* kGrupo = "compl";
constexpr const char* kCampo = "xObs";
}  // namespace

TCartaCorrecaoCTeOSLogic::TCartaCorrecaoCTeOSLogic(data::TDM& dm, IAskInform& ai, std::function<int32_t()> CodCTeOS)
    : dm_(dm), ai_(ai), codCTeOS_(std::move(CodCTeOS)) {
  cartas_ = std::make_unique<TDataSet>(
      dm_.TRPrinc(),
      "select C.COD, C.COD_EMP, C.SEQ, C.VALOR, C.NUMERO, C.STATUS, C.DH_ENV, "
      "case when coalesce(C.STATUS, 0) = 1 then 'ENVIADO' else 'NAO ENVIADO' end DESC_STATUS "
      "from CTE_OS_CCE C where C.COD = :cod and C.COD_EMP = :cod_emp order by C.SEQ desc");
  // COD, COD_EMP and SEQ together identify a letter, so they must stay in the select for a post to
  // reach its row.
  cartas_->SetUpdateTable("CTE_OS_CCE", {"COD", "COD_EMP", "SEQ"});
  cartas_->AfterInsert = [this](TDataSet& q) {
    const int32_t cod = codCTeOS_();
    // The sequence runs per document and company: with letters 1 and 2 stored the new one gets 3,
    // and with none COALESCE turns the null maximum into 0, giving 1.
    TQuery s(dm_.TRAux(),
             "SELECT (COALESCE(MAX(SEQ),0) + 1) PROX FROM CTE_OS_CCE WHERE COD=:COD AND COD_EMP=:COD_EMP");
    s.ParamByName("COD") = cod;
    s.ParamByName("COD_EMP") = data::iEmp;
    s.Open();
    q.SetField("SEQ", s.Field(0).AsInteger());
    q.SetField("COD", cod);
    q.SetField("COD_EMP", data::iEmp);
  };
  // A sent letter is frozen: editing it is given up at once.
  cartas_->AfterEdit = [](TDataSet& q) {
    if (q.FieldByName("STATUS").AsInteger() == 1) q.Cancel();
  };
  // Both hooks are defaults that the owner may replace; an empty one skips its step, since the
  // callers test it first.
  Acesso = [this](const std::string& f, const std::string& t) { return dm_.Acesso(f, t); };
  ImprimirEvento = [this] {
    dm_.CTe().ImprimirEvento();
    dm_.CTe().ImprimirEventoPDF();
  };
}

TCartaCorrecaoCTeOSLogic::~TCartaCorrecaoCTeOSLogic() = default;

void TCartaCorrecaoCTeOSLogic::Abrir(int32_t seq) {
  // The query is closed first and its parameters are read anew, because the screen behind
  // `codCTeOS_` may have moved to another CT-e OS since the last opening.
  cartas_->Close();
  cartas_->ParamByName("cod") = codCTeOS_();
  cartas_->ParamByName("cod_emp") = data::iEmp;
  cartas_->Open();
  // Sequences start at 1, so 0 means there is no letter to return to and the cursor stays where
  // the opening left it.
  if (seq > 0) cartas_->Locate("SEQ", seq);
}

void TCartaCorrecaoCTeOSLogic::FormShow() { Abrir(); }

bool TCartaCorrecaoCTeOSLogic::Editando() const {
  const auto s = cartas_->State();
  return s == TDataSetState::dsInsert || s == TDataSetState::dsEdit;
}

void TCartaCorrecaoCTeOSLogic::btnNovoClick() {
  if (!cartas_->Active()) Abrir();
  if (Editando()) return;
  // A request to the window, which moves the focus after the action and clears the field.
  Foco = "valor";
  cartas_->Insert();
}

bool TCartaCorrecaoCTeOSLogic::btnSalvarClick() {
  if (!Editando()) return false;
  // A text of blanks counts as empty; the dataset stays in insert or edit, so the user goes on in
  // the same letter.
  if (pu::Trim(cartas_->FieldByName("VALOR").AsString()).empty()) {
    ai_.Inform("Digite algo para correção!", "Carta de Correção", TDialogKind::Info);
    Foco = "valor";
    return false;
  }
  // Read before the post because reopening loses the position: the newest letter comes first, and
  // saving letter 1 of 3 would otherwise leave the cursor on 3.
  const int32_t seq = cartas_->FieldByName("SEQ").AsInteger();
  cartas_->Post();
  Abrir(seq);
  return true;
}

void TCartaCorrecaoCTeOSLogic::btnCancelarClick() {
  if (Editando()) cartas_->Cancel();
}

TCartaCorrecaoCTeOSLogic::TCTeOS TCartaCorrecaoCTeOSLogic::LerCTeOS() {
  TCTeOS os;
  TQuery q(dm_.TRAux(), "select CHAVE, STATUS, DH_EMISS from CTE_OS where COD_EMP = :cod_emp and COD = :cod");
  q.ParamByName("cod_emp") = data::iEmp;
  q.ParamByName("cod") = codCTeOS_();
  q.Open();
  // A missing row returns the defaults (not found, empty key, status 0), which btnEnviarClick
  // refuses.
  if (q.Eof()) return os;
  os.achou = true;
  os.chave = pu::Trim(q.FieldByName("CHAVE").AsString());
  os.status = q.FieldByName("STATUS").AsInteger();
  // A null issue date leaves `emissao` zero, and ArquivoCTeOS then takes the current month's
  // folder.
  if (!q.FieldByName("DH_EMISS").IsNull()) os.emissao = q.FieldByName("DH_EMISS").AsTDateTime();
  return os;
}

// The model decides the folders' literal and the event's layout.
void TCartaCorrecaoCTeOSLogic::PreparaComponente() {
  dm_.CTe().Configuracoes().Geral().SetModeloDF(cte::TModeloCTe::moCTeOS);
}

// Where the send saved it: the CT-e OS folder of the issue month.
std::string TCartaCorrecaoCTeOSLogic::ArquivoCTeOS(const TCTeOS& os) {
  // Without a key there is no file name to form, so the path comes back empty. Callers must have
  // run PreparaComponente before this, as the folder depends on the model.
  if (os.chave.empty()) return {};
  const std::string pasta = dm_.CTe().Configuracoes().Arquivos().GetPathCTe(
      os.emissao.IsZero() ? pu::Now() : os.emissao, pu::OnlyNumber(data::sCNPJEmpresa), "", 67);
  return pu::PathWithDelim(pasta) + os.chave + "-cte.xml";
}

std::string TCartaCorrecaoCTeOSLogic::ArquivoCTeOS() {
  PreparaComponente();
  return ArquivoCTeOS(LerCTeOS());
}

std::string TCartaCorrecaoCTeOSLogic::ArquivoEvento() {
  PreparaComponente();
  const auto& Q = *cartas_;
  const pu::TDateTime enviada =
      Q.FieldByName("DH_ENV").IsNull() ? pu::TDateTime() : Q.FieldByName("DH_ENV").AsTDateTime();
  return ArquivoEventoCarta(dm_.CTe(), LerCTeOS().chave, Q.FieldByName("SEQ").AsInteger(), enviada);
}

void TCartaCorrecaoCTeOSLogic::btnEnviarClick() {
  PreparaComponente();
  if (Acesso && !Acesso("CT2", "A"))
    return ai_.Inform("Você não tem permissão para esta função", "Murvalta - Permissões", TDialogKind::Info);
  auto& Q = *cartas_;
  if (!Q.Active()) Abrir();
  if (Q.IsEmpty()) {
    ai_.Inform("Digite algo para correção!", "Carta de Correção", TDialogKind::Info);
    Foco = "valor";
    return;
  }
  // A row being edited needs no status test here: AfterEdit cancels the edit of a sent letter, so
  // one still in edit or insert is unsent.
  if (!Editando() && Q.FieldByName("STATUS").AsInteger() == 1)
    return ai_.Inform("Carta já foi enviada", "Carta de correção enviada", TDialogKind::Info);
  // Only an authorised document takes a correction (a cancelled one no more).
  const TCTeOS os = LerCTeOS();
  if (!os.achou || os.status != 100 || os.chave.empty())
    return ai_.Inform("Não possível corrigir nota que não esteja autorizada na SEFAZ.", "Aviso !", TDialogKind::Info);
  // Asked before the save, so that a "no" leaves the text still being edited and nothing posted.
  if (!ai_.Ask("Enviar a carta de correção?", "Envido - Carta de Correção")) return;
  // The event's texts come from the table, so the pending one must be posted first; a blank one is
  // refused and stops the send. Saving returns to the same letter, which keeps the sequence read
  // next correct.
  if (Editando() && !btnSalvarClick()) return;
  const int32_t seq = Q.FieldByName("SEQ").AsInteger();

  const std::string xml = ArquivoCTeOS(os);
  if (!CarregaDocumentoCarta(dm_.CTe(), ai_, xml)) return;

  // Every text of the CT-e OS goes in the letter, sent ones too: a later
  // letter replaces the earlier ones at the authority.
  std::vector<TItemCarta> itens;
  // A query of its own, so that the cursor of `cartas_` stays on the letter that is marked as sent
  // further down.
  TQuery linhas(dm_.TRAux(),
                "select VALOR, NUMERO from CTE_OS_CCE where COD = :cod and COD_EMP = :cod_emp order by SEQ");
  linhas.ParamByName("cod") = codCTeOS_();
  linhas.ParamByName("cod_emp") = data::iEmp;
  linhas.Open();
  for (; !linhas.Eof(); linhas.Next())
    itens.push_back({kGrupo, kCampo, linhas.FieldByName("VALOR").AsString(), linhas.FieldByName("NUMERO").AsString()});
  linhas.Close();
  // With letters 1, 2 and 3 stored and 3 current, the event carries three texts under sequence 3.
  MontaEventoCarta(dm_.CTe(), os.chave, seq, itens);
  // The letter is listed at the moment its event carries: the state's wall clock.
  const auto enviada = dm_.CTe().EventoCTe().Evento.Items(0).InfEvento.dhEvento;
  // An exception here leaves before the row is touched, so the letter stays unsent and can be sent
  // again.
  EnviaEventoCarta(dm_.CTe(), Transmitir);

  // Marks just the current letter, though the event carried the others too. DH_ENV is also what
  // ArquivoEvento later passes on to find the event's file.
  Q.Edit();
  Q.SetField("STATUS", 1);
  Q.SetField("DH_ENV", platform::db::ToVariant(enviada).toDateTime());
  Q.Post();
  Abrir(seq);
  // Printing comes after the post, so a failing print cannot undo the sent mark.
  if (ImprimirEvento) ImprimirEvento();
}

void TCartaCorrecaoCTeOSLogic::btnImprimirClick() {
  PreparaComponente();
  auto& Q = *cartas_;
  // `Active` is tested first, before a field is read; an open edit is refused as well, since its
  // text is not the registered one.
  if (!Q.Active() || Q.IsEmpty() || Editando() || Q.FieldByName("STATUS").AsInteger() != 1)
    return ai_.Inform("Carta ainda não enviada", "Sem carta de correção", TDialogKind::Info);
  const TCTeOS os = LerCTeOS();
  // The document goes into the component before the event is loaded and printed; if it can't be
  // loaded, the click ends here.
  if (!CarregaDocumentoCarta(dm_.CTe(), ai_, ArquivoCTeOS(os))) return;
  const std::string evento = ArquivoEvento();
  if (!pu::FileExists(evento))
    return ai_.Inform("XML do CCe não encontrado", "Arquivo não encontrado", TDialogKind::Erro, evento);
  CarregaEventoCarta(dm_.CTe(), evento);
  if (ImprimirEvento) ImprimirEvento();
}

}  // namespace app
