/*
 * Keeps the list of manifests, their detail grids and the button handlers of the window. The
 * status of the current row governs editing: Trava copies it to the grids, BarraMDFe takes buttons
 * away and AfterEdit cancels an edit of a sent manifest. The details are closed when the list
 * moves and opened by AbrirGrades for the current code. Handlers that act on a manifest get its
 * code from CodigoPara, run the action inside Protegido and, where the row may have changed,
 * finish with AtualizaLinha, which rereads the list and returns to the same manifest.
 */
#include "issuing/mdfe/cad_mdfe.h"

#include <QDateTime>

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"
#include "issuing/mdfe/acoes_mdfe.h"
#include "platform/db/query.h"
#include "platform/util/text/text.h"

namespace app {

namespace pu = platform::util;
using platform::db::TDataSet;
using platform::db::TDataSetState;
using platform::db::TQuery;

// A status without a case, such as 2, gives an empty text; CorStatusMDFe has the same cases, so a
// new status must be added to both.
const char* MsgStatusMDFe(int status) {
  switch (status) {
    case 0: return "Não Enviada";
    case 1: return "Em Trânsito";
    case 3: return "Encerrada";
    case 4: return "Cancelada";
    default: return "";
  }
}

const char* CorStatusMDFe(int status) {
  switch (status) {
    case 0: return "blue";
    case 1: return "green";
    case 3: return "gray";
    case 4: return "red";
    default: return "";
  }
}

// ---- detail grids ----------------------------------------------------------

TGradeMDFe::TGradeMDFe(data::TDM& dm, std::string tabela, std::string pai, std::string sql)
    : dm_(dm), tabela_(std::move(tabela)), pai_(std::move(pai)) {
  q_ = std::make_unique<TDataSet>(dm.TRPrinc(), std::move(sql));
  // These columns identify the row for updates and deletes. CIOT rows have an id of their own; in
  // the other tables a row is known by its parent and ORDEM, so ORDEM must not repeat within one
  // manifest.
  if (tabela_ == "MDFE_NEW_CIOT")
    q_->SetUpdateTable(tabela_, {"ID_MDFE_CIOT"});
  else
    q_->SetUpdateTable(tabela_, {pai_, "ORDEM"});
}

TGradeMDFe::~TGradeMDFe() = default;

// A code of 0 or less leaves the grid closed, and Adiciona then refuses to insert. That is how a
// list with no current manifest is handled.
void TGradeMDFe::Abrir(int codigo) {
  q_->Close();
  codigo_ = codigo;
  if (codigo <= 0) return;
  q_->ParamByName("COD") = codigo;
  // Of the four detail queries only the CIOT one has this parameter.
  if (tabela_ == "MDFE_NEW_CIOT") q_->ParamByName("COD_EMP") = data::iEmp;
  q_->Open();
}

void TGradeMDFe::Fechar() {
  q_->Close();
  codigo_ = 0;
}

// Returns false both when the grid is locked or closed and when the row is refused or fails; only
// a database failure is reported through Falha.
bool TGradeMDFe::Adiciona(const std::vector<std::pair<std::string, QVariant>>& valores) {
  if (!Editavel || !q_->Active() || codigo_ <= 0) return false;
  try {
    q_->Append();
    q_->SetField(pai_, codigo_);
    for (const auto& [campo, v] : valores) q_->SetFieldValue(campo, v);
    // The check runs on the filled but unposted row, so a refusal only has to cancel the insert
    // and nothing reaches the table.
    if (AntesGravar && !AntesGravar(*q_)) {
      q_->Cancel();
      return false;
    }
    // An ORDEM supplied in valores is kept; otherwise it is worked out among the rows of this
    // parent alone.
    if (q_->FieldByName("ORDEM").IsNull())
      q_->SetField("ORDEM", dm_.BuscaUltimoCodigo(tabela_, "ORDEM", pai_, {}, std::to_string(codigo_)));
    q_->Post();
    return true;
  } catch (const std::exception& e) {
    // The exception may come before the insert began or from the Post itself. Only a pending
    // insert is cancelled, so the grid is not left in insert state.
    if (q_->State() == TDataSetState::dsInsert) q_->Cancel();
    if (Falha) Falha(e);
    return false;
  }
}

bool TGradeMDFe::Exclui() {
  if (!Editavel || !q_->Active() || q_->IsEmpty()) return false;
  try {
    q_->Delete();
    return true;
  } catch (const std::exception& e) {
    if (Falha) Falha(e);
    return false;
  }
}

// ---- the window ------------------------------------------------------------

const char* const TCadMDFeLogic::kSql =
    "select M.*, V.PLACA as VEI_PLACA, F.NOME_FUN as FUNC_NOME_FUN, F.CPF_FUN as FUNC_CPF_FUN, "
    "F.TEL_FUN as FUNC_TEL_FUN from MDFE_NEW M "
    "left join VEICULOS V on V.COD_EMP = M.COD_EMP and V.COD = M.COD_VEIC "
    "left join FUNCIONARIO F on F.COD_FUN = M.COD_COND "
    "where M.COD_EMP = :COD_EMP and M.MODULO = 1";
// Always joined with a blank before it.
const char* const TCadMDFeLogic::kOrdem = " ORDER BY SERIE DESC, NUMERO DESC";

// The dataset's owner must be built before TCadNovoLogic, which receives *dono_. kSql already ends
// in a where clause, hence " AND " as the text that joins a filter to it.
TCadMDFeLogic::TCadMDFeLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(registry::internal::NovoDataSet(dm.TRPrinc(), std::string(kSql) + kOrdem, "MDFE_NEW",
                                                   {"CODIGO"})),
      TCadNovoLogic(dm, ai, *dono_,
                    {{"CODIGO", "Código"},
                     {"SERIE", "Série"},
                     {"NUMERO", "Número"},
                     {"DH_EMI", "Emissão"},
                     {"UF_INI", "UF Inicial"},
                     {"UF_FIM", "UF Final"},
                     {"CARGA_VALOR", "Valor"},
                     {"VEI_PLACA", "Placa Veículo"},
                     {"FUNC_NOME_FUN", "Condutor"},
                     {"FUNC_CPF_FUN", "CPF Condutor"},
                     {"FUNC_TEL_FUN", "Tel. Condutor"},
                     {"STATUS_GERAL", "Status"}},
                    std::string(data::funcoes::MDFe), kSql, " AND "),
      CTes(dm, "MDFE_NEW_CTE", "COD_CTE", "select * from MDFE_NEW_CTE where COD_CTE = :COD order by ORDEM"),
      DocsManuais(dm, "MDFE_NEW_MANUAL_DOCS", "COD_CTE",
                  "select * from MDFE_NEW_MANUAL_DOCS where COD_CTE = :COD order by ORDEM"),
      Percurso(dm, "MDFE_NEW_PERCURSO", "COD_MDFE",
               "select * from MDFE_NEW_PERCURSO where COD_MDFE = :COD order by ORDEM"),
      CIOT(dm, "MDFE_NEW_CIOT", "ID_MDFE",
           "select * from MDFE_NEW_CIOT where COD_EMP = :COD_EMP and ID_MDFE = :COD order by ID_MDFE_CIOT") {
  // Codes are unique across companies, and taken again when another
  // workstation took the same one first.
  dm.ChaveNova(QMDFe(), "MDFE_NEW", "CODIGO");
  QMDFe().ParamByName("COD_EMP") = data::iEmp;
  // Second barrier behind the buttons: any edit started on a row with status 1 or more is undone
  // at once, unless PodeEditar is raised, as btnConsultarClick does while it runs.
  QMDFe().AfterEdit = [this](TDataSet& q) {
    if (Status() >= 1 && !PodeEditar) {
      AI().Inform("MDFe não pode ser editado!", "MDFe", data::TDialogKind::Info);
      q.Cancel();
    }
  };
  // The route lists only the states in between: for a trip from SP to RJ, a row with SP or RJ is
  // refused. Both sides are trimmed so that padding cannot hide a match.
  Percurso.AntesGravar = [this](TDataSet& q) {
    const std::string uf = pu::Trim(q.FieldByName("UF").AsString());
    if (uf == pu::Trim(QMDFe().FieldByName("UF_INI").AsString()) ||
        uf == pu::Trim(QMDFe().FieldByName("UF_FIM").AsString())) {
      AI().Inform("Os Estados de Origem e Destino não podem conter no percurso!", "Não Informar",
                  data::TDialogKind::Info);
      return false;
    }
    return true;
  };
  for (auto* g : {&CTes, &DocsManuais, &Percurso, &CIOT}) g->Falha = [this](const std::exception& e) { Falha(e); };
}

// The handler captures this, and the dataset belongs to a base that is destroyed later, so it must
// not be able to call back into a logic already gone.
TCadMDFeLogic::~TCadMDFeLogic() { QMDFe().AfterEdit = nullptr; }

int TCadMDFeLogic::Codigo() const {
  auto& q = *dono_;
  if (!q.Active() || q.IsEmpty()) return 0;
  return q.FieldByName("CODIGO").AsInteger();
}

// Gives 0 for a closed or empty list too, the same value as an unsent manifest. Code that needs a
// real row must check Codigo() as well.
int TCadMDFeLogic::Status() const {
  auto& q = *dono_;
  if (!q.Active() || q.IsEmpty()) return 0;
  return q.FieldByName("STATUS_GERAL").AsInteger();
}

bool TCadMDFeLogic::Editavel() const { return Status() == 0; }

bool TCadMDFeLogic::CarregamentoLigado() const {
  auto& q = *dono_;
  return q.Active() && !q.IsEmpty() && q.FieldByName("TP_EMI").AsInteger() != 0;
}

registry::TBarra TCadMDFeLogic::BarraMDFe() const {
  registry::TBarra b = Barra();
  if (!Editavel()) b.alterar = b.excluir = false;
  return b;
}

// Checked here as well as in BarraMDFe, so that a call which does not come through the button
// cannot delete a sent manifest.
void TCadMDFeLogic::excluirClick() {
  if (!Editavel()) return;
  TCadNovoLogic::excluirClick();
}

void TCadMDFeLogic::FormShow() {
  try {
    QMDFe().Close();
    // Restores the full query, so a filter left by btnFiltroClick does not survive a new showing
    // of the window.
    QMDFe().SetSQL(std::string(kSql) + kOrdem);
    QMDFe().ParamByName("COD_EMP") = data::iEmp;
    QMDFe().Open();
  } catch (const std::exception& e) {
    Falha(e);
  }
  TCadNovoLogic::FormShow();
  Trava();
}

std::string TCadMDFeLogic::ExpressaoFiltro(const std::string& campo) const {
  // The joined columns: alias and column ("VEI_PLACA" is V.PLACA).
  if (campo.rfind("VEI_", 0) == 0) return "V." + campo.substr(4);
  // The filter cannot use the names given in the select list, so they are turned back into real
  // columns: FUNC_NOME_FUN becomes F.NOME_FUN, and a plain NUMERO becomes M.NUMERO.
  if (campo.rfind("FUNC_", 0) == 0) return "F." + campo.substr(5);
  return "M." + campo;
}

// The same prefixes as in ExpressaoFiltro, resolved to the table instead of its alias: VEI_PLACA
// gives VEICULOS and PLACA. A new joined column needs both methods to know its prefix.
registry::TCadNovoLogic::TOrigem TCadMDFeLogic::OrigemColuna(const std::string& campo) const {
  if (campo.rfind("VEI_", 0) == 0) return {"VEICULOS", campo.substr(4)};
  if (campo.rfind("FUNC_", 0) == 0) return {"FUNCIONARIO", campo.substr(5)};
  return TCadNovoLogic::OrigemColuna(campo);
}

void TCadMDFeLogic::btnFiltroClick(const std::string& filtro) {
  bool conhecida = false;
  // Busca_campo becomes part of the SQL text, where a parameter cannot stand, so it has to match a
  // listed column. The text searched for is bound as a parameter.
  for (const auto& c : Colunas()) conhecida = conhecida || c.field == Busca_campo;
  if (!conhecida) return;  // only the list's own columns
  try {
    auto& q = QMDFe();
    q.Close();
    // For VEI_PLACA the condition added is " AND V.PLACA like :param", followed by the usual
    // order. The company is bound again for the new statement.
    q.SetSQL(sqlBase_ + juncao_ + ExpressaoFiltro(Busca_campo) + " like :param" + kOrdem);
    q.ParamByName("COD_EMP") = data::iEmp;
    q.ParamByName("param") = StringSearch(filtro);
    q.Open();
  } catch (const std::exception& e) {
    Falha(e);
  }
}

void TCadMDFeLogic::DepoisInserir() {
  auto& q = QMDFe();
  // Dated by the issuer state's wall clock, as the wizard's manifest: the XML
  // writes it with that state's offset.
  q.SetField("DH_EMI", platform::db::ToVariant(DM().MDFe().DataHoraEmitente()).toDateTime());
  q.SetField("TP_EMI", 0);
  // MODULO and COD_EMP must match the where clause of kSql, or the new manifest would be missing
  // from the list once it is reread.
  q.SetField("MODULO", 1);
  q.SetField("MODELO", 58);
  q.SetField("COD_EMP", data::iEmp);
  // Status 0 is what keeps the new manifest open to editing.
  q.SetField("STATUS_GERAL", 0);
}

void TCadMDFeLogic::DepoisRolar() {
  // The details belong to one manifest: closed when the list moves.
  for (auto* g : {&CTes, &DocsManuais, &Percurso, &CIOT}) g->Fechar();
  // The row now current may have another status, so the grids' locks are set again.
  Trava();
}

void TCadMDFeLogic::Trava() {
  const bool e = Editavel();
  for (auto* g : {&CTes, &DocsManuais, &Percurso, &CIOT}) g->Editavel = e;
}

void TCadMDFeLogic::AbrirGrades() {
  Trava();
  const int c = Codigo();
  for (auto* g : {&CTes, &DocsManuais, &Percurso}) g->Abrir(c);
  if (c > 0) CIOT.Abrir(c);
}

std::vector<std::string> TCadMDFeLogic::TodosCTes() {
  std::vector<std::string> r;
  auto& tr = DM().TRAux();
  tr.Run([&] {
    // A null cancellation flag has to be accepted explicitly: in SQL null <> 'S' is not true, and
    // CT-es never cancelled would drop out of the list.
    TQuery q(tr, "select C.ENVIO_CHAVE from CTE C where C.COD_EMP = :COD_EMP and C.ENVIO_STATUS_TRANSMITIDA = 'S' "
                 "and (C.ENVIO_STATUS_CANCELADO is null or C.ENVIO_STATUS_CANCELADO <> 'S') and C.PROTOCOLO is not "
                 "null and C.PROTOCOLO <> '' order by C.SERIE desc, C.NUMERO desc");
    q.ParamByName("COD_EMP") = data::iEmp;
    q.Open();
    for (; !q.Eof(); q.Next()) r.push_back(pu::UpperCase(pu::Trim(q.Field(0).AsString())));
  });
  return r;
}

// The dialog fills a row already appended but not posted, so giving up is a plain Cancel. The keys
// and ORDEM are set only after the dialog is accepted.
bool TCadMDFeLogic::IncluirCIOT(const TDialogo& dialogo) {
  const int c = Codigo();
  auto& q = CIOT.Q();
  if (c <= 0 || !q.Active()) return false;
  q.Append();
  q.SetField("DH_CRIACAO", QDateTime::currentDateTime());
  if (!dialogo || !dialogo(q)) {
    q.Cancel();
    return false;
  }
  int ordem = 0;
  try {
    auto& tr = DM().TRAux();
    if (tr.InTransaction()) tr.Commit();
    tr.Run([&] {
      TQuery m(tr, "select max(ORDEM) from MDFE_NEW_CIOT where COD_EMP = :COD_EMP and ID_MDFE = :ID_MDFE");
      m.ParamByName("COD_EMP") = QMDFe().FieldByName("COD_EMP").AsInteger();
      m.ParamByName("ID_MDFE") = c;
      m.Open();
      // With no CIOT yet the max is null, read as 0, and the first row gets 1; with a highest
      // ORDEM of 3 the next gets 4.
      ordem = m.Field(0).AsInteger(0) + 1;
    });
  } catch (const std::exception& e) {
    AI().Inform("Erro ao buscar sequencia", "Emissor de CT-e", data::TDialogKind::Erro, e.what());
    q.Cancel();
    return false;
  }
  try {
    q.SetField("ORDEM", ordem);
    q.SetField("ID_MDFE", c);
    q.SetField("COD_EMP", QMDFe().FieldByName("COD_EMP").AsInteger());
    q.Post();
    q.Refresh();
    return true;
  } catch (const std::exception& e) {
    // If the Post went through and the Refresh raised, the row is no longer an insert and there is
    // nothing to cancel.
    if (q.State() == TDataSetState::dsInsert) q.Cancel();
    Falha(e);
    return false;
  }
}

bool TCadMDFeLogic::AlterarCIOT(const TDialogo& dialogo) {
  auto& q = CIOT.Q();
  if (!q.Active() || q.IsEmpty()) return false;
  q.Edit();
  if (!dialogo || !dialogo(q)) {
    q.Cancel();
    return false;
  }
  try {
    q.Post();
    return true;
  } catch (const std::exception& e) {
    // A failed Post leaves the row in edit, so the changes are dropped to bring the grid back to
    // the stored values.
    q.Cancel();
    Falha(e);
    return false;
  }
}

bool TCadMDFeLogic::ExcluirCIOT() {
  auto& q = CIOT.Q();
  if (!q.Active() || q.IsEmpty()) return false;
  if (!AI().Ask("Tem certeza que deseja excluir este registro?", "Emissor de CT-e")) return false;
  try {
    q.Delete();
    return true;
  } catch (const std::exception& e) {
    Falha(e);
    return false;
  }
}

// Codigo() is evaluated before the refresh, while the cursor is still on the manifest acted upon.
void TCadMDFeLogic::AtualizaLinha() { MostraManifesto(Codigo()); }

void TCadMDFeLogic::MostraManifesto(int codigo) {
  try {
    QMDFe().Refresh();
    // Rereading may leave the cursor on another row, so the manifest is looked up again by its
    // code; with 0 there is none to return to.
    if (codigo > 0) QMDFe().Locate("CODIGO", codigo);
  } catch (const std::exception& e) {
    Falha(e);
  }
  // Runs even when the reread failed, since the action may have changed the status and with it
  // what can be edited.
  Trava();
  Mudou();
}

namespace {
// The component's failures reach the user as a box of their own.
template <class F>
void Protegido(app::IAskInform& ai, F&& f) {
  // As the exception ends here, the handlers go on to their next lines: AtualizaLinha still runs,
  // and btnConsultarClick still lowers PodeEditar.
  try {
    f();
  } catch (const std::exception& e) {
    ai.Inform(e.what(), "Emissor de MDFe", data::TDialogKind::Erro);
  }
}
}  // namespace

// The message for an empty list is shown here, with acao naming what was attempted, so callers
// simply stop on 0.
int TCadMDFeLogic::CodigoPara(const char* acao) {
  const int c = Codigo();
  if (c <= 0) app::Mostra(AI(), app::Mensagem::MDFeNenhumNaLista, {acao});
  return c;
}

void TCadMDFeLogic::btnAssitenteClick() {
  if (AbreAssistente && Permite("I")) AbreAssistente();
}

void TCadMDFeLogic::btnValidarClick() {
  if (!EnviaMDFe) return;
  const int c = CodigoPara("enviar");
  if (c <= 0) return;
  Protegido(AI(), [&] { EnviaMDFe(c); });
  // Reread whether or not the send succeeded, because a send that failed late may already have
  // changed the row.
  AtualizaLinha();
}

void TCadMDFeLogic::btnStatusClick() {
  if (Acoes) Protegido(AI(), [&] { Acoes->StatusServico(); });
}

void TCadMDFeLogic::btnConsultarClick(bool shift) {
  if (!Acoes) return;
  const int c = CodigoPara("consultar");
  if (c <= 0) return;
  // Lifts the AfterEdit barrier for the length of the query only, since the manifest consulted
  // normally has status 1 or more.
  PodeEditar = true;
  Protegido(AI(), [&] { Acoes->Consultar(c, shift); });
  PodeEditar = false;
  AtualizaLinha();
}

void TCadMDFeLogic::btnCancelarClick() {
  if (!Acoes) return;
  const int c = CodigoPara("cancelar");
  if (c <= 0) return;
  Protegido(AI(), [&] { Acoes->Cancelar(c); });
  AtualizaLinha();
}

void TCadMDFeLogic::AdvGlowButton1Click() {
  if (!Acoes) return;
  const int c = CodigoPara("encerrar");
  if (c <= 0) return;
  Protegido(AI(), [&] { Acoes->Encerrar(c); });
  AtualizaLinha();
}

// Needs no current row and rereads none: the manifest closed here was issued by another program,
// and EncerrarOutro leaves MDFE_NEW alone.
void TCadMDFeLogic::E2Click(int tag) {
  if (Acoes) Protegido(AI(), [&] { Acoes->EncerrarOutro(tag); });
}

void TCadMDFeLogic::btnImprimirClick() {
  if (!Acoes) return;
  const int c = CodigoPara("imprimir");
  // Printing, like the mail below, only reads the row, so no AtualizaLinha follows.
  if (c > 0) Protegido(AI(), [&] { Acoes->Imprimir(c); });
}

void TCadMDFeLogic::btnEmailClick() {
  if (!Acoes) return;
  const int c = CodigoPara("enviar por e-mail");
  if (c > 0) Protegido(AI(), [&] { Acoes->Email(c); });
}

}  // namespace app
