// Trips, their entries, the cost-centre chart, products and units, and the
// trip reports' datasets and PDFs, over a real database.
#include <QDate>

#include <filesystem>

#include "platform/report/test_tools.h"
#include "registry/viagens/cad_centro_custo.h"
#include "registry/viagens/cad_viagem.h"
#include "registry/viagens/rel_viagem.h"
#include "registry_fixture.h"

namespace {

using namespace registry;
using platform::db::TDataSetState;
using registry_test::Cadastro;

// The summary test expects these codes to print as "Curitiba PR" and "Joinville SC", so both must
// exist in the municipality data the fixture provides.
constexpr int kCuritiba = 4106902, kJoinville = 4209102;

// Trips reach the tables in two ways here. Viagem and Lancamento write rows by SQL and skip the
// window's checks, while NovaViagem and NovoLancamento go through the form logic and can be
// refused. Use the first pair to set a scene and the second when the rules themselves are under
// test.
class Viagens : public Cadastro {
protected:
  // Vehicles 1 and 2 and driver 5 are relied on by number below: the Viagem helper writes driver 5
  // into each trip, and the report tests look for both plates.
  void SetUp() override {
    Cadastro::SetUp();
    Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
    Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (2, 1, 'XYZ9876')");
    Exec("INSERT INTO FUNCIONARIO (COD_FUN, NOME_FUN) VALUES (5, 'JOAO MOTORISTA')");
  }
  // A trip written straight to the table, for the cases that start from one.
  void Viagem(int emp, int cod, int veiculo, const char* saida, const char* retorno, int kmIni = 0, int kmFim = 0) {
    // A veiculo of 0 and a null retorno both become SQL NULL, giving a trip without a vehicle or
    // one not yet returned. The departure date also serves as the opening date. Dates are pasted
    // in as quoted literals, so pass them as yyyy-mm-dd.
    Exec("INSERT INTO VIAGEM (COD_EMP, COD_VIAGEM, COD_VEICULO, COD_FUN, DATA_ABERTURA, DATA_SAIDA, DATA_RETORNO, "
         "ORIGEM, DESTINO, KM_INICIAL, KM_FINAL) VALUES (" +
         std::to_string(emp) + ", " + std::to_string(cod) + ", " + (veiculo ? std::to_string(veiculo) : "NULL") +
         ", 5, '" + saida + "', '" + saida + "', " + (retorno ? "'" + std::string(retorno) + "'" : "NULL") + ", " +
         std::to_string(kCuritiba) + ", " + std::to_string(kJoinville) + ", " + std::to_string(kmIni) + ", " +
         std::to_string(kmFim) + ")");
  }
  // The account goes in as bare digits, such as 301001, without the dots the forms show. As no
  // check runs, a fuel account can be written with no litres, which the window would refuse.
  void Lancamento(int emp, int viagem, const char* conta, const char* dc, double valor, double qtde = 0,
                  const char* combustivel = "N") {
    // std::to_string writes a double with six decimals, so 250.5 is sent as 250.500000 and the
    // column's own scale decides what is kept.
    Exec("INSERT INTO ITENS_VIAGEM (COD_EMP, COD_VIAGEM, CONTA, DC, VALOR, QUANTIDADE, COMBUSTIVEL) VALUES (" +
         std::to_string(emp) + ", " + std::to_string(viagem) + ", '" + conta + "', '" + dc + "', " +
         std::to_string(valor) + ", " + std::to_string(qtde) + ", '" + combustivel + "')");
  }
  // A new trip through the window: origin, destination, vehicle; true when saved.
  bool NovaViagem(TCadViagemLogic& t, int veiculo, const QDate& saida, const QDate& retorno = {}) {
    // The state is tested right after the click because the fields below can only be filled on a
    // row being inserted; a refused click ends the helper with false.
    t.novoClick();
    auto& q = t.QViagem();
    if (q.State() != TDataSetState::dsInsert) return false;
    q.SetField("ORIGEM", kCuritiba);
    q.SetField("DESTINO", kJoinville);
    // The vehicle goes through the box's exit handler instead of SetField, so that its lookup and
    // the odometer proposal run as they would for a clerk.
    t.edtVeiculoExit(std::to_string(veiculo));
    q.SetField("DATA_SAIDA", saida);
    // A default QDate is invalid and leaves the return date null, which the window treats as a
    // vehicle still on the road.
    if (retorno.isValid()) q.SetField("DATA_RETORNO", retorno);
    t.gravarClick();
    // A refused save leaves the dataset in insert state, so being back in browse is the proof that
    // the trip was stored.
    return q.State() == TDataSetState::dsBrowse;
  }
  // Returns false when the save is refused, and the entry then stays open with what was typed. An
  // empty qtde leaves the quantity unset, which is a different input from zero; the fuel check
  // refuses both.
  bool NovoLancamento(TCadViagemLogic& t, const char* conta, double valor, std::optional<double> qtde = {}) {
    t.btnIncluiItemClick();
    // The account is settled before the amounts because its exit handler validates the code and
    // fills the entry's account; without a valid one the save is refused.
    t.edtContaExit(conta);
    t.Item.valor = valor;
    t.Item.quantidade = qtde;
    return t.btnSalvarClick();
  }
  std::vector<std::string> Textos() const { return ai_.Textos(); }
};

// --- the cost-centre chart and the small registrations -----------------------------------

TEST_F(Viagens, EmptyTableGetsTheWholeDefaultChart) {
  // Constructing the logic is enough to lay the chart: no other call is made before the rows are
  // counted.
  TCadCentroCustoLogic t(*dm_, ai_);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CENTRO_CUSTO"), "26");
  // With 26 rows, a range of 1 to 26 means distinct codes run without a gap.
  EXPECT_EQ(Valor("SELECT MIN(CODIGO) || '-' || MAX(CODIGO) FROM CENTRO_CUSTO"), "1-26");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CENTRO_CUSTO WHERE OPERACIONAL = '0'"), "4");
  // Every account is analytic; only the fuel account is flagged as one.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CENTRO_CUSTO WHERE TIPO = 'A'"), "26");
  EXPECT_EQ(Valor("SELECT LIST(TRIM(CONTA)) FROM CENTRO_CUSTO WHERE COMBUSTIVEL IS NOT NULL"), "301001");
  EXPECT_EQ(Valor("SELECT COMBUSTIVEL FROM CENTRO_CUSTO WHERE CONTA = '301001'"), "S");
  // No sequence was made for the occasion.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_TMPCCUSTO_ID'"), "0");
  TCadCentroCustoLogic outra(*dm_, ai_);  // a second opening adds nothing
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CENTRO_CUSTO"), "26");
}

// A trip of 530 km with a fuel entry typed on the chart's fuel account:
// the reports give its kilometres per litre and its cost per kilometre.
TEST_F(Viagens, FuelEntryOnTheDefaultChartFeedsTheAverages) {
  TCadCentroCustoLogic chart(*dm_, ai_);
  TCadViagemLogic t(*dm_, ai_);
  t.FormShow();
  ASSERT_TRUE(NovaViagem(t, 1, QDate::currentDate().addDays(-3), QDate::currentDate().addDays(-1)))
      << testing::PrintToString(Textos());
  // NovaViagem has already saved the trip, so it is reopened for editing before the readings go
  // in: 1530 - 1000 = 530 km.
  t.alterarClick();
  t.QViagem().SetField("KM_INICIAL", 1000);
  t.QViagem().SetField("KM_FINAL", 1530);
  t.gravarClick();
  EXPECT_FALSE(NovoLancamento(t, "301001", 2103.0));  // fuel without litres is refused
  // The refused entry is still open; it is dropped so that the next one starts afresh.
  t.btnCancItemClick();
  ASSERT_TRUE(NovoLancamento(t, "301001", 2103.0, 350.5)) << testing::PrintToString(Textos());
  TFiltroViagem f;
  f.empresa = 1;
  // The trip left three days ago, well inside this ten-day window, and dates relative to today
  // keep that true whenever the test runs.
  f.inicio = QDate::currentDate().addDays(-10);
  f.fim = QDate::currentDate();
  const auto v = RelViagem(*dm_, f);
  ASSERT_EQ(v.Rows.size(), 1u);
  // 530 km over 350.5 litres is about 1.512 km per litre. The litres are a double, so the division
  // keeps its fraction.
  EXPECT_NEAR(v.Rows[0][v.FieldIndex("MEDIA_CONSUMO")].toDouble(), 530 / 350.5, 1e-6);
  const auto a = RelViagemAnalit(*dm_, f);
  ASSERT_FALSE(a.Rows.empty());
  EXPECT_NEAR(a.Rows[0][a.FieldIndex("MEDIA_KM")].toDouble(), 530 / 350.5, 1e-6);
  // Cost per kilometre is the fuel value over the distance: 2103.00 / 530 is about 3.97.
  EXPECT_NEAR(a.Rows[0][a.FieldIndex("CONSUMO_KM")].toDouble(), 2103.0 / 530, 1e-6);
}

TEST_F(Viagens, ExistingAccountsKeepTheirCodesAndTheRestFollowTheHighest) {
  // Two of the default accounts are already there under codes of their own, 10 and 57. The chart
  // must recognise them by account number, not by code.
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO) VALUES (10, '3', 'MINHAS DESPESAS')");
  Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO) VALUES (57, '301001', 'DIESEL')");
  TCadCentroCustoLogic t(*dm_, ai_);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CENTRO_CUSTO"), "26");
  // Two of the 26 accounts existed, so 24 are added. Numbering goes on from the highest code in
  // use, 57, giving 58 to 81, and the gaps below 57 stay empty.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CENTRO_CUSTO WHERE CODIGO > 57"), "24");
  EXPECT_EQ(Valor("SELECT MAX(CODIGO) FROM CENTRO_CUSTO"), "81");
  // An account that already exists keeps its own description and is not overwritten by the default
  // one.
  EXPECT_EQ(Valor("SELECT DESCRICAO FROM CENTRO_CUSTO WHERE CONTA = '301001'"), "DIESEL");
}

