/*
 * Keeps a company's trips and the entries booked to each. The trip is edited in its data set,
 * whose insert or edit state is what Editando reports; an entry is edited apart, in the struct
 * Item, with itemModo_ telling a new one ('I') from a changed one ('A'). A trip has to be stored
 * before entries can be added: gravarClick checks it, gives it a code, saves it and then opens the
 * entry panel. btnSalvarClick writes the entry through TRAux, and LeItens reads the list again.
 * Codes typed or looked up are turned into names at once, and refusals go through Recusa.
 */
#include "registry/viagens/cad_viagem.h"

#include <QDate>

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/numeros.h"
#include "platform/util/text/text.h"
#include "registry/viagens/cad_centro_custo.h"

namespace registry {

using app::Mensagem;
using platform::db::TDataSetState;
using platform::db::TQuery;
using platform::util::Trim;

namespace {

// Ends in its WHERE, with no ordering, so that a further " AND ..." can be appended. The outer
// joins keep a trip in the list when its vehicle or a town is not set or not found.
constexpr const char* kSqlSemOrdem =
    "SELECT V.*, VE.PLACA AS VEICULO, MO.DESCRICAO AS NOME_ORIGEM, MD.DESCRICAO AS NOME_DESTINO FROM VIAGEM V "
    "LEFT JOIN VEICULOS VE ON VE.COD_EMP = V.COD_EMP AND VE.COD = V.COD_VEICULO "
    "LEFT JOIN MUNICIPIOS MO ON MO.CODIGO_MUNICIPIO = V.ORIGEM "
    "LEFT JOIN MUNICIPIOS MD ON MD.CODIGO_MUNICIPIO = V.DESTINO WHERE V.COD_EMP = :COD_EMP";

// The account is trimmed on both sides, so padding in either table does not break the match. A DC
// other than 'C', null included, is listed as DEBITO, which is also how btnSalvarClick stores it.
constexpr const char* kSqlItens =
    "SELECT I.*, C.DESCRICAO AS DESC_CONTA, P.NOME_PRO, "
    "CASE WHEN I.DC = 'C' THEN 'CREDITO' ELSE 'DEBITO' END AS DEB_CRED FROM ITENS_VIAGEM I "
    "LEFT JOIN CENTRO_CUSTO C ON TRIM(C.CONTA) = TRIM(I.CONTA) "
    "LEFT JOIN VIAGEM_PRODUTO P ON P.COD_PRO = I.COD_PRO "
    "WHERE I.COD_EMP = :COD_EMP AND I.COD_VIAGEM = :COD_VIAGEM ORDER BY I.ORDEM";

// Empty text is refused here, so callers need no test of their own; a sign, a dot or an inner
// space also fails.
bool SoDigitos(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Gives -1 for what is no plain number, which callers catch with their test for a code above zero.
// Nine digits at most keep std::stoi within a 32-bit int: " 42 " gives 42, while "-5" and
// "1234567890" both give -1.
int Inteiro(const std::string& s) {
  const std::string t = Trim(s);
  if (!SoDigitos(t) || t.size() > 9) return -1;
  return std::stoi(t);
}

}  // namespace

// The same columns and joins as kSqlSemOrdem plus the ordering. The two take turns in one data
// set, as btnFiltroClick swaps the text, so a column added to one belongs in the other too.
const char* const TCadViagemLogic::kSql =
    "SELECT V.*, VE.PLACA AS VEICULO, MO.DESCRICAO AS NOME_ORIGEM, MD.DESCRICAO AS NOME_DESTINO FROM VIAGEM V "
    "LEFT JOIN VEICULOS VE ON VE.COD_EMP = V.COD_EMP AND VE.COD = V.COD_VEICULO "
    "LEFT JOIN MUNICIPIOS MO ON MO.CODIGO_MUNICIPIO = V.ORIGEM "
    "LEFT JOIN MUNICIPIOS MD ON MD.CODIGO_MUNICIPIO = V.DESTINO WHERE V.COD_EMP = :COD_EMP ORDER BY V.COD_VIAGEM";

// TCadNovoLogic receives a reference to *dono_, so the TDonoDataSet base must be built before it.
// That order comes from the class declaration, not from the order of this list.
TCadViagemLogic::TCadViagemLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(internal::NovoDataSet(dm.TRPrinc(), kSql, "VIAGEM", {"COD_EMP", "COD_VIAGEM"})),
      TCadNovoLogic(dm, ai, *dono_,
                    {{"COD_VIAGEM", "Código"},
                     {"DATA_ABERTURA", "Emissão"},
                     {"DATA_SAIDA", "Data Saída"},
                     {"DATA_RETORNO", "Data Retorno"},
                     {"VEICULO", "Veículo"},
                     {"NOME_ORIGEM", "Origem"},
                     {"NOME_DESTINO", "Destino"}},
                    std::string(data::funcoes::Viagens), kSqlSemOrdem, " AND ") {
  // Read on the transaction the entries are written on, so a refresh shows them.
  itens_ = std::make_unique<platform::db::TDataSet>(dm.TRAux(), kSqlItens);
  // The entries are booked to the chart: its default accounts are there
  // before the first lookup, whether or not the chart's window was ever opened.
  InserePlanoPadrao(dm, ai);
}

TCadViagemLogic::~TCadViagemLogic() {
  itens_->Close();
  QViagem().Close();
}

// EspecieExit falls back on "DINHEIRO", so that text has to stay in this list.
const std::vector<std::string>& TCadViagemLogic::Especies() {
  static const std::vector<std::string> e{"CARTAO CREDITO", "CARTAO DEBITO", "CHEQUE", "DINHEIRO", "VALE"};
  return e;
}

// Speaks of the trip alone; an entry being edited is told by ItemEditando, and the two do not
// imply each other.
bool TCadViagemLogic::Editando() const {
  const auto s = dono_->State();
  return s == TDataSetState::dsInsert || s == TDataSetState::dsEdit;
}

// The plain query is put back before opening, so a condition left by btnFiltroClick does not
// outlive a new showing of the form. Names and entries are then read for the row the cursor lands
// on.
void TCadViagemLogic::FormShow() {
  TCadNovoLogic::FormShow();
  auto& q = QViagem();
  q.Close();
  q.SetSQL(kSql);
  q.ParamByName("COD_EMP") = data::iEmp;
  q.Open();
  LeNomes();
  LeItens();
}

void TCadViagemLogic::btnFiltroClick(const std::string& filtro) {
  bool conhecida = false;
  // A column name cannot be bound as a parameter and goes into the SQL text itself. It therefore
  // has to be one of the grid's columns and a plain identifier; otherwise the list stays as it is.
  // The text searched for is bound as :param.
  for (const auto& c : Colunas()) conhecida = conhecida || c.field == Busca_campo;
  if (!conhecida || !platform::db::IsIdentifier(Busca_campo)) return;
  try {
    auto& q = QViagem();
    q.Close();
    // The condition goes before the ordering, which stays by trip code.
    q.SetSQL(std::string(kSqlSemOrdem) + " AND " + ExpressaoFiltro(Busca_campo) + " LIKE :param ORDER BY V.COD_VIAGEM");
    q.ParamByName("COD_EMP") = data::iEmp;
    q.ParamByName("param") = StringSearch(filtro);
    q.Open();
  } catch (const std::exception& e) {
    Falha(e);
  }
}

// VEICULO, NOME_ORIGEM and NOME_DESTINO are aliases of the select list, which a WHERE cannot use,
// so they are turned back into the joined table's column. "DATA_SAIDA" simply becomes
// "V.DATA_SAIDA".
std::string TCadViagemLogic::ExpressaoFiltro(const std::string& campo) const {
  if (campo == "VEICULO") return "VE.PLACA";
  if (campo == "NOME_ORIGEM") return "MO.DESCRICAO";
  if (campo == "NOME_DESTINO") return "MD.DESCRICAO";
  return "V." + campo;
}

// Both town names come from one table, so here they share an answer, while ExpressaoFiltro must
// tell the two joins apart.
TCadNovoLogic::TOrigem TCadViagemLogic::OrigemColuna(const std::string& campo) const {
  if (campo == "VEICULO") return {"VEICULOS", "PLACA"};
  if (campo == "NOME_ORIGEM" || campo == "NOME_DESTINO") return {"MUNICIPIOS", "DESCRICAO"};
  return TCadNovoLogic::OrigemColuna(campo);
}

void TCadViagemLogic::novoClick() {
  TCadNovoLogic::novoClick();
  auto& q = QViagem();
  // The base may not have started a row; the panel, the names and the entries on screen are then
  // left alone.
  if (q.State() != TDataSetState::dsInsert) return;
  // The new trip has no stored code yet, so the entry panel stays shut until gravarClick has saved
  // it.
  pnItens_ = false;
  itemModo_ = 0;
  q.SetField("DATA_SAIDA", QDate::currentDate());
  // The trip browsed before leaves the screen: its plate, driver and entries.
  LeNomes();
  LeItens();
  Foco = "cbOrigem";
  Mudou();
}

void TCadViagemLogic::DepoisInserir() {
  QViagem().SetField("COD_EMP", data::iEmp);
  QViagem().SetField("DATA_ABERTURA", QDate::currentDate());
}

void TCadViagemLogic::DepoisRolar() {
  LeNomes();
  LeItens();
}

// Both names are emptied first, so a trip without driver or vehicle does not go on showing those
// of the trip before it.
void TCadViagemLogic::LeNomes() {
  nomeMotorista_.clear();
  placa_.clear();
  auto& q = QViagem();
  if (!q.Active() || q.IsEmpty()) return;
  const int fun = q.FieldByName("COD_FUN").AsInteger();
  const int vei = q.FieldByName("COD_VEICULO").AsInteger();
  if (fun > 0) nomeMotorista_ = NomeFuncionario(fun);
  if (vei > 0) placa_ = CampoVeiculo("PLACA", vei);
}

// Looked up by the employee's code alone, with no company. Callers take an empty answer as an
// unknown employee.
std::string TCadViagemLogic::NomeFuncionario(int codigo) {
  return DM().RetornaStringTabela("NOME_FUN", "FUNCIONARIO", "COD_FUN", {}, std::to_string(codigo), {});
}

// Looked up by company and code together. Asked for "COD" it doubles as the test of whether the
// vehicle exists, since a blank plate proves nothing.
std::string TCadViagemLogic::CampoVeiculo(const char* campo, int codigo) {
  return DM().RetornaStringTabela(campo, "VEICULOS", "COD_EMP", "COD", std::to_string(data::iEmp),
                                  std::to_string(codigo));
}

// A refusal is told in one of two ways. With `saindo` false the message is shown and the focus
// named; while a box is being left, the reason goes to RecusaNaSaida instead, with no message and
// no change of focus, and nothing is told if no handler is set.
void TCadViagemLogic::Recusa(Mensagem m, const char* caixa, bool saindo) {
  if (!saindo) {
    app::Mostra(AI(), m);
    Foco = caixa;
  } else if (RecusaNaSaida) {
    RecusaNaSaida(caixa, app::Formata(app::Catalogo(m).texto, {}));
  }
}

// The code is cleared together with the name, so an earlier driver does not stay in the row behind
// a refused one. The field is written only while the trip is being edited; the name on screen goes
// in either case.
void TCadViagemLogic::RecusaMotorista(Mensagem m, bool saindo) {
  if (Editando()) QViagem().SetFieldValue("COD_FUN", QVariant());
  nomeMotorista_.clear();
  Recusa(m, "edtMotorista", saindo);
}

void TCadViagemLogic::RecusaVeiculo(Mensagem m, bool saindo) {
  if (Editando()) QViagem().SetFieldValue("COD_VEICULO", QVariant());
  placa_.clear();
  Recusa(m, "edtVeiculo", saindo);
}

void TCadViagemLogic::LeItens() {
  auto& it = *itens_;
  it.Close();
  auto& q = QViagem();
  // Without a current trip the query still runs, for code 0, so that the entries of the trip shown
  // before do not stay in the list.
  const int cod = q.Active() && !q.IsEmpty() ? q.FieldByName("COD_VIAGEM").AsInteger() : 0;
  it.ParamByName("COD_EMP") = data::iEmp;
  it.ParamByName("COD_VIAGEM") = cod;
  it.Open();
}

// --- checks of the trip's boxes ----------------------------------------------------------

void TCadViagemLogic::OrigemExit() {
  // Outside editing the box may be left empty. The check looks at the field, not at the box's
  // text, and TemOQueOsRelatoriosPedem asks again at the save, as it does for the destination and
  // the departure date.
  if (!Editando() || !QViagem().FieldByName("ORIGEM").IsNull()) return;
  app::Mostra(AI(), Mensagem::ViagemOrigemVazia);
  Foco = "cbOrigem";
}

void TCadViagemLogic::DestinoExit() {
  if (!Editando() || !QViagem().FieldByName("DESTINO").IsNull()) return;
  app::Mostra(AI(), Mensagem::ViagemDestinoVazio);
  Foco = "cbDestino";
}

void TCadViagemLogic::DataSaidaExit() {
  if (!Editando() || !QViagem().FieldByName("DATA_SAIDA").IsNull()) return;
  app::Mostra(AI(), Mensagem::ViagemDataSaidaVazia);
  Foco = "edtDataSaida";
}

void TCadViagemLogic::edtFuncionarioExit(const std::string& texto) {
  if (!Editando()) return;
  auto& q = QViagem();
  const std::string t = Trim(texto);
  // The driver is optional: a blank box or "0" clears the field without complaint, unlike the
  // vehicle in edtVeiculoExit.
  if (t.empty() || t == "0") {
    q.SetFieldValue("COD_FUN", QVariant());
    nomeMotorista_.clear();
    return;
  }
  // Text such as "12a" turns into -1 and is refused without a query to the database.
  const int cod = Inteiro(t);
  const std::string nome = cod > 0 ? NomeFuncionario(cod) : "";
  if (nome.empty()) return RecusaMotorista(Mensagem::ViagemFuncionarioNaoCadastrado, true);
  q.SetField("COD_FUN", cod);
  nomeMotorista_ = nome;
}

// The last trip is the one with the highest code, whatever its dates. The result is 0 when the
// vehicle has no trip or that trip has no final reading.
int TCadViagemLogic::KmFinalUltimaViagem(int veiculo) {
  TQuery q(DM().TRAux(),
           "SELECT FIRST 1 COALESCE(KM_FINAL, 0) FROM VIAGEM WHERE COD_EMP = :E AND COD_VEICULO = :V "
           "ORDER BY COD_VIAGEM DESC");
  q.ParamByName("E") = data::iEmp;
  q.ParamByName("V") = veiculo;
  int km = 0;
  DM().TRAux().Run([&] {
    q.Open();
    if (!q.Eof()) km = q.Field(0).AsInteger();
  });
  return km;
}

void TCadViagemLogic::edtVeiculoExit(const std::string& texto) {
  if (!Editando()) return;
  auto& q = QViagem();
  const std::string t = Trim(texto);
  if (t.empty() || t == "0") {
    // A trip needs a vehicle, so an empty box is a refusal here, and RecusaVeiculo also clears the
    // code and plate held until now.
    return RecusaVeiculo(Mensagem::ViagemVeiculoVazio, true);
  }
  const int cod = Inteiro(t);
  const std::string placa = cod > 0 ? CampoVeiculo("PLACA", cod) : "";
  // A vehicle without a plate is still a vehicle of the company.
  const bool existe = cod > 0 && !CampoVeiculo("COD", cod).empty();
  if (!existe) return RecusaVeiculo(Mensagem::ViagemVeiculoNaoCadastrado, true);
  q.SetField("COD_VEICULO", cod);
  placa_ = placa;
  // Only a reading still at zero is filled in, so one already typed survives leaving the box
  // again.
  if (q.FieldByName("KM_INICIAL").AsInteger() == 0) q.SetField("KM_INICIAL", KmFinalUltimaViagem(cod));
}

void TCadViagemLogic::InsereMotorista(int codigo) {
  const std::string nome = NomeFuncionario(codigo);
  // The employee is checked before the editing state, so an unknown code is reported even when no
  // trip is being edited.
  if (nome.empty()) return RecusaMotorista(Mensagem::ViagemMotoristaNaoCadastrado);
  if (!Editando()) return;
  QViagem().SetField("COD_FUN", codigo);
  nomeMotorista_ = nome;
}

void TCadViagemLogic::InsereVeiculo(int codigo) {
  if (CampoVeiculo("COD", codigo).empty()) return RecusaVeiculo(Mensagem::ViagemVeiculoNaoCadastrado);
  if (!Editando()) return;
  auto& q = QViagem();
  q.SetField("COD_VEICULO", codigo);
  placa_ = CampoVeiculo("PLACA", codigo);
  // Chosen in the lookup, the vehicle always brings its odometer along.
  q.SetField("KM_INICIAL", KmFinalUltimaViagem(codigo));
}

// A vehicle is taken while one of its trips has no return date or returns after this departure.
// For a departure on the 10th, a trip back on the 12th blocks it and one back on the 10th does
// not. gravarClick calls this once the departure date and the vehicle are known to be filled in.
bool TCadViagemLogic::VeiculoemViagem() {
  auto& q = QViagem();
  const int vei = q.FieldByName("COD_VEICULO").AsInteger();
  const QDate saida = q.FieldByName("DATA_SAIDA").AsDate();
  TQuery c(DM().TRAux(),
           "SELECT FIRST 1 1 FROM VIAGEM WHERE COD_EMP = :E AND COD_VEICULO = :V "
           "AND (DATA_RETORNO IS NULL OR DATA_RETORNO > :SAIDA)");
  c.ParamByName("E") = data::iEmp;
  c.ParamByName("V") = vei;
  c.ParamByName("SAIDA") = saida;
  bool emViagem = false;
  DM().TRAux().Run([&] {
    c.Open();
    emViagem = !c.Eof();
  });
  return emViagem;
}

// Stops at the first thing lacking, so the user gets one message and the focus goes to that box.
// False means the save must not go on.
bool TCadViagemLogic::TemOQueOsRelatoriosPedem() {
  auto& q = QViagem();
  const auto falta = [this](Mensagem m, const char* foco) {
    app::Mostra(AI(), m);
    Foco = foco;
    Mudou();  // the form puts the focus in the box named
    return false;
  };
  if (q.FieldByName("ORIGEM").IsNull()) return falta(Mensagem::ViagemOrigemVazia, "cbOrigem");
  if (q.FieldByName("DESTINO").IsNull()) return falta(Mensagem::ViagemDestinoVazio, "cbDestino");
  if (q.FieldByName("DATA_SAIDA").IsNull()) return falta(Mensagem::ViagemDataSaidaVazia, "edtDataSaida");
  const int veiculo = q.FieldByName("COD_VEICULO").AsInteger(0);
  if (veiculo <= 0) return falta(Mensagem::ViagemVeiculoVazio, "edtVeiculo");
  // A vehicle since removed from the company's fleet is no vehicle of the reports.
  if (CampoVeiculo("COD", veiculo).empty()) {
    RecusaVeiculo(Mensagem::ViagemVeiculoNaoCadastrado);
    Mudou();
    return false;
  }
  return true;
}

// While the trip is being edited this checks and stores it, and each refusal returns early with
// the trip still in editing. When it is not being edited the checks are skipped and the entry
// panel opens for the current trip.
void TCadViagemLogic::gravarClick() {
  auto& q = QViagem();
  if (Editando()) {
    // What is still in its box counts for the checks below.
    if (!ConfereTela()) return;
    const bool inserindo = q.State() == TDataSetState::dsInsert;
    // The vehicle as stored, to tell whether the user changed it.
    int armazenado = 0;
    // A new trip has no stored row to compare with; gravarClick checks its vehicle in any case.
    if (!inserindo) {
      TQuery s(DM().TRAux(), "SELECT COD_VEICULO FROM VIAGEM WHERE COD_EMP = :E AND COD_VIAGEM = :V");
      s.ParamByName("E") = data::iEmp;
      s.ParamByName("V") = q.FieldByName("COD_VIAGEM").AsInteger();
      DM().TRAux().Run([&] {
        s.Open();
        if (!s.Eof()) armazenado = s.Field(0).AsInteger();
      });
    }
    // What the trip reports need of a trip is asked here: the summary lists
    // only trips of one of the company's vehicles, and both reports name
    // origin and destination.
    if (!TemOQueOsRelatoriosPedem()) return;
    // An odometer read back lower than at departure is a typing slip (a digit
    // too many in one of them), never a trip.
    if (const auto inicial = q.FieldByName("KM_INICIAL"), final = q.FieldByName("KM_FINAL");
        !inicial.IsNull() && !final.IsNull() && final.AsInt64() < inicial.AsInt64()) {
      // Reached only with both readings present: 12,060 at return against 120,500 at departure is
      // refused, while equal readings pass.
      app::Mostra(AI(), Mensagem::ViagemKmFinalMenor,
                  {platform::ui::MostraNumero(static_cast<double>(final.AsInt64()), 0).toStdString(),
                   platform::ui::MostraNumero(static_cast<double>(inicial.AsInt64()), 0).toStdString()});
      Foco = "edtKM_FINAL";
      Mudou();
      return;
    }
    const int veiculo = q.FieldByName("COD_VEICULO").AsInteger();
    // A stored trip with no return date would find itself in VeiculoemViagem, so an unchanged
    // vehicle is not checked again. With a changed vehicle the stored row still carries the old
    // one and does not match.
    if ((inserindo || veiculo != armazenado) && VeiculoemViagem()) {
      app::Mostra(AI(), Mensagem::VeiculoEmViagem, {}, "Veículo em viagem");
      Foco = "edtVeiculo";
      return;
    }
    // The code is drawn after the checks have passed, and an existing trip keeps its own. If it
    // cannot be drawn, the trip stays in insertion.
    if (inserindo) {
      int cod = 0;
      try {
        cod = DM().BuscaUltimoCodigo("VIAGEM", "COD_VIAGEM", "COD_EMP", {}, std::to_string(data::iEmp), {});
      } catch (const std::exception& e) {
        app::Mostra(AI(), Mensagem::ErroUltimoCodigoViagem, {},
                    std::string("Erro interno ao buscar ultimo código para a viagem\n") + e.what());
        return;
      }
      q.SetField("COD_VIAGEM", cod);
    }
    q.SetField("COD_EMP", data::iEmp);
    TCadNovoLogic::gravarClick();
    if (Editando()) return;  // refused by the database: still in editing
    LeNomes();
    LeItens();
  }
  if (!q.Active() || q.IsEmpty()) return;
  // Has to be set before the next call, as btnIncluiItemClick does nothing while the panel is
  // shut.
  pnItens_ = true;
  btnIncluiItemClick();
  Mudou();  // the form shows the entry panel and the new entry
}

void TCadViagemLogic::excluirClick() {
  auto& q = QViagem();
  if (!q.Active()) return;
  // A row still being inserted is not stored and has no entries to remove, so the base handles it
  // alone.
  if (q.State() == TDataSetState::dsInsert || q.IsEmpty()) {
    TCadNovoLogic::excluirClick();
    return;
  }
  if (!Permite("E")) return;
  if (!app::Mostra(AI(), Mensagem::ConfirmaExclusao)) return;
  // The entries go with their trip: a later trip that takes the same code
  // must start without them.
  const int cod = q.FieldByName("COD_VIAGEM").AsInteger();
  // The trip's own transaction is used rather than TRAux, so that the entries and the trip are
  // deleted in the same one.
  auto& tr = q.Transaction();
  try {
    // Pending changes are dropped first, so that the delete starts from the row as it was before
    // editing.
    if (q.State() == TDataSetState::dsEdit) q.Cancel();
    tr.Run([&] {
      TQuery d(tr, "DELETE FROM ITENS_VIAGEM WHERE COD_EMP = :E AND COD_VIAGEM = :V");
      d.ParamByName("E") = data::iEmp;
      d.ParamByName("V") = cod;
      d.ExecSQL();
      q.Delete();
    });
  } catch (const std::exception& e) {
    Falha(e);
    // After a failure the list is read again, to show what the database still holds.
    q.Refresh();
  }
  itemModo_ = 0;
  LeNomes();
  LeItens();
}

// --- entries ------------------------------------------------------------------------------

int TCadViagemLogic::ProximaOrdem(platform::db::TTransaction& tr) {
  // One above the highest position of the trip, and 1 for its first entry. Gaps are not filled: 1,
  // 2 and 4 give 5. The caller must already be running `tr`, which is what lets btnSalvarClick
  // count under its lock.
  TQuery m(tr, "SELECT COALESCE(MAX(ORDEM), 0) + 1 FROM ITENS_VIAGEM WHERE COD_EMP = :E AND COD_VIAGEM = :V");
  m.ParamByName("E") = data::iEmp;
  m.ParamByName("V") = QViagem().FieldByName("COD_VIAGEM").AsInteger();
  m.Open();
  return m.Field(0).AsInteger();
}

void TCadViagemLogic::btnIncluiItemClick() {
  // An entry already being inserted is left as it is, so a second click does not wipe what was
  // typed.
  if (ItemInserindo() || !pnItens_) return;
  auto& q = QViagem();
  if (!q.Active() || q.IsEmpty() || Editando()) return;
  Item = TItem{};
  try {
    auto& tr = DM().TRAux();
    // A transaction still open on TRAux is ended first, so that the position is counted in a new
    // one.
    if (tr.InTransaction()) tr.Commit();
    // This position is provisional, for the screen; btnSalvarClick counts again when it inserts.
    tr.Run([&] { Item.ordem = ProximaOrdem(tr); });
  } catch (const std::exception& e) {
    app::Mostra(AI(), Mensagem::ErroUltimoCodigoLancamento, {}, std::string("Erro interno\n") + e.what());
    return;
  }
  itemModo_ = 'I';
  itemCodigo_ = 0;
  Foco = "edtConta";
}

TCadViagemLogic::TItem TCadViagemLogic::ItemDaLinha() const {
  TItem i;
  const auto& it = *itens_;
  if (!it.Active() || it.IsEmpty()) return i;
  i.conta = Trim(it.FieldByName("CONTA").AsString());
  i.descConta = it.FieldByName("DESC_CONTA").AsString();
  i.produto = it.FieldByName("COD_PRO").IsNull() ? "" : it.FieldByName("COD_PRO").AsString();
  i.nomeProduto = it.FieldByName("NOME_PRO").AsString();
  i.dc = Trim(it.FieldByName("DC").AsString());
  i.especie = Trim(it.FieldByName("ESPECIE").AsString());
  // A null quantity stays unset instead of becoming 0, so that saving the entry unchanged writes
  // null back.
  if (!it.FieldByName("QUANTIDADE").IsNull()) i.quantidade = it.FieldByName("QUANTIDADE").AsFloat();
  i.valor = it.FieldByName("VALOR").AsFloat();
  i.ordem = it.FieldByName("ORDEM").AsInteger();
  return i;
}

void TCadViagemLogic::AlteraItem() {
  auto& it = *itens_;
  // Refused while another entry is being edited, whose boxes would be overwritten.
  if (ItemEditando() || !it.Active() || it.IsEmpty()) return;
  Item = ItemDaLinha();
  // The key is kept apart from the list, so the save reaches this row wherever the list's cursor
  // is by then.
  itemCodigo_ = it.FieldByName("CODIGO").AsInteger();
  itemModo_ = 'A';
  Foco = "edtConta";
}

// An empty result means there is no such account, and `dc` is then left untouched.
std::string TCadViagemLogic::LeConta(const std::string& conta, std::string* dc) {
  TQuery q(DM().TRAux(), "SELECT DESCRICAO, DEBCRED FROM CENTRO_CUSTO WHERE TRIM(CONTA) = :C");
  q.ParamByName("C") = conta;
  std::string r;
  DM().TRAux().Run([&] {
    q.Open();
    if (q.Eof()) return;
    // An account without a description answers with a space, so it is not mistaken for a missing
    // one; callers trim the space off.
    r = q.Field(0).AsString().empty() ? " " : q.Field(0).AsString();
    // The chart's kind of the account: 1 a credit (revenue) account, else a debit one.
    if (dc) *dc = q.Field(1).AsInteger(0) == 1 ? "C" : "D";
  });
  return r;
}

std::string TCadViagemLogic::LeProduto(int codigo) {
  // The -1 that Inteiro gives for unreadable text ends here, as an unknown product.
  if (codigo <= 0) return {};
  const std::string n =
      DM().RetornaStringTabela("NOME_PRO", "VIAGEM_PRODUTO", "COD_PRO", {}, std::to_string(codigo), {});
  return n;
}

void TCadViagemLogic::RecusaConta(Mensagem m, bool saindo) {
  Item.conta.clear();
  Item.descConta.clear();
  Recusa(m, "edtConta", saindo);
}

void TCadViagemLogic::RecusaProduto(Mensagem m, bool saindo) {
  Item.produto.clear();
  Item.nomeProduto.clear();
  Recusa(m, "edtProduto", saindo);
}

void TCadViagemLogic::edtContaExit(const std::string& texto) { LeContaDigitada(texto, true); }

// Shared by the typed box and by InsereContaCriada; `saindo` decides how a refusal is told.
// "3.01.001" becomes "301001" and is looked up, while "3.01" becomes "301", under four digits, and
// is refused for its level. An empty box is accepted here; btnSalvarClick is what demands an
// account.
void TCadViagemLogic::LeContaDigitada(const std::string& texto, bool saindo) {
  if (!ItemEditando()) return;
  const std::string t = ContaSemPontos(texto);
  if (t.empty() || t == "0") {
    Item.conta.clear();
    Item.descConta.clear();
    return;
  }
  if (t.size() < 4) return RecusaConta(Mensagem::NivelContaInvalido, saindo);
  std::string dc;
  // No account of the chart has more than six digits.
  const std::string d = SoDigitos(t) && t.size() <= 6 ? LeConta(t, &dc) : "";
  if (d.empty()) return RecusaConta(Mensagem::CentroCustoNaoCadastrado, saindo);
  // Choosing another account brings its kind; leaving the same one keeps
  // what the clerk chose for it.
  if (Item.conta != t) Item.dc = dc;
  // Assigned after the comparison above, which needs the account held until now.
  Item.conta = t;
  Item.descConta = Trim(d);
}

void TCadViagemLogic::edtProdutoExit(const std::string& texto) {
  if (!ItemEditando()) return;
  const std::string t = Trim(texto);
  if (t.empty() || t == "0") {
    Item.produto.clear();
    Item.nomeProduto.clear();
    return;
  }
  const std::string n = LeProduto(Inteiro(t));
  if (n.empty()) return RecusaProduto(Mensagem::ProdutoNaoCadastrado, true);
  // Stored as the number and not as typed: "007" is kept as "7".
  Item.produto = std::to_string(Inteiro(t));
  Item.nomeProduto = n;
}

// Called again by btnSalvarClick, for an entry saved without this box having been left.
void TCadViagemLogic::EspecieExit() {
  if (Trim(Item.especie).empty()) Item.especie = "DINHEIRO";
}

// The test for four digits made by LeContaDigitada is absent here, because the lookup offers
// level-3 accounts alone.
void TCadViagemLogic::InsereCentroCusto(const std::string& conta) {
  const std::string t = ContaSemPontos(conta);
  std::string dc;
  const std::string d = SoDigitos(t) && t.size() <= 6 ? LeConta(t, &dc) : "";
  if (d.empty()) return RecusaConta(Mensagem::CentroCustoNaoCadastradoLookup);
  if (!ItemEditando()) return;
  if (Item.conta != t) Item.dc = dc;
  Item.conta = t;
  Item.descConta = Trim(d);
}

void TCadViagemLogic::InsereContaCriada(int codigo) {
  // The account's window hands back its internal code, while entries are booked by account number,
  // so the number is fetched first. If none is found the entry stays unchanged.
  const std::string conta =
      Trim(DM().RetornaStringTabela("CONTA", "CENTRO_CUSTO", "CODIGO", {}, std::to_string(codigo), {}));
  // Checked as if typed: a level-1 or level-2 account is refused with its word.
  if (!conta.empty()) LeContaDigitada(conta, false);
}

void TCadViagemLogic::InsereProduto(int codigo) {
  const std::string n = LeProduto(codigo);
  if (n.empty()) return RecusaProduto(Mensagem::ProdutoNaoCadastrado);
  if (!ItemEditando()) return;
  Item.produto = std::to_string(codigo);
  Item.nomeProduto = n;
}

// True also when no entry was being edited: the list is then just read again. False means the
// entry was not saved and is still open in Item.
bool TCadViagemLogic::btnSalvarClick() {
  bool gravou = true;
  if (ItemEditando()) {
    if (Trim(Item.conta).empty()) {
      app::Mostra(AI(), Mensagem::InformeCentroCusto);
      Foco = "edtConta";
      return false;
    }
    // Read from the chart at each save, since Item does not carry the flag. It decides whether a
    // quantity is required and is also stored with the entry.
    const std::string combustivel =
        Trim(DM().RetornaStringTabela("COMBUSTIVEL", "CENTRO_CUSTO", "CONTA", {}, Item.conta, {}));
    if (combustivel == "S" && (!Item.quantidade || *Item.quantidade == 0)) {
      app::Mostra(AI(), Mensagem::QuantidadeCombustivel);
      Foco = "edtQuantidade";
      return false;
    }
    EspecieExit();
    const int viagem = QViagem().FieldByName("COD_VIAGEM").AsInteger();
    // Binds the columns that the insert and the update have in common. An empty product or an
    // unset quantity goes in as null, not as 0.
    auto valores = [&](TQuery& q) {
      q.ParamByName("CONTA") = Item.conta;
      if (Item.produto.empty()) q.ParamByName("COD_PRO").Clear();
      else q.ParamByName("COD_PRO") = Inteiro(Item.produto);
      q.ParamByName("DC") = Item.dc == "C" ? std::string("C") : std::string("D");
      q.ParamByName("ESPECIE") = Item.especie;
      if (Item.quantidade) q.ParamByName("QUANTIDADE") = *Item.quantidade;
      else q.ParamByName("QUANTIDADE").Clear();
      q.ParamByName("VALOR") = Item.valor;
      if (combustivel == "S") q.ParamByName("COMBUSTIVEL") = std::string("S");
      else q.ParamByName("COMBUSTIVEL").Clear();
    };
    try {
      // The position is taken in the insert's own transaction, after the
      // trip's row is locked: two windows on one trip queue on that lock and
      // never take one position.
      auto& tr = DM().TRAux();
      if (tr.InTransaction()) tr.Commit();
      // An insertion is tried up to five times, each in a new run that counts the position afresh;
      // the fifth failure is passed on. A change takes no position, so its first failure is passed
      // on at once.
      for (int tentativa = 1;; ++tentativa) {
        try {
          tr.Run([&] {
            if (ItemInserindo()) {
              // Sets the code to itself, so nothing changes in the row; the statement is there for
              // the lock, and must come before the position is counted.
              TQuery trava(tr, "UPDATE VIAGEM SET COD_VIAGEM = COD_VIAGEM WHERE COD_EMP = :E AND COD_VIAGEM = :V");
              trava.ParamByName("E") = data::iEmp;
              trava.ParamByName("V") = viagem;
              trava.ExecSQL();
              // Replaces the provisional position. If two windows both show 4, the first to save
              // gets 4 and the second counts 5.
              Item.ordem = ProximaOrdem(tr);
              TQuery q(tr,
                       "INSERT INTO ITENS_VIAGEM (COD_VIAGEM, COD_EMP, ORDEM, CONTA, COD_PRO, DC, ESPECIE, QUANTIDADE, "
                       "VALOR, COMBUSTIVEL, DATA_MOVIMENTO, HORA_MOVIMENTO) VALUES (:V, :E, :ORDEM, :CONTA, :COD_PRO, "
                       ":DC, :ESPECIE, :QUANTIDADE, :VALOR, :COMBUSTIVEL, CURRENT_DATE, CURRENT_TIME)");
              q.ParamByName("V") = viagem;
              q.ParamByName("E") = data::iEmp;
              q.ParamByName("ORDEM") = Item.ordem;
              valores(q);
              q.ExecSQL();
            } else {
              TQuery q(tr,
                       "UPDATE ITENS_VIAGEM SET CONTA = :CONTA, COD_PRO = :COD_PRO, DC = :DC, ESPECIE = :ESPECIE, "
                       "QUANTIDADE = :QUANTIDADE, VALOR = :VALOR, COMBUSTIVEL = :COMBUSTIVEL, "
                       "DATA_MOVIMENTO = CURRENT_DATE, HORA_MOVIMENTO = CURRENT_TIME WHERE CODIGO = :CODIGO");
              // The update leaves ORDEM out, so a changed entry keeps its place in the list.
              q.ParamByName("CODIGO") = itemCodigo_;
              valores(q);
              q.ExecSQL();
            }
          });
          break;
        } catch (const std::exception&) {
          // Another window held the trip: its entry is in, take the next position.
          if (tentativa >= 5 || !ItemInserindo()) throw;
        }
      }
    } catch (const std::exception& e) {
      Falha(e);
      gravou = false;
    }
    // After a failure the mode and Item stay as they were, so the clerk can correct the entry and
    // save again.
    if (gravou) itemModo_ = 0;
  }
  LeItens();
  Foco = "btnIncluiItem";
  return gravou;
}

void TCadViagemLogic::btnCancItemClick() {
  itemModo_ = 0;
  Item = TItem{};
}

void TCadViagemLogic::btnExcluiItensClick() {
  auto& it = *itens_;
  if (!it.Active() || it.IsEmpty() || it.FieldByName("COD_VIAGEM").IsNull()) return;
  // An entry is part of its trip: deleting it asks the trip's own delete right.
  if (!Permite("E")) return;
  if (!app::Mostra(AI(), Mensagem::ConfirmaExclusaoLancamento)) return;
  const int codigo = it.FieldByName("CODIGO").AsInteger();
  try {
    DM().TRAux().Run([&] {
      TQuery d(DM().TRAux(), "DELETE FROM ITENS_VIAGEM WHERE CODIGO = :C AND COD_EMP = :E");
      d.ParamByName("C") = codigo;
      d.ParamByName("E") = data::iEmp;
      d.ExecSQL();
    });
  } catch (const std::exception& e) {
    Falha(e);
  }
  // An entry being edited is dropped as well, since it may be the one just deleted.
  itemModo_ = 0;
  LeItens();
}

void TCadViagemLogic::PaginaSelecionada(int pagina) {
  if (pagina == 0) {
    // Page 0 abandons whatever was not saved, first the trip and then the entry, before the trips
    // are read again. Turning to another page puts the current trip in editing unless it already
    // is.
    if (Editando()) cancelarClick();
    btnCancItemClick();
    if (QViagem().Active()) AtualizarClick();
  } else if (!Editando()) {
    Edita();
  }
}

}  // namespace registry
