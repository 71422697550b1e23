// The MDF-e window's and the wizard's binding, offscreen, and pictures of the
// list, the edit tabs and each wizard page for people to look at.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "platform/ui/data_grid.h"
#include "platform/ui/numeros.h"
#include <QLineEdit>

#include "issuing/mdfe/frm_cad_mdfe.h"
#include "issuing/mdfe/frm_novo_mdfe.h"
#include "mdfe_fixture.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/frm_dialog.h"

namespace {

using issuing_test::MDFeBanco;
using platform::db::TDataSetState;

class MDFeForm : public MDFeBanco {
protected:
  app::ScriptedAskInform ai;
  void Foto(QWidget& w, const QString& nome) {
    const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
    if (pasta.isEmpty()) return;
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(pasta) + "/mdfe_" + nome + ".png");
  }
  std::vector<int32_t> enviados;  // what the wizard handed over to be sent
  // The wizard shown and active, what it sends kept in `enviados`.
  void Mostra(app::TfrmNovoMDFe& f) {
    f.Logica().EnviaMDFe = [this](int32_t c) {
      enviados.push_back(c);
      return false;
    };
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  }
  // Shown, and past its first step from SP to RJ with the first CT-e: on the
  // load's step, the first vehicle chosen.
  void NaCarga(app::TfrmNovoMDFe& f) {
    Mostra(f);
    if (HasFatalFailure()) return;
    f.findChild<QComboBox*>("cbUFIni")->setCurrentText("SP");
    f.findChild<QComboBox*>("cbUFFim")->setCurrentText("RJ");
    f.findChild<QTableWidget*>("gradeCTe")->selectRow(0);
    QTest::keyClick(&f, Qt::Key_F6);
    ASSERT_EQ(f.Logica().Pagina(), 1);
    f.findChild<QComboBox*>("cbVeiculo")->setCurrentIndex(1);
  }
};

TEST_F(MDFeForm, JanelaMostraStatusTravaEAbas) {
  Exec("insert into MDFE_NEW (CODIGO, COD_EMP, SERIE, NUMERO, MODULO, STATUS_GERAL, UF_INI, UF_FIM, COD_VEIC, "
       "COD_COND, CARGA_VALOR) values (2, 1, 1, 41, 1, 1, 'SP', 'PR', 1, 1, 2500)");
  app::TfrmCadMDFe f(*dm, ai);
  f.CadMDFe().SetAcesso([](std::string_view, std::string_view) { return true; });
  int envios = 0;
  f.CadMDFe().EnviaMDFe = [&](int) {
    ++envios;
    return false;
  };
  f.resize(1200, 720);
  f.show();
  QApplication::processEvents();
  auto& q = f.CadMDFe().QMDFe();
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(f.findChild<QComboBox*>("cbChaveCTe")->count(), 2);  // the authorised CT-e to link
  ASSERT_TRUE(q.Locate("CODIGO", 2));
  QApplication::processEvents();
  auto* status = f.findChild<QLabel*>("lblStatus");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), "Em Trânsito");
  // The list's Status cell shows the text of the stored value.
  {
    auto* grade = f.findChild<platform::ui::DataGrid*>("VisualizaConsulta");
    ASSERT_NE(grade, nullptr);
    auto* d = qobject_cast<QStyledItemDelegate*>(grade->itemDelegateForColumn(11));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->displayText(grade->model()->index(q.RecNo(), 11).data(), QLocale()), "Em Trânsito");
  }
  Foto(f, "lista");
  auto* alterar = f.findChild<QToolButton*>("alterar");
  ASSERT_NE(alterar, nullptr);
  EXPECT_FALSE(alterar->isEnabled());
  ASSERT_TRUE(q.Locate("CODIGO", 1));
  QApplication::processEvents();
  EXPECT_EQ(status->text(), "Não Enviada");
  EXPECT_TRUE(alterar->isEnabled());
  f.findChild<QPushButton*>("btnValidar")->click();
  EXPECT_EQ(envios, 1);
  alterar->click();
  ASSERT_EQ(q.State(), TDataSetState::dsEdit);
  auto* abas = f.Detalhes();
  ASSERT_NE(abas, nullptr);
  for (int i = 0; i < abas->count(); ++i) {
    abas->setCurrentIndex(i);
    Foto(f, "aba_" + QString::number(i));
  }
  // The route grid's new-item button refuses the start state.
  abas->setCurrentIndex(2);
  auto* uf = f.findChild<QComboBox*>("cbPercurso");
  ASSERT_NE(uf, nullptr);
  uf->setCurrentText("SP");
  f.findChild<QPushButton*>("btnNovo_MDFE_NEW_PERCURSO")->click();
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().texto, "Os Estados de Origem e Destino não podem conter no percurso!");
  q.Cancel();
}