TEST_F(Viagens, AccountLoadsMaskedAndSavesItsFuelFlag) {
  TCadCentroCustoLogic t(*dm_, ai_);
  // A chart laid before its fuel account came flagged, as older databases hold it.
  Exec("UPDATE CENTRO_CUSTO SET COMBUSTIVEL = NULL WHERE CONTA = '301001'");
  t.Inicia(1);
  t.InsereCentroCusto("301001");
  EXPECT_EQ(t.edtConta, "3.01.001");
  // The combo holds an index into ItensCombustivel, so the test reads the text at that index. A
  // null flag in the table must show as "NAO".
  EXPECT_EQ(TCadCentroCustoLogic::ItensCombustivel()[static_cast<size_t>(t.cbCombustivel)], "NAO");
  EXPECT_EQ(t.Estado(), Botoes('P'));
  t.btnAlterarClick();
  EXPECT_EQ(t.Foco(), "edtConta");
  t.cbCombustivel = 0;  // "SIM"
  ASSERT_TRUE(t.btnGravarClick()) << Ultima();
  // In SQL, joining a null to a string gives null, so this one value proves both that the flag was
  // written and that the account was saved without its dots.
  EXPECT_EQ(Valor("SELECT TRIM(CONTA) || COMBUSTIVEL FROM CENTRO_CUSTO WHERE CONTA = '301001'"), "301001S");
  // A row of the chart with the digit zero reads as "EXTRA OPERACIONAL".
  t.InsereCentroCusto("302001");
  EXPECT_EQ(t.cbOperacional, 1);

  t.btnNovoClick();
  EXPECT_EQ(t.Estado(), Botoes('N'));
  EXPECT_EQ(t.Foco(), "edtConta");
  // Typed with the mask, as the box shows it; the query further down finds it stored as 501001.
  t.edtConta = "5.01.001";
  EXPECT_FALSE(t.btnGravarClick());
  EXPECT_EQ(Ultima(), "CAIXA|" + std::string(app::kTituloAplicacao) + "|Digite o Nome da Conta");
  // The refused save keeps the form in its new-record state, so filling in what was missing and
  // saving again is enough.
  t.edtDescricao = "frete recebido";
  t.cbDebCred = 1;
  t.cbOperacional = 1;
  ASSERT_TRUE(t.btnGravarClick());
  // Read in pieces: code 27 (one past the 26 defaults), the name in capitals, debit/credit 1,
  // operational E, type A, kind R, fuel N. The second operational choice is saved as the letter E,
  // although the default chart's rows carry the digit 0 for the same choice.
  EXPECT_EQ(Valor("SELECT CODIGO || DESCRICAO || DEBCRED || OPERACIONAL || TIPO || RECEITA_DESPESA || COMBUSTIVEL "
                  "FROM CENTRO_CUSTO WHERE CONTA = '501001'"),
            "27FRETE RECEBIDO1EARN");
}

