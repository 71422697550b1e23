// The bindings of the list's actions and of the correction-letter windows,
// offscreen, with pictures for people to look at.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>

#include "cte/support/writer_fixture.h"
#include "issuing/cte/acoes_cte.h"
#include "issuing/cte/carta/frm_carta_correcao.h"
#include "issuing/cte/emissao/acoes_lista.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "issuing_fixture.h"
#include "platform/db/grid_model.h"
#include "platform/ui/data_grid.h"
#include "shell/dialogos/ask_inform.h"

namespace {

class CartaForm : public issuing_test::Banco {
protected:
  app::ScriptedAskInform ai;
  void Foto(QWidget& w, const QString& nome) {
    const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
    if (pasta.isEmpty()) return;
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
  }
  void Digita(QLineEdit* e, const QString& t) {
    ASSERT_NE(e, nullptr);
    e->setFocus();
    QTest::keyClicks(e, t);
    QTest::keyClick(e, Qt::Key_Tab);
  }
};

TEST_F(CartaForm, AcoesDaListaECopiaDaChave) {
  const std::string chave = cte_test::Chave(57, 1);
  Exec("update CTE set ENVIO_CHAVE = '" + chave + "' where COD = 1");
  app::TfrmEmissao f(*dm, ai);
  app::TAcoesCte& acoes = app::AdicionaAcoesLista(f, *dm, ai);
  acoes.CarregaParametros = {};
  f.resize(1100, 600);
  f.show();
  QApplication::processEvents();
  for (const char* nome : {"btnConsultar", "btnCancelar", "btnStatus", "btnImprimir", "btnEmail", "btnCarta"}) {
    auto* b = f.findChild<QPushButton*>(nome);
    ASSERT_NE(b, nullptr) << nome;
    EXPECT_TRUE(b->isVisible()) << nome;
  }
  for (const char* nome : {"btnInutilizar", "btnDownload"}) {
    auto* b = f.findChild<QPushButton*>(nome);
    ASSERT_NE(b, nullptr) << nome;
    EXPECT_FALSE(b->isVisible()) << nome;
  }
  Foto(f, "cte_lista_acoes");
  ASSERT_TRUE(f.Emissao().QCTe().Locate("COD", 1));
  auto* copiar = f.findChild<QAction*>("c1");
  ASSERT_NE(copiar, nullptr);
  EXPECT_EQ(copiar->text(), "Copiar Chave do CTe");
  QApplication::clipboard()->clear();
  copiar->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), chave);
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().texto, "A chave do CT-e foi copiada!");
  // "Consulta CT-e" on a row never sent, through the button.
  ai.registros.clear();
  Exec("update CTE set ENVIO_CHAVE = null where COD = 1");
  f.Emissao().QCTe().Refresh();
  ASSERT_TRUE(f.Emissao().QCTe().Locate("COD", 1));
  f.findChild<QPushButton*>("btnConsultar")->click();
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().texto, "CTe Não Transmitido");
}

