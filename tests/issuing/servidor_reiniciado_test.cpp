// The CT-e window over a server restarted under it: "Atualizar" reads the
// list again on a fresh connection and says nothing; with the server down it
// says so and leaves the list as it was, every button of it on.
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "banco_servidor.h"
#include "cliques.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "shell/dialogos/frm_dialog.h"

namespace {

using issuing_test::Clica;

std::string Ditos(const app::ScriptedAskInform& ai) {
  std::string r;
  for (const auto& x : ai.registros) r += x.tipo + ": " + x.texto + " / " + x.detalhes + "\n";
  return r;
}

TEST(CTeServidorReiniciado, AtualizarDepoisDoReinicioLeAListaDeNovo) {
  issuing_test::TBancoNoServidor banco;
  if (!banco.Abre()) GTEST_SKIP() << banco.Why();
  auto exec = [&](const std::string& sql) { banco.Exec(sql); };
  issuing_test::SemearEmpresa(exec);
  issuing_test::SemearCte(exec, 1);
  issuing_test::SemearCte(exec, 2);
  data::iEmp = 1;
  data::iCodUsu = 1;
  app::ScriptedAskInform ai;
  app::TLigaAvisos avisos(ai);
  {
    app::TfrmEmissao f(*banco.dm, ai);
    f.Emissao().SetAcesso([](std::string_view, std::string_view) { return true; });
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.resize(1100, 760);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
    auto& q = f.Emissao().QCTe();
    auto* atualizar = f.findChild<QToolButton*>("Atualizar");
    ASSERT_NE(atualizar, nullptr);
    Clica(atualizar);
    ASSERT_EQ(q.RecordCount(), 2) << Ditos(ai);

    ASSERT_TRUE(banco.server.Restart()) << banco.Why();
    {
      // Another workstation, connected after the restart, adds a CT-e.
      data_test::ScriptedUI outraUi;
      auto outra = banco.OutraEstacao(outraUi);
      outra->TRPrinc().Run([&] { issuing_test::SemearCte([&](const std::string& sql) {
        platform::db::TQuery(outra->TRPrinc(), sql).ExecSQL();
      }, 3); });
    }
    Clica(atualizar);
    QApplication::processEvents();
    EXPECT_TRUE(ai.registros.empty()) << Ditos(ai);
    EXPECT_EQ(q.State(), platform::db::TDataSetState::dsBrowse);
    EXPECT_EQ(q.RecordCount(), 3);
    const auto botoesLigados = [&] {
      std::string r;
      for (const char* botao : {"novo", "alterar", "excluir", "Atualizar"}) {
        auto* b = f.findChild<QToolButton*>(botao);
        r += std::string(botao) + (b && b->isEnabled() ? "+ " : "- ");
      }
      return r;
    };
    EXPECT_EQ(botoesLigados(), "novo+ alterar+ excluir+ Atualizar+ ");

    // The server down at a refresh: told, in Portuguese, with the engine's
    // words under "Leia mais" at most; the list keeps its rows and buttons,
    // and the next "Atualizar" with the server back reads it again.
    banco.server.Halt();
    Clica(atualizar);
    QApplication::processEvents();
    ASSERT_EQ(ai.registros.size(), 1u) << Ditos(ai);
    const std::string dito = ai.registros.back().texto;
    EXPECT_TRUE(dito.find(platform::db::kServidorInacessivel) != std::string::npos ||
                dito.find(platform::db::kConexaoPerdida) != std::string::npos) << Ditos(ai);
    EXPECT_EQ(dito.find("Unable to complete"), std::string::npos) << Ditos(ai);
    EXPECT_EQ(q.State(), platform::db::TDataSetState::dsBrowse);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(botoesLigados(), "novo+ alterar+ excluir+ Atualizar+ ");
    ASSERT_TRUE(banco.server.Resume()) << banco.Why();
    banco.Exec("delete from CTE_NOTAS where COD_CTE = 2");
    banco.Exec("delete from CTE_CARGA where COD_CTE = 2");
    banco.Exec("delete from CTE_SERVICOS where COD_CTE = 2");
    banco.Exec("delete from CTE where COD = 2");
    ai.registros.clear();
    Clica(atualizar);
    QApplication::processEvents();
    EXPECT_TRUE(ai.registros.empty()) << Ditos(ai);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(botoesLigados(), "novo+ alterar+ excluir+ Atualizar+ ");
  }
  data::LimpaContextoLogin();
}

}  // namespace