TEST_F(Viagens, ClerksDeleteWhenTheirGroupHasTheRight) {
  Exec("INSERT INTO UNIDADE_MEDIDA (CODIGO, DESCRICAO) VALUES (1, 'LITRO')");
  // The unit to be deleted is number 2, which no product uses; the product above refers to unit 1.
  Exec("INSERT INTO UNIDADE_MEDIDA (CODIGO, DESCRICAO) VALUES (2, 'UN')");
  Exec("INSERT INTO VIAGEM_PRODUTO (COD_PRO, NOME_PRO, UNIDADE_MED) VALUES (1, 'DIESEL', 1)");
  Entra(2);
  // Each case pairs a permission key with a way to open a form on one record and a query that
  // counts that record, so one loop can cover three registrations through their common base class.
  struct Caso {
    std::string_view funcao;
    // A function and not a ready form, so that the form is built inside the loop, after the rights
    // for its case have been set.
    std::function<std::unique_ptr<TCadSimplesLogic>()> abre;
    std::string contagem;
  };
  std::vector<Caso> casos{
      {data::funcoes::CentroCusto,
       [&] {
         auto t = std::make_unique<TCadCentroCustoLogic>(*dm_, ai_);
         t->InsereCentroCusto("401007");
         return std::unique_ptr<TCadSimplesLogic>(std::move(t));
       },
       "SELECT COUNT(*) FROM CENTRO_CUSTO WHERE CONTA = '401007'"},
      {data::funcoes::ProdutoViagem,
       [&] {
         auto t = std::make_unique<TCadProdViagemLogic>(*dm_, ai_);
         t->InsereProduto(1);
         return std::unique_ptr<TCadSimplesLogic>(std::move(t));
       },
       "SELECT COUNT(*) FROM VIAGEM_PRODUTO"},
      {data::funcoes::UnidadeMedida,
       [&] {
         auto t = std::make_unique<TCadUnidadeMedLogic>(*dm_, ai_);
         t->InsereUnidade(2);
         return std::unique_ptr<TCadSimplesLogic>(std::move(t));
       },
       "SELECT COUNT(*) FROM UNIDADE_MEDIDA WHERE CODIGO = 2"},
  };
  for (auto& c : casos) {
    Direitos(c.funcao, "S", "S", "N");
    auto t = c.abre();
    // The form must hold a loaded record; otherwise the delete would have nothing to act on and
    // the counts would prove nothing.
    ASSERT_TRUE(t->Codigo()) << c.funcao;
    t->btnExcluirClick();
    // The last message being the refusal also shows that no confirmation was asked, and the row is
    // still there.
    EXPECT_EQ(Ultima(), "INFO|Halvorin - Permissões|Você não tem permissão para esta função") << c.funcao;
    EXPECT_EQ(Valor(c.contagem), "1") << c.funcao;
    // The right is granted while the same form stays open, so the second click passes only if
    // rights are read at the moment of the click and not kept from the opening.
    Direitos(c.funcao, "S", "S", "S");
    t->btnExcluirClick();
    EXPECT_EQ(Ultima(), "PERGUNTA|Halvorin|Tem certeza que deseja excluir este registro?") << c.funcao;
    EXPECT_EQ(Valor(c.contagem), "0") << c.funcao;
    EXPECT_EQ(t->Estado(), Botoes('E'));
  }
}

TEST_F(Viagens, ProductNeedsAKnownUnit) {
  Exec("INSERT INTO UNIDADE_MEDIDA (CODIGO, DESCRICAO) VALUES (3, 'LITRO')");
  TCadProdViagemLogic p(*dm_, ai_);
  // After Inicia(0) the form takes a new record straight away: the fields are typed and saved
  // without a click on the new button.
  p.Inicia(0);
  p.edtNome = "DIESEL S10";
  p.edtUnidade = "9";
  std::string recusa;
  // Stands in for the form: a code refused on leaving its box arrives here as the box's name and
  // the reason.
  p.RecusaNaSaida = [&](const std::string& caixa, const std::string& motivo) { recusa = caixa + "|" + motivo; };
  // Messages from earlier steps are cleared so that the empty check below speaks for the box's
  // exit alone.
  ai_.registros.clear();
  p.edtUnidadeExit();
  EXPECT_EQ(recusa, "edtUnidade|Unidade de medida não cadastrado");
  EXPECT_TRUE(ai_.registros.empty());  // the form marks the box: nothing opens
  EXPECT_EQ(p.edtUnidade, "9");        // kept as typed, for the save to refuse
  EXPECT_FALSE(p.btnGravarClick());
  EXPECT_EQ(Ultima(), "CAIXA|" + std::string(app::kTituloAplicacao) + "|Informe o código de uma unidade de medida cadastrada.");
  EXPECT_TRUE(p.Editando());
  // Choosing through the lookup replaces the refused 9 with a registered unit and fills in its
  // description, which lets the same record be saved.
  p.InsereUnidade(3);
  EXPECT_EQ(p.edtDescUnidade, "LITRO");
  ASSERT_TRUE(p.btnGravarClick()) << Ultima();
  // Code 1, name "DIESEL S10" and unit 3, joined without separators.
  EXPECT_EQ(Valor("SELECT COD_PRO || NOME_PRO || UNIDADE_MED FROM VIAGEM_PRODUTO"), "1DIESEL S103");

  TCadUnidadeMedLogic u(*dm_, ai_);
  u.Inicia(0);
  EXPECT_FALSE(u.btnGravarClick());
  EXPECT_EQ(Ultima(), "CAIXA|" + std::string(app::kTituloAplicacao) + "|Digite a Unidade de Medida");
  u.edtDescricao = "KG";
  ASSERT_TRUE(u.btnGravarClick());
  // Codes follow the highest in the table: unit 3 was there, so the new one is 4.
  EXPECT_EQ(Valor("SELECT MAX(CODIGO) FROM UNIDADE_MEDIDA"), "4");
}

