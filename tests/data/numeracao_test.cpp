// The numbering of data::Numera on a private server, through a relay that cuts
// the connection: a number already used stops it, and a commit whose answer
// was lost is read again, so a number is taken once and never skipped.
#include <memory>
#include <string>

#include "data/dm.h"
#include "data/login_context.h"
#include "data/numeracao.h"
#include "data_fixture.h"
#include "platform/db/query.h"
#include "support/firebird/relay.h"

using data::TNumeracao;
using platform::db::TQuery;
using test_support::TPasso;

namespace {

// With GuardaUltimo false, NUMERO_INICIAL holds the next number to give: when it says 15, the row
// gets 15 and the column goes on to 16.
const data::TDocumentoNumerado kCTe{.Transacao = "UniPegaNumero1",
                                    .Tabela = "CTE",
                                    .Chave = "COD",
                                    .Marca = "NUMERO",
                                    .ColunaSerie = "SERIE",
                                    .ColunaNumero = "NUMERO_INICIAL",
                                    .GuardaUltimo = false,
                                    .ColunaCodigo = {},
                                    .Codigo = {},
                                    .Nome = "CTe",
                                    .NomeEmissao = "Cte"};

// Two roads lead to one database: dm_ goes through the relay, while conferencia_ and Valor connect
// directly. A cut therefore hits only the numbering under test, and the checks still reach the
// server.
class Numeracao : public ::testing::Test {
protected:
  void SetUp() override {
    test_support::FirebirdProcess::Instance();
    ASSERT_TRUE(server_.Start(false)) << server_.Why();
    relay_ = std::make_unique<test_support::DatabaseRelay>(server_.Port());
    ASSERT_TRUE(relay_->Start());
    direta_ = data_test::NewDatabaseFromReference(server_.DataFolder());
    direta_.server = server_.Host();
    direta_.user = "SYSDBA";
    direta_.password = server_.Password();
    conferencia_ = std::make_unique<platform::db::TDatabase>(direta_);
    // A copy with the same file, user and password; only the server address changes, to the
    // relay's.
    auto viaRelay = direta_;
    viaRelay.server = relay_->Host();
    dm_ = std::make_unique<data::TDM>(server_.DataFolder(), ui_);
    dm_->Conectar(viaRelay);
    // A global, set to the company whose rows Prepara writes (COD_EMP 1). It outlives the fixture,
    // hence the clean-up in TearDown.
    data::iEmp = 1;
  }
  // The data module goes first because its connection runs through the relay.
  void TearDown() override {
    dm_.reset();
    relay_.reset();
    data::LimpaContextoLogin();
  }
  void Exec(const std::string& sql) { conferencia_->DefaultTransaction().ExecuteScript(sql); }
  // Opens a new connection for each reading, so it sees what the server has committed and no older
  // snapshot. The first field is read without testing Eof, so the query must give a row.
  std::string Valor(const std::string& sql) {
    platform::db::TDatabase fresca(direta_);
    TQuery q(fresca.DefaultTransaction(), sql);
    q.Open();
    return q.Field(0).AsString();
  }
  // CT-e 1..ultimo of series 2 numbered, the parameter giving `proximo`, and row 100 to number.
  void Prepara(int ultimo, int proximo) {
    // Clearing the company's rows lets one test prepare several cases in turn.
    Exec("delete from CTE where COD_EMP = 1; update PARAMETROS_CTE set SERIE = 2, NUMERO_INICIAL = " +
         std::to_string(proximo) + " where COD_EMP = 1;");
    // The keys start at 1001, clear of row 100.
    for (int i = 1; i <= ultimo; ++i)
      Exec("insert into CTE (COD, COD_EMP, SERIE, NUMERO) values (" + std::to_string(1000 + i) + ", 1, 2, " +
           std::to_string(i) + ");");
    // SERIE and NUMERO are not given, which is what marks the row as still to be numbered.
    Exec("insert into CTE (COD, COD_EMP) values (100, 1);");
  }
  // In SQL a null operand makes the whole concatenation null, so coalesce lets a row without a
  // number read as 0/0; a numbered one reads 2/15.
  std::string Linha() { return Valor("select coalesce(SERIE, 0) || '/' || coalesce(NUMERO, 0) from CTE where COD = 100"); }
  std::string Proximo() { return Valor("select NUMERO_INICIAL from PARAMETROS_CTE where COD_EMP = 1"); }

  // Members are destroyed in reverse order, so conferencia_ is gone before the server it is
  // connected to.
  test_support::FirebirdServer server_;
  std::unique_ptr<test_support::DatabaseRelay> relay_;
  platform::db::TConnectionParams direta_;
  std::unique_ptr<platform::db::TDatabase> conferencia_;
  data_test::ScriptedUI ui_;
  std::unique_ptr<data::TDM> dm_;
};

}  // namespace

TEST_F(Numeracao, ANumberInUseStopsItAndTakesNothing) {
  // Row 1015 already holds number 15 of series 2, and the parameter offers 15 again.
  Prepara(15, 15);
  EXPECT_EQ(data::Numera(*dm_, kCTe, 100), TNumeracao::Parada);
  EXPECT_EQ(ui_.shown, std::vector<std::string>{
                           "CTe|Já existe CTe com o número 15.\rFavor revisar o número da CTe no cadastro da empresa.|"});
  EXPECT_EQ(Linha(), "0/0");
  EXPECT_EQ(Proximo(), "15");
}

// The commit's answer lost: the server committed, the numbering reads it and
// says numbered; the commit never reaching the server: nothing taken, and the
// next try takes the same number.
TEST_F(Numeracao, ACommitWhoseAnswerWasLostIsReadAgain) {
  struct Caso {
    bool depoisDaResposta;
    TNumeracao primeira;
    const char* linha;
    const char* proximo;
    TNumeracao segunda;
  } casos[] = {
      {true, TNumeracao::Numerada, "2/15", "16", TNumeracao::JaNumerada},
      {false, TNumeracao::Erro, "0/0", "15", TNumeracao::Numerada},
  };
  // Both cases share one data module, so the second also shows that it can work again after its
  // connection was cut.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.depoisDaResposta ? "resposta perdida" : "antes do commit");
    Prepara(14, 15);
    relay_->Corta(TPasso::Commit, c.depoisDaResposta);
    EXPECT_EQ(data::Numera(*dm_, kCTe, 100), c.primeira);
    // Without this check a cut that never happened could go unnoticed.
    EXPECT_TRUE(relay_->Cortou());
    EXPECT_EQ(Linha(), c.linha);
    EXPECT_EQ(Proximo(), c.proximo);
    // After a lost answer the row already has 15, so the second call only reports it; after a lost
    // commit it takes 15 now. Both end at 2/15 with 16 next.
    EXPECT_EQ(data::Numera(*dm_, kCTe, 100), c.segunda);
    EXPECT_EQ(Linha(), "2/15");
    EXPECT_EQ(Proximo(), "16");
    EXPECT_TRUE(ui_.shown.empty()) << ui_.shown.front();
  }
}