// A detail grid's "Excluir" deletes the row the clerk clicked, not the first.
TEST_F(MDFeForm, ExcluirNaGradeApagaALinhaClicada) {
  Exec("insert into MDFE_NEW_PERCURSO (COD_MDFE, ORDEM, UF) values (1, 2, 'PR')");
  Exec("insert into MDFE_NEW_PERCURSO (COD_MDFE, ORDEM, UF) values (1, 3, 'SC')");
  Exec("insert into MDFE_NEW_CIOT (ID_MDFE, ORDEM, COD_EMP, CNPJ_RESPONSAVEL_CIOT, REGISTRO_CIOT) values "
       "(1, 2, 1, '12345678000195', '999999999999')");
  app::TfrmCadMDFe f(*dm, ai);
  f.CadMDFe().SetAcesso([](std::string_view, std::string_view) { return true; });
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  f.resize(1200, 720);
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  auto& q = f.CadMDFe().QMDFe();
  ASSERT_TRUE(q.Locate("CODIGO", 1));
  QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
  ASSERT_EQ(q.State(), TDataSetState::dsEdit) << (ai.registros.empty() ? "" : ai.registros.back().texto);
  auto* abas = f.Detalhes();
  ASSERT_NE(abas, nullptr);
  auto clicaLinha = [](QTableView* g, int linha) {
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g->model()->rowCount() > linha; }, 60000));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(linha, 0)).center());
  };
  for (int i = 0; i < abas->count(); ++i)
    if (abas->tabText(i).contains("Percurso")) QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(i).center());
  clicaLinha(f.findChild<QTableView*>("grade_MDFE_NEW_PERCURSO"), 1);
  QTest::mouseClick(f.findChild<QPushButton*>("btnExcluir_MDFE_NEW_PERCURSO"), Qt::LeftButton);
  EXPECT_EQ(Valor("select list(UF, ',') from (select UF from MDFE_NEW_PERCURSO where COD_MDFE = 1 order by ORDEM)")
                .AsString(),
            "MG,SC");
  q.Cancel();
}

TEST_F(MDFeForm, AssistentePassoAPasso) {
  app::TfrmNovoMDFe f(*dm);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto* passo = f.findChild<QLabel*>("lblPasso");
  EXPECT_EQ(passo->text(), "Passo 1/3 - Selecione os CTe para o estado Desejado");
  EXPECT_FALSE(f.findChild<QPushButton*>("btnVoltar")->isEnabled());
  EXPECT_FALSE(f.findChild<QPushButton*>("btnConcluir")->isEnabled());
  f.findChild<QComboBox*>("cbUFIni")->setCurrentText("SP");
  f.findChild<QComboBox*>("cbUFFim")->setCurrentText("RJ");
  auto* grade = f.findChild<QTableWidget*>("gradeCTe");
  ASSERT_EQ(grade->rowCount(), 2);
  Foto(f, "assistente_1");
  // Nothing chosen: the message, and the wizard stays in front of the main
  // window that its message handed the focus to.
  QWidget principal;
  principal.show();
  ui.aoInformar = [&principal] {
    principal.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&principal, 60000));
  };
  QTest::keyClick(&f, Qt::Key_F6);
  ui.aoInformar = nullptr;
  EXPECT_EQ(f.Logica().Pagina(), 0);
  EXPECT_NE(Mostradas().find("Selecione ao menos um CTe!"), std::string::npos);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  principal.hide();
  grade->selectRow(0);
  grade->selectRow(1);
  QTest::keyClick(&f, Qt::Key_F6);
  ASSERT_EQ(f.Logica().Pagina(), 1);
  EXPECT_EQ(passo->text(), "Passo 2/3 - Selecione o Veículo e Condutor");
  EXPECT_DOUBLE_EQ(f.Logica().Entrada().CARGA_VALOR, 300.30);
  f.findChild<QComboBox*>("cbVeiculo")->setCurrentIndex(1);
  Foto(f, "assistente_2");
  f.findChild<QPushButton*>("btnAvancar")->click();
  EXPECT_EQ(passo->text(), "Passo 3/3 - Percurso");
  auto* uf = f.findChild<QComboBox*>("cbPercurso");
  uf->setCurrentText("MG");
  Q_EMIT uf->activated(uf->currentIndex());
  EXPECT_EQ(f.Logica().Percurso(), std::vector<std::string>{"MG"});
  Foto(f, "assistente_3");
  f.findChild<QPushButton*>("btnConcluir")->click();
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(MDFe("UF_FIM", enviados[0]), "RJ");
  QTest::keyClick(&f, Qt::Key_F5);
  EXPECT_EQ(f.Logica().Pagina(), 1);
}