TEST_F(Viagens, LookupsListWhatTheirCriteriaSay) {
  TCadCentroCustoLogic chart(*dm_, ai_);
  Exec("INSERT INTO UNIDADE_MEDIDA (CODIGO, DESCRICAO) VALUES (1, 'LITRO')");
  Exec("INSERT INTO VIAGEM_PRODUTO (COD_PRO, NOME_PRO, UNIDADE_MED) VALUES (1, 'DIESEL', 1)");
  // This name holds the searched word but does not begin with it, so it is the row the product
  // search has to leave out.
  Exec("INSERT INTO VIAGEM_PRODUTO (COD_PRO, NOME_PRO, UNIDADE_MED) VALUES (2, 'OLEO DIESEL', 1)");
  // Runs one search from opening to closing and returns the accounts found. Mode 1 searches by
  // account and mode 2 by description, as the calls below show; each call builds its own window,
  // so no criteria carry over.
  auto contas = [&](int modo, const std::string& texto) {
    TConsNovoLogic c(*dm_, ConfigConsCentroCusto());
    c.FormShow();
    c.ComboConsChange(modo);
    c.SetEdtCons(texto);
    c.BtnOKClick();
    // The whole result is fetched before RecordCount is used as the loop's limit.
    c.Dados().FetchAll();
    std::vector<std::string> r;
    for (int i = 0; i < c.Dados().RecordCount(); ++i)
      r.push_back(platform::util::Trim(c.Dados().ValueAt(i, c.Dados().FieldIndex("CONTA")).AsString()));
    c.FormClose();
    return r;
  };
  const auto todas = contas(1, "");
  // Of the chart's 26 rows 19 are offered. An empty text does not narrow the search, so the other
  // seven are left out by the lookup itself.
  EXPECT_EQ(todas.size(), 19u);
  for (const auto& c : todas) EXPECT_EQ(c.size(), 6u) << c;  // never "3" or "301"
  EXPECT_EQ(contas(2, "GERAIS"), std::vector<std::string>{"302001"});
  EXPECT_EQ(contas(1, "3.01.001"), std::vector<std::string>{"301001"});

  TConsNovoLogic p(*dm_, ConfigConsProdViagem());
  p.FormShow();
  p.ComboConsChange(1);
  p.SetEdtCons("DIESEL");
  p.BtnOKClick();
  ASSERT_EQ(p.Dados().RecordCount(), 1);  // starts with, not contains
  EXPECT_EQ(p.Dados().FieldByName("UNIDADE").AsString(), "LITRO");
  int escolhido = 0;
  // The tag says which destination a choice is delivered to. It must match the one bound by Liga
  // below, and both must be in place before Escolhe.
  p.Tag = static_cast<int>(TTagConsulta::ProdutoViagem);
  p.Destinos.Liga(TTagConsulta::ProdutoViagem,
                  [&](const platform::db::TDataSet& r) { escolhido = r.FieldByName("COD_PRO").AsInteger(); });
  EXPECT_TRUE(p.Escolhe());
  EXPECT_EQ(escolhido, 1);
  p.FormClose();
}

// --- trips ----------------------------------------------------------------------------------

// Entries booked through the window take the account's kind: the trip's
// revenue is a credit, and the analytic report's net line is revenue minus
// expenses.
TEST_F(Viagens, EntriesTakeTheAccountsKindAndTheNetLineAddsUp) {
  // No chart window is opened in this test, so the accounts booked below have to be available
  // without one.
  TCadViagemLogic t(*dm_, ai_);
  t.FormShow();
  ASSERT_TRUE(NovaViagem(t, 1, QDate(2026, 3, 2), QDate(2026, 3, 5))) << ai_.Textos().back();
  // Saving the trip has already started a first entry; it is cancelled so the loop begins with
  // none open.
  t.btnCancItemClick();
  struct Caso {
    const char* conta;
    double valor;
    // The expected kind. NovoLancamento is never given it, so the stored value can only come from
    // the account.
    const char* dc;
  } casos[] = {{"202002", 6000, "C"}, {"301001", 4000, "D"}, {"302003", 1148.80, "D"}};
  for (const auto& c : casos) {
    // Ten units are passed for each account, though only the fuel account 301001 would be refused
    // without them.
    ASSERT_TRUE(NovoLancamento(t, c.conta, c.valor, 10)) << c.conta;
    EXPECT_EQ(Valor(std::string("SELECT DC FROM ITENS_VIAGEM WHERE CONTA = '") + c.conta + "'"), c.dc) << c.conta;
  }
  TFiltroViagem f;
  f.empresa = 1;
  f.inicio = QDate(2026, 3, 1);
  f.fim = QDate(2026, 3, 31);
  f.hoje = QDate(2026, 3, 10);
  const auto d = RelViagemAnalit(*dm_, f);
  const int cat = d.FieldIndex("CATEGORIA"), val = d.FieldIndex("VALOR_CAT");
  ASSERT_GE(cat, 0);
  ASSERT_GE(val, 0);
  bool achou = false;
  for (const auto& r : d.Rows)
    if (r[static_cast<size_t>(cat)].toString() == "1 RECEITA LIQUIDA (2 - 3)") {
      achou = true;
      // 6000 of revenue less 4000 and 1148.80 of expenses leaves 851.20. The tolerance allows for
      // the decimals passing through doubles.
      EXPECT_NEAR(r[static_cast<size_t>(val)].toDouble(), 851.20, 0.001);
    }
  // Without this flag the test would pass silently if the net line were missing from the dataset.
  EXPECT_TRUE(achou);
}

TEST_F(Viagens, VehicleStillOnTheRoadRefusesANewTrip) {
  TCadViagemLogic t(*dm_, ai_);
  t.FormShow();
  // No return date is given, which keeps the vehicle in transit for the next attempt.
  ASSERT_TRUE(NovaViagem(t, 1, QDate(2026, 3, 1))) << Ultima();
  EXPECT_EQ(t.QViagem().FieldByName("COD_VIAGEM").AsInteger(), 1);
  EXPECT_EQ(t.QViagem().FieldByName("DATA_ABERTURA").AsDate(), QDate::currentDate());
  EXPECT_TRUE(t.ItemInserindo());  // a saved trip starts its first entry
  EXPECT_FALSE(NovaViagem(t, 1, QDate(2026, 3, 5)));
  EXPECT_EQ(ai_.registros.back().titulo, "Atenção");
  EXPECT_EQ(ai_.registros.back().detalhes, "Veículo em viagem");
  EXPECT_EQ(ai_.registros.back().texto,
            "Existe uma viagem em transito para este veículo nesta data. \rVerifique se a viagem está encerrada.");
  EXPECT_EQ(t.Foco, "edtVeiculo");
  t.PaginaSelecionada(0);  // back to the list: the refused trip is dropped
  EXPECT_EQ(t.QViagem().State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.QViagem().RecordCount(), 1);
  // Returning on the 10th frees the vehicle for a trip that leaves on the 10th.
  t.QViagem().First();
  // Turning to the second page opens the current trip for editing, so the cursor has to be on the
  // right row first.
  t.PaginaSelecionada(1);
  ASSERT_EQ(t.QViagem().State(), TDataSetState::dsEdit);
  t.QViagem().SetField("DATA_RETORNO", QDate(2026, 3, 10));
  t.gravarClick();
  // The new trip leaves on the very day the other returns, so the return day itself does not count
  // as occupied.
  EXPECT_TRUE(NovaViagem(t, 1, QDate(2026, 3, 10))) << Ultima();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM VIAGEM"), "2");
}

