// A registration window whose "Salvar" or "Excluir" loses the answer to its
// commit, through a relay that cuts the connection there: the database is
// read again, the clerk is told what is true, and a second "Salvar" never
// writes the customer twice.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "janela_ativa.h"
#include "registry/pessoas/frm_cad_cliente.h"
#include "registry_fixture.h"
#include "support/firebird/relay.h"

namespace {

using namespace registry;
using test_support::TPasso;

// Drives the customer window against a database server through a relay that can cut the connection
// at a commit. Two routes lead to one database: the window and its data module go through the
// relay, while Valor connects directly, so the rows checked are those the server holds. A test
// arms the relay, clicks a toolbar button, then compares the last message, the rows and, after a
// save, the state of the dataset.
class RespostaPerdida : public ::testing::Test {
protected:
  // GoogleTest still calls TearDown after a skip or a fatal failure here, so the members it clears
  // may be null. That is harmless for a unique_ptr.
  void SetUp() override {
    test_support::FirebirdProcess::Instance();
    if (!server_.Start(false)) GTEST_SKIP() << server_.Why();
    relay_ = std::make_unique<test_support::DatabaseRelay>(server_.Port());
    ASSERT_TRUE(relay_->Start());
    direta_ = data_test::NewDatabaseFromReference(server_.DataFolder());
    direta_.server = server_.Host();
    direta_.user = "SYSDBA";
    direta_.password = server_.Password();
    // Copied after the server, user and password are set, so the two sets of parameters differ in
    // the server alone.
    auto viaRelay = direta_;
    viaRelay.server = relay_->Host();
    dm_ = std::make_unique<data::TDM>(server_.DataFolder(), ai_);
    dm_->Conectar(viaRelay);
    data::iEmp = 1;
    data::iCodUsu = 1;
    Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, SENHA_USU, COD_GRUPO) VALUES (1, 'ADMIN', '" +
         data::HashSenha("admin") + "', 1)");
    // This row is there before the test's own step: a save brings the count to 2 and a deletion to
    // 0.
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) VALUES (1, 'J', 'CLIENTE ANTES')");
    janela_ = std::make_unique<TfrmCadCliente>(*dm_, ai_);
    ASSERT_TRUE(registry_test::Ativa(*janela_));
  }
  void TearDown() override {
    // The window was built on the data module, and the data module is connected through the relay,
    // so they go in that order.
    janela_.reset();
    dm_.reset();
    relay_.reset();
    data::LimpaContextoLogin();
  }
  void Exec(const std::string& sql) { platform::db::TQuery(dm_->TRPrinc(), sql).ExecSQL(); }
  // Read on a connection of its own, past the relay.
  std::string Valor(const std::string& sql) {
    // A new connection for each call sees what was committed, not what the window's own
    // transaction still holds.
    platform::db::TDatabase fresca(direta_);
    platform::db::TQuery q(fresca.DefaultTransaction(), sql);
    q.Open();
    return q.Eof() ? std::string() : q.Field(0).AsString();
  }
  void Clica(const char* botao) {
    auto* b = janela_->findChild<QToolButton*>(botao);
    // A fatal failure leaves this helper only; the test that called it goes on.
    ASSERT_NE(b, nullptr) << botao;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  }
  void NovoCliente(const QString& nome) {
    Clica("novo");
    auto* e = janela_->findChild<QLineEdit*>("edtRAZAO");
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
    QTest::keyClicks(e, nome);
  }
  std::string Dito() const {
    return ai_.registros.empty() ? std::string() : ai_.registros.back().tipo + "|" + ai_.registros.back().texto;
  }
  platform::db::TDataSetState Estado() { return janela_->Logic().DSPadrao().State(); }

  test_support::FirebirdServer server_;
  std::unique_ptr<test_support::DatabaseRelay> relay_;
  platform::db::TConnectionParams direta_;
  app::ScriptedAskInform ai_;
  std::unique_ptr<data::TDM> dm_;
  std::unique_ptr<TfrmCadCliente> janela_;
};

// Expected both when the first reread settles the matter and when a second "Salvar" does.
const std::string kGravado =
    "INFO|A conexão com o servidor da base de dados caiu enquanto a gravação era confirmada. A base de dados foi lida "
    "outra vez numa nova conexão: o registro está gravado, como a janela mostra.";

TEST_F(RespostaPerdida, SalvarWhoseAnswerWasLostIsFoundSavedOnce) {
  NovoCliente("CLIENTE NOVO");
  // Armed after the typing and right before the click, so that the commit it meets is the one of
  // "gravar".
  relay_->Corta(TPasso::Commit, true);
  Clica("gravar");
  EXPECT_TRUE(relay_->Cortou());
  EXPECT_EQ(Dito(), kGravado);
  EXPECT_EQ(Estado(), platform::db::TDataSetState::dsBrowse);
  // The seeded customer and the new one; an insert repeated after the cut would make 3.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE"), "2");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE WHERE NOME_CLI = 'CLIENTE NOVO'"), "1");
}

// The answer lost and the server out of reach for the read: the clerk is told
// it is not known; the second "Salvar", the server back, finds it saved.
TEST_F(RespostaPerdida, ASecondSalvarAfterAnUnknownOutcomeWritesNothingTwice) {
  NovoCliente("CLIENTE INCERTO");
  relay_->Corta(TPasso::Commit, true);
  // Both are set before the click: the cut loses the answer, and the refusal keeps the reread from
  // settling the question.
  relay_->Recusa(true);
  Clica("gravar");
  ASSERT_FALSE(ai_.registros.empty());
  // rfind from position 0 that returns 0 means "starts with", so the text after this beginning is
  // left open.
  EXPECT_EQ(ai_.registros.back().texto.rfind(std::string(platform::db::kGravacaoAConferir), 0), 0u) << Dito();
  // The record stays in insertion with the typed name, so the clerk can press "Salvar" again
  // without filling it in anew.
  EXPECT_EQ(Estado(), platform::db::TDataSetState::dsInsert);
  EXPECT_EQ(janela_->findChild<QLineEdit*>("edtRAZAO")->text(), QStringLiteral("CLIENTE INCERTO"));
  relay_->Recusa(false);
  Clica("gravar");
  EXPECT_EQ(Dito(), kGravado);
  EXPECT_EQ(Estado(), platform::db::TDataSetState::dsBrowse);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE WHERE NOME_CLI = 'CLIENTE INCERTO'"), "1");
  // The first click had already written the row, so 1 seeded + 1 new stays 2 after the second
  // click.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE"), "2");
}

TEST_F(RespostaPerdida, ExcluirWhoseAnswerWasLostIsToldDone) {
  // Queued before the click, because the question is asked while the click is being handled.
  ai_.respostas = {true};  // "Tem certeza que deseja excluir este registro?"
  relay_->Corta(TPasso::Commit, true);
  Clica("excluir");
  EXPECT_TRUE(relay_->Cortou());
  EXPECT_EQ(Dito(),
            "INFO|A conexão com o servidor da base de dados caiu enquanto a exclusão era confirmada. A base de dados "
            "foi lida outra vez numa nova conexão: o registro está excluído.");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE"), "0");
}

}  // namespace
