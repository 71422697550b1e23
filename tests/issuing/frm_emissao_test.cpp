// The CT-e window's binding: the guarded toolbar, the tabs and their grids,
// and pictures of the list and of each tab for people to look at.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "cte/support/writer_fixture.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "issuing_fixture.h"
#include "shell/ask_inform.h"

namespace {

using platform::db::TDataSetState;

class EmissaoForm : public issuing_test::Banco {
protected:
  app::ScriptedAskInform ai;
  void Foto(QWidget& w, const QString& nome) {
    const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
    if (pasta.isEmpty()) return;
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(pasta) + "/cte_" + nome + ".png");
  }
};

TEST_F(EmissaoForm, GuardedToolbarTabsAndPictures) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  Exec("update CTE set ENVIO_STATUS_TRANSMITIDA = 'S', ENVIO_CHAVE = '" + cte_test::Chave(57, 1) + "' where COD = 1");
  app::TfrmEmissao f(*dm, ai);
  f.Emissao().SetAcesso([](std::string_view, std::string_view) { return true; });
  f.resize(1100, 700);
  f.show();
  QApplication::processEvents();
  auto& q = f.Emissao().QCTe();
  ASSERT_EQ(q.RecordCount(), 2);
  Foto(f, "lista");
  ASSERT_TRUE(q.Locate("COD", 1));
  auto* alterar = f.findChild<QToolButton*>("alterar");
  ASSERT_NE(alterar, nullptr);
  alterar->click();
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().texto, "CT-e Já Transmitido");
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(f.Estado()->text(), "Transmitido");
  // A new CT-e: the row's state is shown; leaving the first tab saves it.
  f.findChild<QToolButton*>("novo")->click();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_EQ(f.Estado()->text(), "Novo");
  auto* remetente = f.findChild<QLineEdit*>("cxDBCod_COD_REMETENTE");
  ASSERT_NE(remetente, nullptr);
  remetente->setFocus();
  QTest::keyClicks(remetente, "1");
  QTest::keyClick(remetente, Qt::Key_Return);  // Enter moves on and the code is checked
  EXPECT_EQ(q.FieldByName("COD_REMETENTE").AsInteger(), 1);
  EXPECT_NE(QApplication::focusWidget(), remetente);
  auto* abas = f.Paginas2();
  ASSERT_EQ(abas->count(), 7);
  Foto(f, "dados_gerais");
  abas->setCurrentIndex(1);
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse) << (ai.registros.empty() ? "" : ai.registros.back().texto);
  EXPECT_EQ(q.FieldByName("COD").AsInteger(), 91);
  EXPECT_EQ(f.Estado()->text(), "Salvo");
  const char* nomes[] = {"dados_gerais", "partes", "cte_normal", "servicos", "obs", "rodoviario", "aquaviario"};
  for (int i = 1; i < abas->count(); ++i) {
    if (!abas->isTabVisible(i)) continue;
    abas->setCurrentIndex(i);
    Foto(f, nomes[i]);
  }
  // The services grid of the saved CT-e is open, its buttons on.
  abas->setCurrentIndex(3);
  EXPECT_TRUE(f.Emissao().Servicos.Q().Active());
  EXPECT_TRUE(f.Emissao().Servicos.BotoesLigados());
  f.Dialogo = [](const QString&, platform::db::TDataSet& r) {
    EXPECT_EQ(r.FieldByName("DESCRICAO").AsString(), "TRANSPORTE");  // a new service
    r.SetField("VALOR", 80.0);
    return true;
  };
  QPushButton* novoServico = nullptr;
  for (auto* b : abas->widget(3)->findChildren<QPushButton*>())
    if (b->text() == "Novo" && !novoServico) novoServico = b;
  ASSERT_NE(novoServico, nullptr);
  EXPECT_TRUE(novoServico->isEnabled());
  novoServico->click();
  EXPECT_EQ(Valor("select DESCRICAO from CTE_SERVICOS where COD_CTE = 91").AsString(), "TRANSPORTE");
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_PRESTACAO").AsFloat(), 80);
}

}  // namespace