TEST_F(Viagens, OdometerComesFromTheVehiclesLastTrip) {
  Viagem(1, 1, 2, "2026-01-02", "2026-01-05", 15000, 15100);
  // The later of the two trips ends at 15200, and that reading must be proposed, not the 15100 of
  // the earlier one.
  Viagem(1, 2, 2, "2026-01-06", "2026-01-09", 15100, 15200);
  TCadViagemLogic t(*dm_, ai_);
  t.FormShow();
  auto& q = t.QViagem();
  t.novoClick();
  t.edtVeiculoExit("2");
  EXPECT_EQ(q.FieldByName("KM_INICIAL").AsInteger(), 15200);
  q.SetField("KM_INICIAL", 15350);  // typed: leaving the box keeps it
  t.edtVeiculoExit("2");
  EXPECT_EQ(q.FieldByName("KM_INICIAL").AsInteger(), 15350);
  t.InsereVeiculo(2);  // the lookup always brings the odometer
  EXPECT_EQ(q.FieldByName("KM_INICIAL").AsInteger(), 15200);
  // Vehicle 1 has no trips to take a reading from, so the value already in the box stays.
  t.edtVeiculoExit("1");
  EXPECT_EQ(q.FieldByName("KM_INICIAL").AsInteger(), 15200);
  // A code refused on leaving its box is told to the form, which marks the box: nothing opens.
  std::string recusa;
  t.RecusaNaSaida = [&](const std::string& caixa, const std::string& motivo) { recusa = caixa + "|" + motivo; };
  ai_.registros.clear();
  t.Foco.clear();
  t.edtVeiculoExit("7");
  EXPECT_EQ(recusa, "edtVeiculo|Veículo não cadastrado");
  // The refused code is also removed from the record, so the trip cannot be saved with the vehicle
  // it held before.
  EXPECT_TRUE(q.FieldByName("COD_VEICULO").IsNull());
  t.edtFuncionarioExit("5");
  EXPECT_EQ(t.NomeMotorista(), "JOAO MOTORISTA");
  t.edtFuncionarioExit("6");
  EXPECT_EQ(recusa, "edtMotorista|Funcionário não cadastrado");
  EXPECT_TRUE(q.FieldByName("COD_FUN").IsNull());
  EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  EXPECT_TRUE(t.Foco.empty());  // the focus stays where the clerk put it
}

TEST_F(Viagens, EntryChecksAndPositions) {
  TCadCentroCustoLogic chart(*dm_, ai_);
  Exec("UPDATE CENTRO_CUSTO SET COMBUSTIVEL = 'S' WHERE CONTA = '301001'");
  Viagem(1, 1, 1, "2026-03-01", "2026-03-04");
  TCadViagemLogic t(*dm_, ai_);
  t.FormShow();
  // The count is kept so that later checks can show the refusals added no message, whatever was
  // recorded before them.
  const size_t antes = ai_.registros.size();
  t.btnIncluiItemClick();
  EXPECT_EQ(t.Item.ordem, 1);
  EXPECT_EQ(t.Item.dc, "D");
  EXPECT_EQ(t.Item.especie, "DINHEIRO");
  std::string recusa;
  t.RecusaNaSaida = [&](const std::string& caixa, const std::string& motivo) { recusa = caixa + "|" + motivo; };
  t.edtContaExit("30");
  EXPECT_EQ(recusa, "edtConta|Permitido somente lançamento de 3º nível!");
  EXPECT_EQ(ai_.registros.size(), antes);  // marked on the box by the form: nothing opens
  t.edtContaExit("309");
  EXPECT_EQ(recusa, "edtConta|Permitido somente lançamento de 3º nível!");
  // This one has the full six digits of a third-level account, so it passes the level check and
  // fails on the lookup instead.
  t.edtContaExit("309999");
  EXPECT_EQ(recusa, "edtConta|Centro de custo não cadastrado");
  EXPECT_EQ(ai_.registros.size(), antes);
  // The refused codes left the entry without an account, so the save has to stop here whatever
  // else is filled in.
  EXPECT_FALSE(t.btnSalvarClick());
  EXPECT_EQ(Ultima(), "CAIXA|" + std::string(app::kTituloAplicacao) + "|Favor informar um Centro de Custo!");
  t.edtContaExit("3.01.001");
  t.Item.quantidade = 0;
  t.Item.valor = 300;
  EXPECT_FALSE(t.btnSalvarClick());
  EXPECT_EQ(ai_.registros.back().texto,
            "Centro de Custo Combustível!\rÉ necessário informar a quantidade de abastecimento.");
  EXPECT_EQ(t.Foco, "edtQuantidade");
  t.Item.quantidade = 45.5;
  ASSERT_TRUE(t.btnSalvarClick()) << Ultima();
  // Position 1, fuel flag S, 45.5 litres, paid in cash. The flag was not set by the test; it comes
  // with the account.
  EXPECT_EQ(Valor("SELECT ORDEM || COMBUSTIVEL || CAST(QUANTIDADE AS NUMERIC(9, 1)) || ESPECIE FROM ITENS_VIAGEM"), "1S45.5DINHEIRO");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM ITENS_VIAGEM WHERE DATA_MOVIMENTO = CURRENT_DATE AND HORA_MOVIMENTO IS NOT NULL"),
            "1");
  ASSERT_TRUE(NovoLancamento(t, "302003", 50));
  ASSERT_TRUE(NovoLancamento(t, "302002", 80));
  EXPECT_EQ(t.QItens().RecordCount(), 3);
  // Rows count from zero, so this is the second entry, the one with position 2.
  t.QItens().MoveTo(1);
  t.btnExcluiItensClick();
  EXPECT_EQ(Ultima(), "PERGUNTA|Controle de Viagem|Tem Certeza Que Deseja Excluir este Registro?");
  ASSERT_TRUE(NovoLancamento(t, "302001", 10));
  // After position 2 is deleted, the next entry takes 4, one past the highest, and the gap is not
  // filled.
  EXPECT_EQ(Valor("SELECT LIST(ORDEM, ',') FROM (SELECT ORDEM FROM ITENS_VIAGEM ORDER BY ORDEM)"), "1,3,4");
  // Editing stamps the entry with the moment of the edit.
  Exec("UPDATE ITENS_VIAGEM SET DATA_MOVIMENTO = '2026-01-01' WHERE ORDEM = 4");
  // The entry is opened again through the cursor, so it must rest on the last one, position 4.
  t.QItens().Last();
  t.AlteraItem();
  EXPECT_EQ(t.Item.conta, "302001");
  t.Item.valor = 12;
  ASSERT_TRUE(t.btnSalvarClick());
  EXPECT_EQ(Valor("SELECT CAST(VALOR AS INTEGER) || '|' || IIF(DATA_MOVIMENTO = CURRENT_DATE, 'S', 'N') "
                  "FROM ITENS_VIAGEM WHERE ORDEM = 4"),
            "12|S");
}