// The load's quantity and value typed the Brazilian way reach the manifest;
// letters stop the step with a message naming the box.
TEST_F(MDFeForm, AssistenteLeQuantidadeEValorDigitados) {
  app::TfrmNovoMDFe f(*dm);
  NaCarga(f);
  ASSERT_FALSE(HasFatalFailure());
  auto digita = [](QLineEdit* e, const char* t) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, t);
  };
  auto* quantidade = f.findChild<QLineEdit*>("edtQuantidade");
  auto* valor = f.findChild<QLineEdit*>("edtValor");
  digita(quantidade, "1.500,5abc");
  f.findChild<QPushButton*>("btnAvancar")->click();
  EXPECT_EQ(f.Logica().Pagina(), 1);
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back(), "Murvalta|" + platform::ui::MsgNumeroInvalido("Quantidade", "1.500,5abc").toStdString() + "|");
  digita(quantidade, "1.500,5");
  digita(valor, "8.500,00");
  f.findChild<QPushButton*>("btnAvancar")->click();
  ASSERT_EQ(f.Logica().Pagina(), 2);
  EXPECT_DOUBLE_EQ(f.Logica().Entrada().CARGA_QUANT, 1500.5);
  EXPECT_DOUBLE_EQ(f.Logica().Entrada().CARGA_VALOR, 8500.0);
}

// The load's CEPs clicked into at their right and middle, typed, and the
// manifest saved by a click on "Concluir": what was typed is stored; a CEP
// typed with its hyphen does not fit its eight places and is refused with
// the field's name, not cut.
TEST_F(MDFeForm, AssistenteCepsClicadosEDigitados) {
  app::TLigaAvisos avisos(ai);
  app::TfrmNovoMDFe f(*dm);
  NaCarga(f);
  ASSERT_FALSE(HasFatalFailure());
  auto* carga = f.findChild<QLineEdit*>("edtCepCarga");
  auto* descarga = f.findChild<QLineEdit*>("edtCepDescarga");
  QTest::mouseClick(carga, Qt::LeftButton, {}, QPoint(carga->width() - 4, carga->height() / 2));
  QTest::keyClicks(carga, "13010-000");
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().texto, "O campo Cep Carga aceita no máximo 8 caracteres.");
  QTest::keyClick(carga, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(carga, "13010000");
  QTest::mouseClick(descarga, Qt::LeftButton, {}, descarga->rect().center());
  QTest::keyClicks(descarga, "20040020");
  QTest::mouseClick(f.findChild<QPushButton*>("btnAvancar"), Qt::LeftButton);
  ASSERT_EQ(f.Logica().Pagina(), 2);
  QTest::mouseClick(f.findChild<QPushButton*>("btnConcluir"), Qt::LeftButton);
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(MDFe("PRODPRED_CEPCARGA", enviados[0]) + "|" + MDFe("PRODPRED_CEPDESCARGA", enviados[0]), "13010000|20040020");
}

}  // namespace