TEST_F(CartaForm, CartaPadraoSemeiaDigitaELookups) {
  Exec("delete from CORRECAO_CAMPO");
  Exec("delete from CORRECAO_GRUPO");
  app::TdmFuncoesCte funcoesCarta(*dm);
  app::TfrmCartaCorrecao f(*dm, ai, funcoesCarta, [] { return 1; });
  std::vector<bool> abertas;
  f.AbreConsulta = [&](bool campo) { abertas.push_back(campo); };
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  EXPECT_EQ(f.windowTitle(), "Carta de Correção");
  EXPECT_GT(Valor("select count(*) from CORRECAO_CAMPO").AsInteger(), 0);
  auto* novo = f.findChild<QPushButton*>("btnNovo");
  auto* enviar = f.findChild<QPushButton*>("btnEnviar");
  ASSERT_NE(novo, nullptr);
  EXPECT_TRUE(novo->isEnabled());
  novo->click();
  EXPECT_FALSE(novo->isEnabled());
  EXPECT_FALSE(enviar->isEnabled());
  auto* grupo = f.findChild<QLineEdit*>("edtGrupo");
  EXPECT_EQ(QApplication::focusWidget(), grupo);
  // F2 opens the lookup beside the box.
  QTest::keyClick(grupo, Qt::Key_F2);
  EXPECT_EQ(abertas, std::vector<bool>{false});
  Digita(grupo, "COMPL");
  Digita(f.findChild<QLineEdit*>("edtCampo"), "XOBS");
  auto* valor = f.findChild<QLineEdit*>("edtValor");
  valor->setFocus();
  QTest::keyClicks(valor, "ENTREGA A TARDE");
  Foto(f, "carta_correcao");
  QTest::keyClick(valor, Qt::Key_Tab);  // leaving the value of a new row saves it
  EXPECT_EQ(Valor("select GRUPO || '.' || CAMPO || '=' || VALOR from CTE_CCE where COD = 1 and SEQ = 1").AsString(),
            "compl.xObs=ENTREGA A TARDE");
  EXPECT_TRUE(novo->isEnabled());
  EXPECT_TRUE(enviar->isEnabled());

  // The field lookup of group "IDE": only its fields, and a double click chooses one.
  f.Logic().btnNovoClick();
  f.Logic().SaiGrupo("IDE");
  app::TFrmConsCampoCorrecao c(*dm, &f.Logic(), "IDE", &f);
  EXPECT_EQ(c.windowTitle(), "Carta de Correção - Consulta de Campo");
  auto& q = c.Logic().Q();
  ASSERT_GT(q.RecordCount(), 0);
  for (int i = 0; i < q.RecordCount(); ++i) EXPECT_EQ(q.ValueAt(i, q.FieldIndex("GRUPO")).AsString(), "ide");
  auto* busca = c.findChild<QLineEdit*>("edtBusca");
  QTest::keyClicks(busca, "mun");
  EXPECT_EQ(busca->text(), "MUN");
  QTest::keyClick(busca, Qt::Key_Return);
  ASSERT_EQ(q.RecordCount(), 3);  // xMunEnv, xMunIni, xMunFim, by description
  c.Escolhe(0);
  EXPECT_EQ(f.Logic().QCarta().FieldByName("GRUPO").AsString(), "ide");
  EXPECT_FALSE(f.Logic().QCarta().FieldByName("CAMPO").AsString().empty());
  f.Logic().btnCancelarClick();

  // The activation: a click on the description cell toggles the field.
  app::TfrmCamposCartaCorrecao ativar(*dm, &f);
  ativar.show();
  auto* b = ativar.findChild<QLineEdit*>("edtBusca");
  QTest::keyClicks(b, "GERAIS");
  auto* grade = ativar.findChild<platform::ui::DataGrid*>("dbgCampos");
  ASSERT_NE(grade, nullptr);
  ASSERT_EQ(ativar.Logic().Q().RecordCount(), 1);
  auto* modelo = dynamic_cast<platform::db::TDataSetGridModel*>(grade->model());
  ASSERT_NE(modelo, nullptr);
  int coluna = -1;
  for (int c = 0; c < modelo->columnCount(); ++c)
    if (modelo->FieldOf(c) == "DESCRICAO") coluna = c;
  ASSERT_GE(coluna, 0);
  const QRect r = grade->visualRect(grade->model()->index(0, coluna));
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(Valor("select ATIVO from CORRECAO_CAMPO where CAMPO = 'xObs'").AsString(), "N");
  Foto(ativar, "carta_campos");
}

TEST_F(CartaForm, CartaAntigaDigitadaLivre) {
  app::TdmFuncoesCte funcoesCarta(*dm);
  app::TfrmCartaCorrecaoCte f(*dm, ai, funcoesCarta, 1);
  f.Logic().QCarta().ParamByName("cod") = 1;
  f.Logic().QCarta().ParamByName("cod_emp") = 1;
  f.Logic().QCarta().Open();
  f.show();
  f.findChild<QPushButton*>("navInserir")->click();
  for (auto [nome, texto] : {std::pair{"edtGrupo", "infQ"}, std::pair{"edtCampo", "qCarga"},
                             std::pair{"edtValor", "120"}, std::pair{"edtNumero", "2"}}) {
    auto* e = f.findChild<QLineEdit*>(nome);
    ASSERT_NE(e, nullptr) << nome;
    e->setFocus();
    QTest::keyClicks(e, texto);
  }
  f.findChild<QPushButton*>("navGravar")->click();
  EXPECT_EQ(Valor("select SEQ || GRUPO || CAMPO || VALOR || NUMERO from CTE_CCE where COD = 1").AsString(),
            "1infQqCarga1202");
  Foto(f, "carta_correcao_antiga");
}

// A text longer than the column is refused at typing with a word, never cut
// silently when stored.
TEST_F(CartaForm, TextoAlemDaColunaRecusadoComAviso) {
  app::TdmFuncoesCte funcoesCarta(*dm);
  app::TfrmCartaCorrecaoCte f(*dm, ai, funcoesCarta, 1);
  f.Logic().QCarta().ParamByName("cod") = 1;
  f.Logic().QCarta().ParamByName("cod_emp") = 1;
  f.Logic().QCarta().Open();
  f.show();
  f.findChild<QPushButton*>("navInserir")->click();
  for (auto [nome, texto] : {std::pair{"edtGrupo", "compl"}, std::pair{"edtCampo", "xObs"}}) {
    auto* e = f.findChild<QLineEdit*>(nome);
    ASSERT_NE(e, nullptr) << nome;
    e->setFocus();
    QTest::keyClicks(e, texto);
  }
  auto* valor = f.findChild<QLineEdit*>("edtValor");
  valor->setFocus();
  QToolTip::hideText();
  QTest::keyClicks(valor, QString(250, 'A'));
  EXPECT_EQ(valor->text().size(), 200);
  EXPECT_EQ(QToolTip::text(), "Limite de 200 caracteres");
  f.findChild<QPushButton*>("navGravar")->click();
  EXPECT_EQ(Valor("select char_length(VALOR) from CTE_CCE where COD = 1").AsInteger(), 200);
}

}  // namespace