TEST_F(Viagens, TwoWindowsOnOneTripNeverTakeOnePosition) {
  TCadCentroCustoLogic chart(*dm_, ai_);
  Viagem(1, 1, 1, "2026-03-01", "2026-03-04");
  // A second data module with its own connection to the same database, as another workstation
  // would have; sharing dm_ would not show the clash.
  data::TDM segundo(folder_, ai_);
  segundo.Conectar(params_);
  TCadViagemLogic a(*dm_, ai_), b(segundo, ai_);
  a.FormShow();
  b.FormShow();
  a.btnIncluiItemClick();
  b.btnIncluiItemClick();
  EXPECT_EQ(a.Item.ordem, b.Item.ordem);  // both propose the same position
  // The first window's save takes the proposed position, so the second has to find another one
  // when it saves instead of trusting its earlier proposal.
  for (auto* t : {&a, &b}) {
    t->edtContaExit("302003");
    t->Item.valor = 10;
    ASSERT_TRUE(t->btnSalvarClick()) << Ultima();
  }
  // Counting distinct positions checks two things at once: both entries were stored, and they do
  // not share a number.
  EXPECT_EQ(Valor("SELECT COUNT(DISTINCT ORDEM) FROM ITENS_VIAGEM"), "2");
}

TEST_F(Viagens, DeletingATripTakesItsEntriesAlong) {
  TCadCentroCustoLogic chart(*dm_, ai_);
  TCadViagemLogic t(*dm_, ai_);
  t.FormShow();
  ASSERT_TRUE(NovaViagem(t, 1, QDate(2026, 3, 1), QDate(2026, 3, 2)));
  ASSERT_TRUE(NovoLancamento(t, "302003", 50));
  t.excluirClick();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM VIAGEM"), "0");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM ITENS_VIAGEM"), "0");
  // The deleted trip's code is handed out again, so any entry left behind would show up as
  // belonging to this new trip. That is why the entries must go with it.
  ASSERT_TRUE(NovaViagem(t, 1, QDate(2026, 3, 5)));
  EXPECT_EQ(t.QViagem().FieldByName("COD_VIAGEM").AsInteger(), 1);  // the code comes back
  EXPECT_EQ(t.QItens().RecordCount(), 0);  // without the old entries
}

TEST_F(Viagens, EachCompanySeesAndChangesOnlyItsOwnTrips) {
  Exec("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP) VALUES (2, 'OUTRA')");
  // Both companies get a vehicle 1 and, below, a trip 1. A query or update that forgets the
  // company would touch the other's row and be caught.
  Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 2, 'OUT0001')");
  Viagem(1, 1, 1, "2026-03-01", nullptr);
  Viagem(2, 1, 1, "2026-03-01", nullptr, 100, 0);
  // The current company is a global, set before the window is built so that its trips are loaded
  // for company 2.
  data::iEmp = 2;
  TCadViagemLogic t(*dm_, ai_);
  t.FormShow();
  ASSERT_EQ(t.QViagem().RecordCount(), 1);
  // The plate shows that the vehicle is joined by company as well as by code; by code alone it
  // could have been ABC1234.
  EXPECT_EQ(t.QViagem().FieldByName("VEICULO").AsString(), "OUT0001");
  ASSERT_TRUE(t.Edita());
  t.QViagem().SetField("KM_FINAL", 900);
  t.gravarClick();
  // Company 1's trip keeps its 0 while company 2's takes the 900. The same pair of trips then
  // shows that the delete spares the other company.
  EXPECT_EQ(Valor("SELECT LIST(COD_EMP || ':' || COALESCE(KM_FINAL, 0), ',') FROM VIAGEM"), "1:0,2:900");
  t.excluirClick();
  EXPECT_EQ(Valor("SELECT LIST(COD_EMP, ',') FROM VIAGEM"), "1");
  // The list's filter on a joined column.
  t.Busca_campo = "VEICULO";
  t.btnFiltroClick("OUT");
  // Company 2's only trip was just deleted, so nothing is left to list; the point is that
  // filtering on the joined plate column runs and gives an empty list.
  EXPECT_EQ(t.QViagem().RecordCount(), 0);
}

// --- the trip reports -------------------------------------------------------------------------

