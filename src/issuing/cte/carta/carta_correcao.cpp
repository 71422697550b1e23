/*
 * Runs the correction letters of a CT-e: rows of CTE_CCE are listed, edited, sent as an event and
 * printed. A first opening fills the empty group and field tables from a built-in list; those
 * tables then check what the user types and feed the two lookup classes at the end. Editing goes
 * through one dataset, whose state decides whether a button or a field exit does anything. Sending
 * posts the row, loads the CT-e's XML into the shared component, builds the event from the stored
 * rows, transmits it and only then marks the row as sent. Printing a sent letter reloads both
 * documents first.
 */
#include "issuing/cte/carta/carta_correcao.h"

#include "data/funcoes.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include <QDate>
#include <QDateTime>
#include <QString>

#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/ws/evento.h"
#include "cte/ws/servicos.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/carta/evento_carta.h"
#include "issuing/cte/funcoes_cte.h"
#include "platform/db/local_config.h"
#include "platform/db/query.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/mensagens.h"

namespace app {

namespace pu = platform::util;
using data::TDialogKind;
using platform::db::TDataSet;
using platform::db::TQuery;

namespace {

constexpr const char* kTitulo = "Carta de Correção";

// Trimmed, so a column holding only spaces counts as empty in the checks below.
std::string T(const TDataSet& q, const char* campo) { return pu::Trim(q.FieldByName(campo).AsString()); }

// As the database's UPPER does it, accented letters too.
std::string Maiusculas(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }

// A lone zero counts as no value: " 0 " gives true, while "00" or "10" gives false.
bool Vazio(const std::string& s) {
  const std::string t = pu::Trim(s);
  return t.empty() || t == "0";
}

}  // namespace

// Picks the button flags for the state just entered: 'N' and 'A' while a row is edited, 'G' after
// a save, anything else as after a cancel. The values are positional, so they must follow the
// order of TBotoesCarta's fields. Within each pair of states only the last flag differs.
TBotoesCarta BotoesCarta(char acao) {
  TBotoesCarta b;
  if (acao == 'N' || acao == 'A') {
    b = {true, false, true, true, false, false, acao == 'N'};
  } else if (acao == 'G') {
    b = {false, true, false, false, true, true, false};
  } else {
    b = {false, true, false, false, true, true, true};
  }
  return b;
}

// CodCte is a callback asked again at each use, so the same object follows the CT-e that is
// current in the window. The handlers set here must read codCte_, since the parameter has been
// moved from.
TCartaCorrecaoLogic::TCartaCorrecaoLogic(data::TDM& dm, IAskInform& ai, TdmFuncoesCte& funcoes,
                                         std::function<int32_t()> CodCte)
    : dm_(dm), ai_(ai), funcoes_(funcoes), codCte_(std::move(CodCte)) {
  // Replaceable after construction; Permite takes an emptied hook as permission granted.
  Acesso = [this](const std::string& f, const std::string& t) { return dm_.Acesso(f, t); };
  carta_ = std::make_unique<TDataSet>(
      dm_.TRPrinc(),
      "select C.*, case when coalesce(C.STATUS, 0) = 1 then 'ENVIADO' else 'NAO ENVIADO' end DESC_STATUS "
      "from CTE_CCE C where C.COD = :cod and C.COD_EMP = :cod_emp order by C.SEQ desc");
  // DESC_STATUS is computed by the select, so writes need the real table and the three columns
  // that identify a row.
  carta_->SetUpdateTable("CTE_CCE", {"COD", "COD_EMP", "SEQ"});
  // Numbers a new letter within its CT-e and company. The highest SEQ counts, not the number of
  // rows: with 1 and 3 stored the next is 4, and with none it is 1.
  carta_->AfterInsert = [this](TDataSet& q) {
    const int32_t cod = codCte_();
    TQuery s(dm_.TRAux(), "select coalesce(max(SEQ), 0) + 1 from CTE_CCE where COD = :cod and COD_EMP = :cod_emp");
    s.ParamByName("cod") = cod;
    s.ParamByName("cod_emp") = data::iEmp;
    s.Open();
    q.SetField("SEQ", s.Field(0).AsInteger());
    q.SetField("COD", cod);
    q.SetField("COD_EMP", data::iEmp);
  };
  // A sent letter is frozen: editing it is given up at once.
  carta_->AfterEdit = [](TDataSet& q) {
    if (q.FieldByName("STATUS").AsInteger() == 1) q.Cancel();
  };
  // Prints the event that the component holds at that moment, then makes its PDF, so the event
  // must be built or loaded before the call.
  ImprimirEvento = [this] {
    dm_.CTe().ImprimirEvento();
    dm_.CTe().ImprimirEventoPDF();
  };
}

TCartaCorrecaoLogic::~TCartaCorrecaoLogic() = default;

// Adds the rows of both tables, so zero means that both are empty; a single row in either one
// keeps FormShow from seeding.
int TCartaCorrecaoLogic::ContaTabelas() {
  TQuery q(dm_.TRAux(),
           "select sum(N) from (select count(*) N from CORRECAO_GRUPO union all "
           "select count(*) N from CORRECAO_CAMPO)");
  q.Open();
  return q.Eof() ? 0 : q.Field(0).AsInteger();
}

// Fills the group and field tables from the built-in text in one transaction, all or nothing. A
// failure is shown to the user and returned as false. It expects empty tables, because group
// numbers start again at 1.
bool TCartaCorrecaoLogic::Semear() {
  auto& tr = dm_.Conec().Transaction("TRExecScript");
  // This named transaction may still be open from earlier work; that work is committed first, so a
  // rollback below undoes only the seed.
  if (tr.InTransaction()) tr.Commit();
  tr.StartTransaction();
  try {
    std::istringstream linhas(CamposCartaCorrecaoCte());
    std::string linha;
    int idGrupo = 0;
    while (std::getline(linhas, linha)) {
      // getline cuts at the line feed only; a carriage return left behind would end up in the
      // description.
      if (!linha.empty() && linha.back() == '\r') linha.pop_back();
      if (linha.empty() || linha[0] == '#') continue;
      // Splits a line into kind, name and description: "G|ide|Dados" has bars at 1 and 5, giving
      // the name "ide" and the description "Dados". Further bars stay in the description. With no
      // first bar the second search starts at npos and finds nothing, so the next test rejects the
      // line.
      const auto a = linha.find('|'), b = linha.find('|', a == std::string::npos ? a : a + 1);
      if (a != 1 || b == std::string::npos) throw std::runtime_error("Linha inválida na lista de campos: " + linha);
      const std::string nome = linha.substr(2, b - 2), descricao = linha.substr(b + 1);
      if (linha[0] == 'G') {
        // MODULO must be 'CTE', since the group lookup in TConsCorrecaoLogic::Pesquisar lists only
        // those rows.
        TQuery g(tr, "insert into CORRECAO_GRUPO (IDGRUPO, GRUPO, DESCRICAO, MODULO) values (:id, :g, :d, 'CTE')");
        g.ParamByName("id") = ++idGrupo;
        g.ParamByName("g") = nome;
        g.ParamByName("d") = descricao;
        g.ExecSQL();
      } else if (linha[0] == 'C' && idGrupo > 0) {
        TQuery c(tr, "insert into CORRECAO_CAMPO (IDGRUPO, CAMPO, DESCRICAO, ATIVO) values (:id, :c, :d, 'S')");
        c.ParamByName("id") = idGrupo;
        c.ParamByName("c") = nome;
        c.ParamByName("d") = descricao;
        c.ExecSQL();
      } else {
        throw std::runtime_error("Linha inválida na lista de campos: " + linha);
      }
    }
    tr.Commit();
    return true;
  } catch (const std::exception& e) {
    // Dropping the partial rows leaves the tables empty, so the next FormShow tries the seed
    // again.
    if (tr.InTransaction()) tr.Rollback();
    ai_.Inform("Não foi possível inserir os campos da carta de correção.", kTitulo, TDialogKind::Erro, e.what());
    return false;
  }
}

// Seeds the tables on first use and opens the list. The result tells only whether the seed worked;
// the letters are opened even when it failed.
bool TCartaCorrecaoLogic::FormShow() {
  bool ok = true;
  if (ContaTabelas() == 0) {
    // Written before the seed, whatever it gives: this database uses the new screen.
    dm_.GravaIni(platform::db::kLocalIniFile, "ConfiguracaoLocal", "CARTACORRECAONOVO", "S");
    if (Aguarde) Aguarde(true);
    ok = Semear();
    if (Aguarde) Aguarde(false);
  }
  Abrir();
  return ok;
}

// Closes first so that the query runs again with the CT-e that is current now.
void TCartaCorrecaoLogic::Abrir() {
  carta_->Close();
  carta_->ParamByName("cod") = codCte_();
  carta_->ParamByName("cod_emp") = data::iEmp;
  carta_->Open();
}

bool TCartaCorrecaoLogic::Editando() const {
  const auto s = carta_->State();
  return s == platform::db::TDataSetState::dsInsert || s == platform::db::TDataSetState::dsEdit;
}

// Asks for the "A" right on the CT-e function and tells the user when it is refused, so callers
// just return.
bool TCartaCorrecaoLogic::Permite() {
  if (!Acesso || Acesso(std::string(data::funcoes::CTe), "A")) return true;
  Mostra(ai_, Mensagem::SemPermissao);
  return false;
}

bool TCartaCorrecaoLogic::CartaEnviada() const {
  return carta_->Active() && !carta_->IsEmpty() && carta_->FieldByName("STATUS").AsInteger() == 1;
}

void TCartaCorrecaoLogic::btnNovoClick() {
  if (!Permite()) return;
  // Insert needs an open dataset, and its AfterInsert fills SEQ, COD and COD_EMP.
  if (!carta_->Active()) Abrir();
  Botoes('N');
  Foco = "grupo";
  carta_->Insert();
}

// Saves the row being edited. False means nothing was posted: no edit under way, no right, or a
// missing group or field, where Foco names the control to return to.
bool TCartaCorrecaoLogic::btnGravarClick() {
  if (!Editando()) return false;
  if (!Permite()) return false;
  if (T(*carta_, "GRUPO").empty()) {
    ai_.Inform("Selecione um Grupo!", kTitulo, TDialogKind::Info);
    Foco = "grupo";
    return false;
  }
  if (T(*carta_, "CAMPO").empty()) {
    ai_.Inform("Selecione um Campo!", kTitulo, TDialogKind::Info);
    Foco = "campo";
    return false;
  }
  carta_->Post();
  // Read again so the list keeps its order, newest first, on the row saved.
  carta_->Refresh();
  Botoes('G');
  return true;
}

// The buttons go back to the idle state even when there was no edit to undo.
void TCartaCorrecaoLogic::btnCancelarClick() {
  if (Editando()) carta_->Cancel();
  Botoes('C');
}

// Checks the typed group on leaving the control, ignoring case and outer spaces. What gets stored
// is the table's own spelling, because DescricaoGrupo later compares it exactly. An empty text or
// "0" clears the column and is accepted; an unknown group clears it too, but calls Recusa and
// returns false.
bool TCartaCorrecaoLogic::SaiGrupo(const std::string& texto) {
  if (!Editando()) return true;
  if (Vazio(texto)) {
    carta_->SetField("GRUPO", nullptr);
    return true;
  }
  TQuery q(dm_.TRAux(), "select GRUPO from CORRECAO_GRUPO where upper(GRUPO) = :g");
  q.ParamByName("g") = Maiusculas(pu::Trim(texto));
  q.Open();
  if (q.Eof()) {
    carta_->SetField("GRUPO", nullptr);
    if (Recusa) Recusa("grupo", "Grupo não cadastrado!");
    return false;
  }
  carta_->SetField("GRUPO", q.Field(0).AsString());
  return true;
}

// Same check for the field, which is looked up only inside the letter's group and among active
// fields. Without a group any text is refused, even an empty one.
bool TCartaCorrecaoLogic::SaiCampo(const std::string& texto) {
  if (!Editando()) return true;
  const std::string grupo = T(*carta_, "GRUPO");
  if (Vazio(grupo)) {
    carta_->SetField("CAMPO", nullptr);
    if (Recusa) Recusa("campo", "Selecione um Grupo!");
    return false;
  }
  if (Vazio(texto)) {
    carta_->SetField("CAMPO", nullptr);
    return true;
  }
  TQuery q(dm_.TRAux(),
           "select C.CAMPO from CORRECAO_CAMPO C join CORRECAO_GRUPO G on G.IDGRUPO = C.IDGRUPO "
           "where upper(G.GRUPO) = :g and upper(C.CAMPO) = :c and C.ATIVO = 'S'");
  q.ParamByName("g") = Maiusculas(grupo);
  q.ParamByName("c") = Maiusculas(pu::Trim(texto));
  q.Open();
  if (q.Eof()) {
    carta_->SetField("CAMPO", nullptr);
    if (Recusa) Recusa("campo", "Campo não encontrado!");
    return false;
  }
  carta_->SetField("CAMPO", q.Field(0).AsString());
  return true;
}

// Takes a group by its exact name. Unlike SaiGrupo, an unknown name is ignored without a message
// and the column keeps its value.
void TCartaCorrecaoLogic::InsereGrupo(const std::string& Grupo) {
  if (!Editando()) return;
  TQuery q(dm_.TRAux(), "select GRUPO from CORRECAO_GRUPO where GRUPO = :g");
  q.ParamByName("g") = Grupo;
  q.Open();
  if (!q.Eof()) carta_->SetField("GRUPO", q.Field(0).AsString());
}

// An inactive field, or one of another group, is ignored in the same silent way.
void TCartaCorrecaoLogic::InsereCampo(const std::string& Grupo, const std::string& Campo) {
  if (!Editando()) return;
  TQuery q(dm_.TRAux(),
           "select C.CAMPO from CORRECAO_CAMPO C join CORRECAO_GRUPO G on G.IDGRUPO = C.IDGRUPO "
           "where G.GRUPO = :g and C.CAMPO = :c and C.ATIVO = 'S'");
  q.ParamByName("g") = Grupo;
  q.ParamByName("c") = Campo;
  q.Open();
  if (!q.Eof()) carta_->SetField("CAMPO", q.Field(0).AsString());
}

std::string TCartaCorrecaoLogic::DescricaoGrupo() {
  if (!carta_->Active() || carta_->IsEmpty()) return {};
  TQuery q(dm_.TRAux(), "select DESCRICAO from CORRECAO_GRUPO where GRUPO = :g");
  q.ParamByName("g") = T(*carta_, "GRUPO");
  q.Open();
  return q.Eof() ? std::string() : q.Field(0).AsString();
}

// Looks up by group and field together, as a field name is only searched within its group. A field
// switched off since the letter was written gives an empty description.
std::string TCartaCorrecaoLogic::DescricaoCampo() {
  if (!carta_->Active() || carta_->IsEmpty()) return {};
  TQuery q(dm_.TRAux(),
           "select C.DESCRICAO from CORRECAO_CAMPO C join CORRECAO_GRUPO G on G.IDGRUPO = C.IDGRUPO "
           "where G.GRUPO = :g and C.CAMPO = :c and C.ATIVO = 'S'");
  q.ParamByName("g") = T(*carta_, "GRUPO");
  q.ParamByName("c") = T(*carta_, "CAMPO");
  q.Open();
  return q.Eof() ? std::string() : q.Field(0).AsString();
}

// Finds the current CT-e and leaves QCTe open on its row, because CarregaCte reads that row next.
// A caller that stops before CarregaCte closes QCTe itself.
TCartaCorrecaoLogic::TCte TCartaCorrecaoLogic::LerCte() {
  TCte c;
  c.cod = codCte_();
  TDataSet& Q = funcoes_.QCTe();
  Q.Close();
  Q.ParamByName("cod_emp") = data::iEmp;
  Q.ParamByName("cod") = c.cod;
  Q.Open();
  c.achou = !Q.IsEmpty();
  if (c.achou) c.chave = T(Q, "ENVIO_CHAVE");
  return c;
}

// Loads the CT-e's saved XML into the component (QCTe stands on its row).
bool TCartaCorrecaoLogic::CarregaCte(const TCte&) {
  TDataSet& Q = funcoes_.QCTe();
  // The path is worked out from the open row, so this has to come before the Close.
  const std::string arquivo = funcoes_.ArquivoXml(Q);
  Q.Close();
  return CarregaDocumentoCarta(dm_.CTe(), ai_, arquivo);
}

// Sends the selected letter. All refusals come before the post and the transmission: right,
// confirmation, CT-e with a key, filled letter, not yet sent. With `perguntar` false only the
// question is skipped.
void TCartaCorrecaoLogic::btnEnviarClick(bool perguntar) {
  if (!Permite()) return;
  if (perguntar && !ai_.Ask("Enviar a carta de correção?", "Envido - Carta de Correção")) return;
  const TCte cte = LerCte();
  if (!cte.achou || cte.chave.empty()) {
    funcoes_.QCTe().Close();
    return ai_.Inform("CTe não enviado", "Enviar CTe primeiro", TDialogKind::Info);
  }
  auto& Q = *carta_;
  if (!Q.Active() || Q.IsEmpty() || Q.FieldByName("SEQ").IsNull() || T(Q, "CAMPO").empty()) {
    funcoes_.QCTe().Close();
    return ai_.Inform("Preencher os campos da carta de correção", "Preencher correção", TDialogKind::Info);
  }
  if (Q.FieldByName("STATUS").AsInteger() == 1) {
    funcoes_.QCTe().Close();
    return ai_.Inform("Carta já foi enviada", "Carta de correção enviada", TDialogKind::Info);
  }
  // The items are read back from the table further down, so values still being typed must be
  // posted first or the event would lack them.
  if (Editando()) Q.Post();
  const int32_t seq = Q.FieldByName("SEQ").AsInteger();
  if (!CarregaCte(cte)) return;

  // Every row of the CT-e goes in the letter, sent ones too: a later letter
  // replaces the earlier ones at the authority.
  std::vector<TItemCarta> itens;
  // Goes oldest first, the reverse of the list on screen, and through a separate query, so carta_
  // stays on the letter being sent.
  TQuery linhas(dm_.TRAux(),
                "select GRUPO, CAMPO, VALOR, NUMERO from CTE_CCE where COD = :cod and COD_EMP = :cod_emp order by SEQ");
  linhas.ParamByName("cod") = cte.cod;
  linhas.ParamByName("cod_emp") = data::iEmp;
  linhas.Open();
  for (; !linhas.Eof(); linhas.Next())
    itens.push_back({linhas.FieldByName("GRUPO").AsString(), linhas.FieldByName("CAMPO").AsString(),
                     linhas.FieldByName("VALOR").AsString(), linhas.FieldByName("NUMERO").AsString()});
  linhas.Close();
  MontaEventoCarta(dm_.CTe(), cte.chave, seq, itens);
  // The letter is listed at the moment its event carries: the state's wall clock.
  const auto enviada = dm_.CTe().EventoCTe().Evento.Items(0).InfEvento.dhEvento;

  // If this throws, nothing below runs and the row stays unsent, open to another try.
  const std::string protocolo = EnviaEventoCarta(dm_.CTe(), funcoes_.Transmitir);
  // STATUS is not yet 1 here, so AfterEdit lets this edit stand; once it is posted, later edits of
  // the row are cancelled.
  Q.Edit();
  Q.SetField("STATUS", 1);
  // ArquivoEvento passes this time on when it looks for the saved event, so it has to be the
  // event's own time and not the clock after the answer.
  Q.SetField("DH_ENV", platform::db::ToVariant(enviada).toDateTime());
  Q.SetField("PROTOCOLO", protocolo);
  Q.SetField("CHAVE", cte.chave);
  Q.Post();
  // Read again, so the list shows the letter as sent, on the same row.
  Q.Refresh();
  // The component still holds the event just sent, so nothing is reloaded for printing.
  if (ImprimirEvento) ImprimirEvento();
}

// Gives the path of the saved event from the CT-e key, the letter's SEQ and its sending time; a
// null DH_ENV passes a default TDateTime. It closes QCTe on the way.
std::string TCartaCorrecaoLogic::ArquivoEvento() {
  const auto& Q = *carta_;
  const std::string chave = LerCte().chave;
  funcoes_.QCTe().Close();
  const pu::TDateTime data = Q.FieldByName("DH_ENV").IsNull() ? pu::TDateTime() : Q.FieldByName("DH_ENV").AsTDateTime();
  return ArquivoEventoCarta(dm_.CTe(), chave, Q.FieldByName("SEQ").AsInteger(), data);
}

void TCartaCorrecaoLogic::btnImprimirClick() {
  auto& Q = *carta_;
  if (!Q.Active() || Q.IsEmpty() || Q.FieldByName("STATUS").AsInteger() != 1)
    return ai_.Inform("Carta ainda não enviada", "Sem carta de correção", TDialogKind::Info);
  const std::string arquivo = ArquivoEvento();
  // ArquivoEvento has closed QCTe, so the CT-e is read again to put it back on the row that
  // CarregaCte needs.
  const TCte cte = LerCte();
  if (!CarregaCte(cte)) return;
  if (!pu::FileExists(arquivo))
    return ai_.Inform("XML do CCe não encontrado", "Arquivo não encontrado", TDialogKind::Erro, arquivo);
  // Loaded after the CT-e itself, so the component has both documents when the hook prints.
  CarregaEventoCarta(dm_.CTe(), arquivo);
  if (ImprimirEvento) ImprimirEvento();
}

// ---- lookups ------------------------------------------------------------------

TConsCorrecaoLogic::TConsCorrecaoLogic(data::TDM& dm, bool Campo, std::string grupoDaCarta)
    : dm_(dm), campo_(Campo), grupo_(pu::Trim(grupoDaCarta)) {
  q_ = std::make_unique<TDataSet>(dm_.TRPrinc());
}

TConsCorrecaoLogic::~TConsCorrecaoLogic() = default;

std::string TConsCorrecaoLogic::Legenda(TCriterio criterio) const {
  if (criterio == TCriterio::Codigo) return campo_ ? "Campo " : "Grupo ";
  return campo_ ? "Descricao " : "Descrição ";
}

// Searches groups, or active fields when campo_ is set, narrowed to the letter's group if it has
// one. Searching groups by code for " rem " adds "upper(GRUPO) like '%REM%'" and orders by GRUPO;
// a blank text lists everything.
void TConsCorrecaoLogic::Pesquisar(TCriterio criterio, const std::string& texto) {
  std::string sql;
  const bool porGrupo = campo_ && !Vazio(grupo_);
  if (campo_) {
    sql = "select G.GRUPO, C.CAMPO, C.DESCRICAO, C.ATIVO from CORRECAO_CAMPO C "
          "join CORRECAO_GRUPO G on G.IDGRUPO = C.IDGRUPO where C.ATIVO = 'S'";
    if (porGrupo) sql += " and upper(G.GRUPO) = :grupo";
  } else {
    sql = "select IDGRUPO, GRUPO, DESCRICAO from CORRECAO_GRUPO where MODULO = 'CTE'";
  }
  // A column name cannot be a query parameter, so it is chosen among fixed names, while the typed
  // text travels in :texto.
  const std::string coluna = criterio == TCriterio::Codigo ? (campo_ ? "C.CAMPO" : "GRUPO")
                                                          : (campo_ ? "C.DESCRICAO" : "DESCRICAO");
  const bool filtra = !pu::Trim(texto).empty();
  if (filtra) sql += " and upper(" + coluna + ") like :texto";
  sql += " order by " + (criterio == TCriterio::Codigo ? coluna : "upper(" + coluna + ")");
  q_->SetSQL(sql);
  // Set under the same conditions that added the markers to the SQL, so each parameter exists when
  // it gets its value.
  if (porGrupo) q_->ParamByName("grupo") = Maiusculas(grupo_);
  if (filtra) q_->ParamByName("texto") = "%" + Maiusculas(pu::Trim(texto)) + "%";
  q_->Open();
}

TCamposCartaLogic::TCamposCartaLogic(data::TDM& dm) : dm_(dm) {
  q_ = std::make_unique<TDataSet>(dm_.TRPrinc());
}

TCamposCartaLogic::~TCamposCartaLogic() = default;

// Lists inactive fields as well, since this is the list where Alterna switches them on again. The
// base query has no condition, so the filter opens with "where".
void TCamposCartaLogic::Pesquisar(TCriterio criterio, const std::string& texto) {
  std::string sql =
      "select C.IDGRUPO, C.ATIVO, G.GRUPO, C.CAMPO, C.DESCRICAO from CORRECAO_CAMPO C "
      "join CORRECAO_GRUPO G on G.IDGRUPO = C.IDGRUPO";
  const char* coluna = criterio == TCriterio::Grupo ? "G.GRUPO" : criterio == TCriterio::Campo ? "C.CAMPO" : "C.DESCRICAO";
  const bool filtra = !pu::Trim(texto).empty();
  if (filtra) sql += std::string(" where upper(") + coluna + ") like :texto";
  sql += " order by G.GRUPO, upper(C.CAMPO)";
  if (criterio == TCriterio::Descricao) sql += ", C.DESCRICAO";
  q_->SetSQL(sql);
  // The query joins two tables but only CORRECAO_CAMPO is written; both key columns must stay in
  // the select for Alterna's Post to find the row.
  q_->SetUpdateTable("CORRECAO_CAMPO", {"IDGRUPO", "CAMPO"});
  if (filtra) q_->ParamByName("texto") = "%" + Maiusculas(pu::Trim(texto)) + "%";
  q_->Open();
}

// Flips one field between active and inactive. `linha` counts from 0, so with 5 records 0 to 4 are
// accepted and anything else is ignored.
void TCamposCartaLogic::Alterna(int linha) {
  if (!q_->Active() || linha < 0 || linha >= q_->RecordCount()) return;
  q_->MoveTo(linha);
  // Only "S" counts as active; an empty or other value is therefore switched to "S".
  const bool ativo = pu::Trim(q_->FieldByName("ATIVO").AsString()) == "S";
  q_->Edit();
  q_->SetField("ATIVO", ativo ? "N" : "S");
  q_->Post();
}

}  // namespace app