class RelatorioViagem : public Viagens {
protected:
  // The scene the report tests share: four trips, of which one lacks a vehicle and one lies
  // outside the period, and five entries. Trip 1 has 1000 + 250.50 of expenses and 4000 of
  // revenue, trip 3 has 500 of revenue, and trip 2 has nothing booked.
  void SetUp() override {
    Viagens::SetUp();
    // Built only for its effect: the constructor lays the default chart, which the entries below
    // refer to by account.
    TCadCentroCustoLogic chart(*dm_, ai_);
    Exec("INSERT INTO UNIDADE_MEDIDA (CODIGO, DESCRICAO) VALUES (1, 'LITRO')");
    Exec("INSERT INTO VIAGEM_PRODUTO (COD_PRO, NOME_PRO, UNIDADE_MED) VALUES (1, 'DIESEL', 1)");
    // The dates hang on today because a trip's status does: returning today still counts as on the
    // road, returning yesterday as finished.
    const QDate hoje = QDate::currentDate();
    auto d = [](const QDate& x) { return x.toString("yyyy-MM-dd").toStdString(); };
    ini_ = hoje.addDays(-20);
    const std::string saida = d(hoje.addDays(-10));
    Viagem(1, 1, 1, saida.c_str(), d(hoje).c_str(), 1000, 1600);  // returns today: on the road
    Viagem(1, 2, 2, saida.c_str(), d(hoje.addDays(-1)).c_str(), 0, 0);  // returned yesterday
    Viagem(1, 3, 0, saida.c_str(), d(hoje.addDays(-2)).c_str());  // no vehicle
    Viagem(1, 4, 1, d(hoje.addDays(-40)).c_str(), d(hoje.addDays(-30)).c_str());  // before the period
    Lancamento(1, 1, "301001", "D", 900, 150, "S");
    // Same fuel account but not flagged as fuel: it counts as an expense and in the account's
    // total, yet stays out of the consumption figures.
    Lancamento(1, 1, "301001", "D", 100, 0, "N");
    Lancamento(1, 1, "302003", "D", 250.5);
    Lancamento(1, 1, "202002", "C", 4000);
    Lancamento(1, 3, "202002", "C", 500);
    // Lancamento does not write a product, so the flagged fuel entry is given one here for the
    // analytic report to name.
    Exec("UPDATE ITENS_VIAGEM SET COD_PRO = 1 WHERE COMBUSTIVEL = 'S'");
    f_.empresa = 1;
    f_.inicio = ini_;
    f_.fim = hoje;
  }
  // Turns one row into text for a single comparison, formatting values as the templates do: with
  // two decimals a money value reads "1.250,50", while whole numbers such as 600 stay bare. The
  // separator is added only once some text is there, so the first field should not be blank.
  static std::string Linha(const platform::report::TTemplateDataset& ds, size_t row) {
    std::string r;
    for (size_t i = 0; i < ds.Fields.size(); ++i) {
      if (!r.empty()) r += "|";
      r += platform::report::FormatTemplateValue(ds.Rows[row][i], "", 2);
    }
    return r;
  }
  QDate ini_;
  TFiltroViagem f_;
};

TEST_F(RelatorioViagem, SummaryDatasetsMatchTheFixture) {
  const auto v = RelViagem(*dm_, f_);
  ASSERT_EQ(v.Rows.size(), 2u);  // trip 3 has no vehicle, trip 4 left before the period
  const std::string saida = f_.fim.addDays(-10).toString("dd/MM/yyyy").toStdString();
  // Trip 1 in numbers: expenses 900 + 100 + 250,50 = 1.250,50, revenue 4.000,00, fuel 900,00 from
  // the flagged entry alone, 1600 - 1000 = 600 km, and 600 / 150 litres = 4,00 km per litre.
  EXPECT_EQ(Linha(v, 0), "1|" + saida + "|" + f_.fim.toString("dd/MM/yyyy").toStdString() +
                             "|ABC1234|Curitiba PR|Joinville SC|JOAO MOTORISTA|EM VIAGEM|1.250,50|4.000,00|900,00|600|4,00");
  EXPECT_EQ(v.Rows[1][v.FieldIndex("STATUS")].toString(), "FINALIZADO");
  // Trip 2 has neither distance nor litres; its average must come out as zero and not as a failed
  // division.
  EXPECT_EQ(v.Rows[1][v.FieldIndex("MEDIA_CONSUMO")].toDouble(), 0.0);
  const auto t = RelTotal(*dm_, f_);
  ASSERT_EQ(t.Rows.size(), 2u);
  EXPECT_EQ(Linha(t, 0), "EM VIAGEM|1.250,50|4.000,00");
  EXPECT_EQ(Linha(t, 1), "FINALIZADO|0,00|500,00");  // the trip without a vehicle still counts
  // Over both statuses: 4.000 + 500 of revenue less 1.250,50 of expenses leaves 3.249,50.
  EXPECT_EQ(Linha(RelTotalSint(*dm_, f_), 0), "1.250,50|4.500,00|3.249,50");
  TFiltroViagem outra = f_;
  // The fixture's trips leave from Curitiba, so asking for Joinville as origin must empty the
  // list.
  outra.origem = kJoinville;
  EXPECT_TRUE(RelViagem(*dm_, outra).Rows.empty());
}

TEST_F(RelatorioViagem, AnalyticDatasetBreaksTripsDownByAccount) {
  auto a = RelViagemAnalit(*dm_, f_);
  std::vector<std::string> linhas;
  for (size_t i = 0; i < a.Rows.size(); ++i) {
    auto r = a.Rows[i];
    // Columns are taken by position: 0 trip, 8 category, 9 category value, 10 account, 12
    // quantity, 13 entry value, 14 account total, 16 product and 17 unit. Inserting a column in
    // the dataset shifts these.
    linhas.push_back(r[0].toString().toStdString() + "|" + r[8].toString().toStdString() + "|" +
                     platform::report::FormatTemplateValue(r[9], "", 2) + "|" + r[10].toString().toStdString() + "|" +
                     platform::report::FormatTemplateValue(r[12], "", 2) + "|" +
                     platform::report::FormatTemplateValue(r[13], "", 2) + "|" +
                     platform::report::FormatTemplateValue(r[14], "", 2) + "|" + r[16].toString().toStdString() + "|" +
                     r[17].toString().toStdString());
  }
  // Trip 2 has no entries and is absent; the net line comes first in each trip.
  EXPECT_EQ(linhas, (std::vector<std::string>{
                        "1|1 RECEITA LIQUIDA (2 - 3)|2.749,50||0,00|0,00|0,00||",
                        "1|2 RECEITA BRUTA|4.000,00|2.02.002|0,00|4.000,00|4.000,00||",
                        "1|3 DESPESAS COM TRANSPORTE|1.250,50|3.01.001|0,00|100,00|1.000,00||",
                        "1|3 DESPESAS COM TRANSPORTE|1.250,50|3.01.001|150,00|900,00|1.000,00|DIESEL|LITRO",
                        "1|3 DESPESAS COM TRANSPORTE|1.250,50|3.02.003|0,00|250,50|250,50||",
                        "3|1 RECEITA LIQUIDA (2 - 3)|500,00||0,00|0,00|0,00||",
                        "3|2 RECEITA BRUTA|500,00|2.02.002|0,00|500,00|500,00||",
                    }));
  // The averages belong to the trip and repeat on its lines, so the revenue line carries them too.
  // 600 km / 150 litres = 4.0, and 900 / 600 km = 1.5; the unflagged 100 is left out of both.
  EXPECT_EQ(a.Rows[1][a.FieldIndex("MEDIA_KM")].toDouble(), 4.0);
  EXPECT_EQ(a.Rows[1][a.FieldIndex("CONSUMO_KM")].toDouble(), 1.5);
  EXPECT_EQ(a.Rows[1][a.FieldIndex("VALOR_VIAGEM")].toDouble(), 2749.5);
  // Filtered by account: only its lines, and the net line over all entries.
  TFiltroViagem f = f_;
  // The filter takes the account as a number, without dots.
  f.conta = 301001;
  a = RelViagemAnalit(*dm_, f);
  // The net line and the two fuel entries of trip 1. Trip 3 has nothing on this account and drops
  // out altogether.
  ASSERT_EQ(a.Rows.size(), 3u);
  EXPECT_EQ(a.Rows[0][a.FieldIndex("VALOR_CAT")].toDouble(), 2749.5);
  EXPECT_EQ(a.Rows[1][a.FieldIndex("CONTA")].toString(), "3.01.001");
  // The category now adds up just the filtered account, 900 + 100, where the unfiltered report
  // gave 1250.50.
  EXPECT_EQ(a.Rows[1][a.FieldIndex("VALOR_CAT")].toDouble(), 1000.0);
}

TEST_F(RelatorioViagem, BothReportsRenderToPdfFromTheirTemplates) {
  // The templates come from the source tree, so DUNEL_SOURCE_DIR must be set in the environment.
  // They go under folder_, where the report logic is expected to find them.
  std::filesystem::copy(std::string(std::getenv("DUNEL_SOURCE_DIR")) + "/resources/Report", folder_ + "/Report");
  Exec("UPDATE EMPRESA SET CNPJ_EMP = '11222333000181' WHERE COD_EMP = 1");
  TRelViagemLogic r(*dm_, ai_);
  r.FormShow();
  EXPECT_EQ(r.Municipios().front().second, "TODOS");
  // Only the start is set; the end date is the one the form fills in when shown.
  r.edtDataIni = ini_;
  std::string pdf;
  // Replaces preview and printing with an export. The path is captured by reference, so assigning
  // pdf again later sends the second report to its own file.
  r.Saida = [&](platform::report::TTemplateReport& t, bool) { t.ExportPDF(pdf); };
  pdf = folder_ + "/sint.pdf";
  // True selects the summary report and false the analytic one.
  r.cxRadioTipoChange(true);
  ASSERT_TRUE(r.Executa(true)) << Ultima();
  std::string txt = report_test::PdfText(pdf);
  // The texts mix fixture values with totals from the other datasets, so a template whose data
  // source was not filled shows up as a missing string.
  for (const char* s : {"Relatório de Viagem", "CNPJ: 11222333000181", "ABC1234", "XYZ9876", "EM VIAGEM",
                        "FINALIZADO", "1.250,50", "4.000,00", "4,00", "TOTAL", "4.500,00", "3.249,50"})
    EXPECT_NE(txt.find(s), std::string::npos) << s << "\n" << txt;
  pdf = folder_ + "/analit.pdf";
  r.cxRadioTipoChange(false);
  ASSERT_TRUE(r.Executa(true)) << Ultima();
  txt = report_test::PdfText(pdf);
  for (const char* s : {"1 RECEITA LIQUIDA (2 - 3)", "3 DESPESAS COM TRANSPORTE", "3.01.001", "DIESEL", "PEDAGIO",
                        "2.749,50"})
    EXPECT_NE(txt.find(s), std::string::npos) << s << "\n" << txt;
}

TEST_F(RelatorioViagem, MissingTemplateStopsTheRun) {
  TRelViagemLogic r(*dm_, ai_);
  // No templates are copied into folder_ in this test, which is what makes both runs below fail.
  r.FormShow();
  bool saiu = false;
  r.Saida = [&](platform::report::TTemplateReport&, bool) { saiu = true; };
  r.cxRadioTipoChange(true);
  EXPECT_FALSE(r.Executa(true));
  EXPECT_EQ(Ultima(), "INFO|Relatório|Arquivo StatusViagemSint_Periodo.fr3 não encontrado!");
  r.cxRadioTipoChange(false);
  // The other report type and the other argument: the refusal must hold for both, and the message
  // must name the template of the chosen type.
  EXPECT_FALSE(r.Executa(false));
  EXPECT_EQ(Ultima(), "INFO|Relatório|Arquivo StatusViagemAnalit_Periodo.fr3 não encontrado!");
  // The output hook was never reached, so the runs stopped before a report was handed over.
  EXPECT_FALSE(saiu);
}

TEST_F(RelatorioViagem, AccountAndProductFilters) {
  TRelViagemLogic r(*dm_, ai_);
  r.FormShow();
  const size_t antes = ai_.registros.size();
  r.Foco.clear();
  // A code refused is told to the form, which marks its box: nothing opens.
  std::string recusa;
  r.RecusaNaSaida = [&](const std::string& caixa, const std::string& motivo) { recusa = caixa + "|" + motivo; };
  r.edtConta = "30";
  r.edtContaExit();
  EXPECT_EQ(recusa, "edtConta|Permitido somente lançamento de 3º nível!");
  // In this window a refused code is cleared from its box, unlike the product form, which keeps
  // what was typed for the save to refuse.
  EXPECT_EQ(r.edtConta, "");
  r.edtConta = "3.01.001";
  r.edtContaExit();
  EXPECT_EQ(r.edtCentroCusto, "COMBUSTIVEL");
  r.edtConta = "3.01.999";
  r.edtContaExit();
  EXPECT_EQ(recusa, "edtConta|Centro de custo não cadastrado");
  // The name found for the previous account has to go as well; left behind, it would describe an
  // account that is no longer chosen. Joining the two strings checks both at once.
  EXPECT_EQ(r.edtConta + r.edtCentroCusto, "");
  r.edtCodProduto = "1";
  r.edtCodProdutoExit();
  EXPECT_EQ(r.edtProduto, "DIESEL");
  // Only product 1 is registered by the fixture, so 2 is refused.
  r.edtCodProduto = "2";
  r.edtCodProdutoExit();
  EXPECT_EQ(recusa, "edtCodProduto|Produto não cadastrado");
  EXPECT_EQ(ai_.registros.size(), antes);
  EXPECT_TRUE(r.Foco.empty());
  r.edtConta = "301001";
  r.cxRadioTipoChange(true);
  // Switching to the summary drops the account, and the empty box becomes 0 in the filter.
  // Otherwise an account typed for the analytic report would still be passed along.
  EXPECT_EQ(r.edtConta, "");
  EXPECT_EQ(r.Filtro().conta, 0);
}

}  // namespace
