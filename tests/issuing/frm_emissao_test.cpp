// The CT-e window's binding: the guarded toolbar, the tabs and their grids,
// and pictures of the list and of each tab for people to look at.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "cte/support/writer_fixture.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "banco_servidor.h"
#include "cliques.h"
#include "issuing_fixture.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/ligacoes.h"
#include "platform/ui/lista.h"
#include "platform/ui/numeros.h"
#include "platform/ui/recusa.h"
#include "registry/busca_colada.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/dialogos/ask_inform.h"
#include "support/teclado.h"

namespace {

using issuing_test::Clica;
using issuing_test::ClicaAba;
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
  // After a save of the window `f`: the row stored and the window browsing,
  // or, with `recusa`, that message told, the caret back in `caixa` to mend
  // it, and the change cancelled.
  void ConfereGravacao(app::TfrmEmissao& f, QWidget* caixa, const QString& recusa) {
    auto& q = f.Emissao().QCTe();
    if (recusa.isEmpty()) {
      EXPECT_EQ(q.State(), TDataSetState::dsBrowse) << (ai.registros.empty() ? "" : ai.registros.back().texto);
    } else {
      EXPECT_EQ(QString::fromStdString(ai.registros.empty() ? std::string() : ai.registros.back().texto), recusa);
      EXPECT_EQ(QApplication::focusWidget(), caixa);
      QTest::mouseClick(f.findChild<QToolButton*>("cancelar"), Qt::LeftButton);
    }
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
  EXPECT_EQ(f.findChild<QLabel*>("lblNome_COD_REMETENTE")->text(), "REMETENTE EXEMPLO SA");
  EXPECT_NE(QApplication::focusWidget(), remetente);
  auto* abas = f.Paginas2();
  ASSERT_EQ(abas->count(), 7);
  Foto(f, "dados_gerais");
  abas->setCurrentIndex(1);
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse) << (ai.registros.empty() ? "" : ai.registros.back().texto);
  EXPECT_EQ(q.FieldByName("COD").AsInteger(), 91);
  EXPECT_EQ(f.Estado()->text(), "Salvo");
  EXPECT_EQ(abas->currentIndex(), 1);  // that save leaves the pages where they are
  const char* nomes[] = {"dados_gerais", "partes", "cte_normal", "servicos", "obs", "rodoviario", "aquaviario"};
  for (int i = 1; i < abas->count(); ++i) {
    if (!abas->isTabVisible(i)) continue;
    abas->setCurrentIndex(i);
    Foto(f, nomes[i]);
  }
  // The services grid of the saved CT-e is open, its buttons on.
  abas->setCurrentIndex(3);
  EXPECT_FALSE(f.findChild<QWidget*>("pnlSeguro")->isVisible());  // the company takes no insurance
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

// Runs `passo` on the modal dialog that the next action opens.
void NoDialogo(std::function<void(QDialog&)> passo) {
  QTimer::singleShot(0, [passo] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    passo(*d);
  });
}

QPushButton* Botao(QWidget* pagina, const QString& texto) {
  for (auto* b : pagina->findChildren<QPushButton*>())
    if (b->text() == texto && b->isVisibleTo(pagina)) return b;
  return nullptr;
}

TEST_F(EmissaoForm, TaxesDialogsAndStatusPictures) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  Exec("update PARAMETROS_CTE set UTILIZA_SEGURO = 'S' where COD_EMP = 1");
  Exec("update CTE set ENVIO_STATUS_TRANSMITIDA = 'S', ENVIO_CHAVE = '" + cte_test::Chave(57, 1) + "' where COD = 90");
  app::TfrmEmissao f(*dm, ai);
  f.Emissao().SetAcesso([](std::string_view, std::string_view) { return true; });
  f.resize(1100, 760);
  f.show();
  QApplication::processEvents();
  for (int i : {0, 1, 2, 3, 5}) EXPECT_FALSE(app::ImagemStatusCte(i).toImage().pixelColor(8, 8).alpha() == 0) << i;
  auto& q = f.Emissao().QCTe();
  ASSERT_TRUE(q.Locate("COD", 1));
  f.findChild<QToolButton*>("alterar")->click();
  ASSERT_EQ(q.State(), TDataSetState::dsEdit);
  auto* abas = f.Paginas2();
  abas->setCurrentIndex(3);  // "Serviços e Impostos"
  EXPECT_TRUE(f.findChild<QWidget*>("pnlSeguro")->isVisible());
  // The CST opens its edits; what is typed recalculates the taxes.
  auto* cst = f.findChild<QComboBox*>("cbCST");
  auto* red = f.findChild<QLineEdit*>("edtPC_RED_BC");
  auto* aliq = f.findChild<QLineEdit*>("edtP_ICMS");
  auto* cred = f.findChild<QLineEdit*>("edtV_CRED");
  ASSERT_TRUE(cst && red && aliq && cred);
  EXPECT_FALSE(red->isEnabled());  // "00"
  EXPECT_FALSE(cred->isEnabled());
  cst->setFocus();
  cst->setCurrentIndex(cst->findData("90"));
  Q_EMIT cst->activated(cst->currentIndex());
  EXPECT_TRUE(red->isEnabled());
  EXPECT_TRUE(cred->isEnabled());
  red->setFocus();
  red->selectAll();
  QTest::keyClicks(red, "10");
  aliq->setFocus();
  aliq->selectAll();
  QTest::keyClicks(aliq, "12");
  EXPECT_EQ(f.findChild<QLineEdit*>("edtV_ICMS")->text(), "10,80");  // total 100 of the seeded service
  EXPECT_EQ(cred->text(), "8,64");
  EXPECT_EQ(f.findChild<QLineEdit*>("edtVALOR_RECEBER")->text(), "81,36");
  Foto(f, "impostos");
  // Editing a service keeps its description.
  f.Dialogo = [](const QString&, platform::db::TDataSet& r) {
    EXPECT_EQ(r.FieldByName("DESCRICAO").AsString(), "FRETE PESO");
    return false;
  };
  Botao(abas->widget(3), "Alterar")->click();
  f.Dialogo = nullptr;
  f.findChild<QToolButton*>("gravar")->click();
  ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << (ai.registros.empty() ? "" : ai.registros.back().texto);
  EXPECT_EQ(abas->currentIndex(), 0);  // a save sends the pages back to the first
  EXPECT_EQ(Texto("CST"), "90");
  EXPECT_NEAR(Valor("select V_CRED from CTE where COD = 1").AsFloat(), 8.64, 1e-9);

  // The real dialogs, typed into.
  abas->setCurrentIndex(2);  // "CT-e Normal"
  auto* normal = f.findChild<QTabWidget*>("pagCteNormal");
  auto* docs = f.findChild<QTabWidget*>("pagDocumentos");
  normal->setCurrentIndex(1);
  docs->setCurrentIndex(0);  // "Notas Fiscais"
  NoDialogo([this](QDialog& d) {
    auto* retira = d.findChild<QLineEdit*>("NF_RETIRA");
    ASSERT_NE(retira, nullptr);
    retira->setFocus();
    QTest::keyClicks(retira, "2");
    QTest::keyClick(retira, Qt::Key_Return);  // leaving the box names the customer
    EXPECT_EQ(d.findChild<QLabel*>("lblNomeRetira")->text(), "DESTINATARIO EXEMPLO LTDA");
    QTest::keyClicks(d.findChild<QLineEdit*>("NF_NUM_DOC"), "4455");
    QTest::keyClicks(d.findChild<QLineEdit*>("NF_VALOR"), "1.250,50");
    Foto(d, "dialogo_nota");
    d.findChild<QPushButton*>("btnSalvar")->click();
  });
  Botao(docs->widget(0), "Novo")->click();
  EXPECT_EQ(Valor("select NF_RETIRA from CTE_NOTAS where COD_CTE = 1 and NF_NUM_DOC = '4455'").AsInteger(), 2);
  EXPECT_NEAR(Valor("select NF_VALOR from CTE_NOTAS where NF_NUM_DOC = '4455'").AsFloat(), 1250.5, 1e-9);
  EXPECT_EQ(Texto("COD_DESTINATARIO"), "2");  // the CT-e's own recipient untouched
  docs->setCurrentIndex(2);  // "Outros Documentos"
  NoDialogo([](QDialog& d) {
    auto* tipo = d.findChild<QComboBox*>("OUT_TIPO");
    auto* desc = d.findChild<QLineEdit*>("OUT_DESCRICAO");
    EXPECT_FALSE(desc->isEnabled());
    tipo->setCurrentIndex(tipo->findData("99"));
    EXPECT_TRUE(desc->isEnabled());
    QTest::keyClicks(desc, "GUIA");
    d.findChild<QPushButton*>("btnSalvar")->click();
  });
  Botao(docs->widget(2), "Novo")->click();
  EXPECT_EQ(Valor("select OUT_TIPO from CTE_NOTAS where OUT_DESCRICAO = 'GUIA' and NF_TIPO = 2").AsInteger(), 99);
  normal->setCurrentIndex(0);  // "Inf. Carga"
  NoDialogo([](QDialog& d) {
    auto* u = d.findChild<QComboBox*>("UNIDADE");
    u->setCurrentIndex(u->findData("TON"));
    Q_EMIT u->activated(u->currentIndex());
    EXPECT_EQ(d.findChild<QLineEdit*>("DESCRICAO")->text(), "TON");
    QTest::keyClicks(d.findChild<QLineEdit*>("QUANTIDADE"), "2,5");
    d.findChild<QPushButton*>("btnSalvar")->click();
  });
  Botao(normal->widget(0), "Novo")->click();
  EXPECT_EQ(Valor("select DESCRICAO from CTE_CARGA where COD_CTE = 1 and UNIDADE = 'TON'").AsString(), "TON");
  normal->setCurrentIndex(2);  // "Inf. Seguro": the grid names who answers
  f.Dialogo = [](const QString&, platform::db::TDataSet& r) {
    r.SetField("RESPONSAVEL", 4);
    r.SetField("NOME_SEGURADORA", "SEGURA");
    return true;
  };
  Botao(normal->widget(2), "Novo")->click();
  f.Dialogo = nullptr;
  auto* gradeSeguro = normal->widget(2)->findChild<QTableView*>();
  ASSERT_NE(gradeSeguro, nullptr);
  EXPECT_EQ(gradeSeguro->model()->index(0, 0).data().toString(), "Emitente");
  // "Doc. Anteriores": typed in the grid.
  normal->setCurrentIndex(5);
  ASSERT_EQ(normal->tabText(5), "Doc. Anteriores");
  auto* ant = f.findChild<QTableView*>("gridAnterioresEletronicos");
  ASSERT_NE(ant, nullptr);
  ASSERT_EQ(ant->model()->rowCount(), 1);  // the row to type in
  ant->model()->setData(ant->model()->index(0, 2), QString::fromStdString(cte_test::Chave(57, 7)));
  EXPECT_EQ(ant->model()->rowCount(), 2);
  EXPECT_EQ(ant->model()->index(0, 0).data().toString(), "1");
  if (auto* rolagem = f.findChild<QScrollArea*>("sTabSheet2")) rolagem->verticalScrollBar()->setValue(0);
  Foto(f, "doc_anteriores");
  // "Rodoviário": vehicles and drivers come from their lookups.
  Exec("insert into VEICULOS (COD, COD_EMP, PLACA, RENAVAM) values (5, 1, 'ABC1D23', '12345678901')");
  Exec("insert into FUNCIONARIO (COD_FUN, NOME_FUN, CPF_FUN) values (8, 'JOAO MOTORISTA', '11144477735')");
  abas->setCurrentIndex(5);
  auto* rodo = f.findChild<QTabWidget*>("pagRodoviario");
  struct Busca {
    int pagina;
    const char* tabela;
    const char* coluna;
    int codigo;
  } buscas[] = {{1, "CTE_VEICULOS", "COD_VEICULO", 5}, {2, "CTE_MOTORISTAS", "COD_FUNCIONARIO", 8}};
  for (const auto& b : buscas) {
    rodo->setCurrentIndex(b.pagina);
    NoDialogo([](QDialog& d) {
      auto* filtro = d.findChild<QLineEdit*>("edtFiltro");
      ASSERT_NE(filtro, nullptr);
      QTest::keyClick(filtro, Qt::Key_Return);  // every row
      d.findChild<QPushButton*>("Button1")->click();
    });
    auto* novo = Botao(rodo->widget(b.pagina), "Novo");
    ASSERT_NE(novo, nullptr);
    ASSERT_TRUE(novo->isEnabled()) << b.tabela;
    novo->click();
    EXPECT_EQ(Valor(std::string("select ") + b.coluna + " from " + b.tabela + " where COD_CTE = 1 and ORDEM = 1")
                  .AsInteger(),
              b.codigo);
  }
  Foto(f, "motoristas");
  // The list: the transmitted row shows its pictures.
  f.findChild<QTabWidget*>("Paginas")->setCurrentIndex(0);
  QApplication::processEvents();
  auto* lista = f.findChild<QTableView*>("VisualizaConsulta");
  ASSERT_NE(lista, nullptr);
  EXPECT_NE(lista->itemDelegateForColumn(0), nullptr);
  // Row 90 was transmitted with a key and no protocol: the tick at 5, the warning at 77.
  ASSERT_TRUE(q.Locate("COD", 90));
  const QRect celula = lista->visualRect(lista->model()->index(q.RecNo(), 0));
  const QImage foto = lista->viewport()->grab().toImage();
  const QColor tique = foto.pixelColor(celula.left() + 5 + 3, celula.top() + 1 + 4);
  const QColor aviso = foto.pixelColor(celula.left() + 77 + 4, celula.top() + 1 + 12);
  EXPECT_GT(tique.green(), tique.red() + 50) << tique.name().toStdString();
  EXPECT_GT(aviso.red(), 200) << aviso.name().toStdString();
  EXPECT_GT(aviso.green(), 150);
  EXPECT_LT(aviso.blue(), 100);
  Foto(f, "lista_estados");
}

}  // namespace

namespace {

// The text of the list's cell in the column headed `titulo` on the row of CT-e `cod`.
QString Celula(app::TfrmEmissao& f, int cod, const QString& titulo) {
  auto* g = f.findChild<QTableView*>("VisualizaConsulta");
  auto* m = g->model();
  int col = -1, colCod = -1;
  for (int c = 0; c < m->columnCount(); ++c) {
    const QString h = m->headerData(c, Qt::Horizontal).toString().trimmed();
    if (h == titulo) col = c;
    if (h == QString::fromUtf8("Código")) colCod = c;
  }
  for (int r = 0; r < m->rowCount() && col >= 0 && colCod >= 0; ++r)
    if (m->index(r, colCod).data().toInt() == cod) return m->index(r, col).data().toString();
  return "<sem linha>";
}

// Runs `passo` on the next modal dialog once it is open (polled, as it opens
// after the current one closes; for a minute at most, as a loaded machine needs).
void QuandoAberto(std::function<void(QDialog&)> passo,
                  std::chrono::steady_clock::time_point prazo = std::chrono::steady_clock::now() +
                                                                std::chrono::seconds(60)) {
  QTimer::singleShot(10, [passo, prazo] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d && d->isVisible()) return passo(*d);
    if (std::chrono::steady_clock::now() < prazo) QuandoAberto(passo, prazo);
  });
}

// The window with every access granted, shown at a clerk's size, and active.
void Mostra(app::TfrmEmissao& f) {
  f.Emissao().SetAcesso([](std::string_view, std::string_view) { return true; });
  f.resize(1100, 700);
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
}

}  // namespace

// The value boxes typed as a clerk types them: "8.500" is eight thousand
// five hundred; letters are refused in the box, marked with why, and Tab
// goes on to the next box.
TEST_F(EmissaoForm, ValueBoxesReadBrazilianNumbers) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  app::TfrmEmissao f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.Emissao().QCTe();
  f.findChild<QToolButton*>("novo")->click();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  auto* carga = f.findChild<QLineEdit*>("edtCARGA_VALOR");
  ASSERT_NE(carga, nullptr);
  struct Caso {
    QString texto, meio;
    std::optional<double> esperado;
  } casos[] = {{"8.500", {}, 8500.0}, {"8.500,75", {}, 8500.75}, {"1234.5", {}, 1234.5},
               {"8500", ",5", 850.5}, {"8500abc", {}, std::nullopt}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    ai.registros.clear();
    carga->setFocus();
    carga->selectAll();
    QTest::keyClick(carga, Qt::Key_Delete);
    QTest::keyClicks(carga, c.texto);
    if (!c.meio.isEmpty()) {
      QTest::keyClick(carga, Qt::Key_Home);
      for (int i = 0; i < 3; ++i) QTest::keyClick(carga, Qt::Key_Right);
      QTest::keyClicks(carga, c.meio);
    }
    QTest::keyClick(carga, Qt::Key_Tab);
    if (c.esperado) {
      EXPECT_DOUBLE_EQ(q.FieldByName("CARGA_VALOR").AsFloat(), *c.esperado);
      EXPECT_EQ(carga->text(), platform::ui::MostraNumero(*c.esperado, 2));
    } else {
      // Kept in its box, never written as empty, and no save while it is there.
      EXPECT_EQ(carga->text(), c.texto);
      EXPECT_TRUE(ai.registros.empty()) << ai.registros.back().texto;
      EXPECT_EQ(platform::ui::MotivoRecusa(carga), platform::ui::MsgNumeroInvalido("Valor da Carga", "8500abc"));
      EXPECT_NE(QApplication::focusWidget(), carga);
    }
  }
  q.Cancel();
}

// A page pasted into the CT-e list's filter and search, on the status
// column first shown, the code and the taker's name: refused in each box,
// and the list and its toolbar stay as they were, with no database error.
TEST_F(EmissaoForm, APagePastedIntoTheListsFilterAndSearchLeavesItUsable) {
  app::TLigaAvisos avisos(ai);
  for (auto [coluna, limite] : {std::pair{-1, 8189}, std::pair{1, 20}, std::pair{7, 60}}) {
    SCOPED_TRACE(coluna);
    app::TfrmEmissao f(*dm, ai);
    Mostra(f);
    ASSERT_FALSE(HasFatalFailure());
    registry_test::ColaPaginaNaBusca(f, coluna, limite, ai);
  }
}

// A party code no active customer has, left by a click into the next
// party's box: nothing opens, the code typed there is taken, the first box
// keeps its code, marked with why. "Salvar" then refuses it in a message,
// puts the caret there and writes nothing.
TEST_F(EmissaoForm, APartyCodeNoCustomerHasIsMarkedAndRefusedAtTheSave) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  app::TfrmEmissao f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  const std::string antes = Valor("select count(*) from CTE").AsString();
  Clica(f.findChild<QToolButton*>("novo"));
  auto& q = f.Emissao().QCTe();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  auto* remetente = f.findChild<QLineEdit*>("cxDBCod_COD_REMETENTE");
  auto* destinatario = f.findChild<QLineEdit*>("cxDBCod_COD_DESTINATARIO");
  ASSERT_TRUE(remetente && destinatario);
  ai.registros.clear();
  Clica(remetente);
  QTest::keyClicks(remetente, "777");
  Clica(destinatario);
  QTest::keyClicks(destinatario, "1");
  EXPECT_TRUE(ai.registros.empty()) << ai.registros.front().texto;
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), destinatario);
  EXPECT_EQ(destinatario->text(), "1");
  EXPECT_EQ(remetente->text(), "777");
  EXPECT_EQ(platform::ui::MotivoRecusa(remetente), "Remetente não cadastrado");
  QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
  ASSERT_EQ(ai.registros.size(), 1u) << ai.registros.back().texto;
  EXPECT_EQ(ai.registros.back().texto, "Remetente não cadastrado");
  EXPECT_EQ(QApplication::focusWidget(), remetente);
  EXPECT_EQ(remetente->text(), "777");
  EXPECT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_EQ(Valor("select count(*) from CTE").AsString(), antes);
}

// After "Salvar" the list shows the row as stored, its parties' names and
// "Enviar" at hand; the taker's name follows "Tomador" whichever party it is,
// and a sent row made outside the window gets the date of its document.
TEST_F(EmissaoForm, ListShowsTheSavedRowAndTheSentOne) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  app::TfrmEmissao f(*dm, ai);
  f.Emissao().SetAcesso([](std::string_view, std::string_view) { return true; });
  f.resize(1100, 700);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(Celula(f, 1, "Tomador"), "REMETENTE EXEMPLO SA");  // the sender takes it
  f.findChild<QToolButton*>("novo")->click();
  for (const auto& [campo, codigo] : {std::pair{"COD_REMETENTE", "2"}, std::pair{"COD_DESTINATARIO", "1"}}) {
    auto* e = f.findChild<QLineEdit*>(QString("cxDBCod_") + campo);
    ASSERT_NE(e, nullptr) << campo;
    e->setFocus();
    QTest::keyClicks(e, codigo);
    QTest::keyClick(e, Qt::Key_Return);
  }
  f.findChild<QToolButton*>("gravar")->click();
  auto& q = f.Emissao().QCTe();
  ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << (ai.registros.empty() ? "" : ai.registros.back().texto);
  EXPECT_EQ(q.FieldByName("COD").AsInteger(), 91);
  EXPECT_EQ(Celula(f, 91, "Remetente"), "DESTINATARIO EXEMPLO LTDA");
  EXPECT_EQ(Celula(f, 91, QString::fromUtf8("Destinatário")), "REMETENTE EXEMPLO SA");
  EXPECT_EQ(Celula(f, 91, "Tomador"), "DESTINATARIO EXEMPLO LTDA");
  EXPECT_FALSE(Celula(f, 91, "Data").isEmpty());
  auto* enviar = f.findChild<QPushButton*>("btnEnvia2");
  ASSERT_NE(enviar, nullptr);
  EXPECT_TRUE(enviar->isVisible());
  EXPECT_TRUE(enviar->isEnabled());
  // "Enviar" reaches the send with the saved row.
  int enviado = 0;
  f.Emissao().Enviar = [&](int cod) { enviado = cod; };
  QTest::mouseClick(enviar, Qt::LeftButton);
  EXPECT_EQ(enviado, 91);
}

// The emission's date and time read as a Brazilian reads them, in its box
// on the edit page and in the list.
TEST_F(EmissaoForm, TheEmissionReadsTheBrazilianWay) {
  Exec("update CTE set DH_EMI = '2026-12-18 02:15:18' where COD = 1");
  app::TfrmEmissao f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(f.Emissao().QCTe().FieldByName("COD").AsInteger(), 1);
  auto* emissao = f.findChild<QLineEdit*>("edtDH_EMI");
  ASSERT_NE(emissao, nullptr);
  EXPECT_EQ(emissao->text(), "18/12/2026 02:15:18");
  EXPECT_EQ(Celula(f, 1, "Data"), "18/12/2026 02:15:18");
}

// An NF-e key with a wrong check digit is told and the dialog stays open on
// the key with what was typed; corrected, it is saved.
TEST_F(EmissaoForm, WrongNfeKeyKeepsTheDialogOnTheKey) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  app::TfrmEmissao f(*dm, ai);
  f.Emissao().SetAcesso([](std::string_view, std::string_view) { return true; });
  f.show();
  QApplication::processEvents();
  auto& q = f.Emissao().QCTe();
  ASSERT_TRUE(q.Locate("COD", 1));
  f.findChild<QToolButton*>("alterar")->click();
  f.Paginas2()->setCurrentIndex(2);  // "CT-e Normal"
  f.findChild<QTabWidget*>("pagCteNormal")->setCurrentIndex(1);
  auto* docs = f.findChild<QTabWidget*>("pagDocumentos");
  docs->setCurrentIndex(1);  // "NF-es"
  const std::string certa = cte_test::Chave(55, 2);
  const std::string errada = certa.substr(0, 43) + (certa.back() == '0' ? "1" : "0");
  bool reaberto = false;
  NoDialogo([&](QDialog& d) {
    auto* chave = d.findChild<QLineEdit*>("NFE_CHAVE");
    ASSERT_NE(chave, nullptr);
    chave->setFocus();
    QTest::keyClicks(chave, QString::fromStdString(errada));
    QTest::keyClicks(d.findChild<QLineEdit*>("NFE_PIN"), "77");
    // The same dialog, opened again once "Salvar" was refused.
    QuandoAberto([&](QDialog& de_novo) {
      reaberto = &de_novo == &d;
      auto* c = de_novo.findChild<QLineEdit*>("NFE_CHAVE");
      EXPECT_EQ(c->text().toStdString(), errada);
      EXPECT_EQ(de_novo.focusWidget(), c);  // the box that takes the keys
      ASSERT_FALSE(ai.registros.empty());
      EXPECT_EQ(ai.registros.back().texto, "A chave da NF-e Informada não é válida!");
      c->selectAll();
      QTest::keyClicks(c, QString::fromStdString(certa));
      de_novo.findChild<QPushButton*>("btnSalvar")->click();
    });
    d.findChild<QPushButton*>("btnSalvar")->click();
  });
  Botao(docs->widget(1), "Novo")->click();
  EXPECT_TRUE(reaberto);
  EXPECT_EQ(Valor("select NFE_PIN from CTE_NOTAS where COD_CTE = 1 and NF_TIPO = 1 and NFE_CHAVE = '" + certa + "'")
                .AsInteger(),
            77);
  EXPECT_EQ(Valor("select count(*) from CTE_NOTAS where NFE_CHAVE = '" + errada + "'").AsInteger(), 0);
}

namespace {

// The stored CT-e 1 opened for a change, its window active.
void AlteraCte1(app::TfrmEmissao& f) {
  Mostra(f);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(f.Emissao().QCTe().Locate("COD", 1));
  f.findChild<QToolButton*>("alterar")->click();
}

// "Quantidades da Carga": choosing a unit names the measure after it, and a
// click into "Descrição da Medida" then typing replaces that name.
TEST_F(EmissaoForm, QuantityDialogsMeasureIsTypedOverTheUnitsName) {
  app::TfrmEmissao f(*dm, ai);
  AlteraCte1(f);
  ASSERT_FALSE(HasFatalFailure());
  f.Paginas2()->setCurrentIndex(2);  // "CT-e Normal", its "Inf. Carga" first
  auto* carga = f.findChild<QTabWidget*>("pagCteNormal")->widget(0);
  NoDialogo([&](QDialog& d) {
    auto* unidade = d.findChild<QComboBox*>("UNIDADE");
    auto* descricao = d.findChild<QLineEdit*>("DESCRICAO");
    auto* quantidade = d.findChild<QLineEdit*>("QUANTIDADE");
    ASSERT_TRUE(unidade && descricao && quantidade);
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 60000));
    unidade->setFocus(Qt::TabFocusReason);
    QTest::keyClick(unidade, Qt::Key_Down);  // "KG"
    EXPECT_EQ(descricao->text(), "KG");
    QTest::mouseClick(descricao, Qt::LeftButton, {}, QPoint(descricao->width() - 4, descricao->height() / 2));
    QTest::keyClicks(descricao, "PESO BRUTO");
    QTest::mouseClick(quantidade, Qt::LeftButton, {}, quantidade->rect().center());
    QTest::keyClicks(quantidade, "1500");
    QTest::mouseClick(d.findChild<QPushButton*>("btnSalvar"), Qt::LeftButton);
  });
  Botao(carga, "Novo")->click();
  EXPECT_EQ(Valor("select first 1 UNIDADE || '|' || DESCRICAO || '|' || cast(QUANTIDADE as numeric(15, 2)) "
                  "from CTE_CARGA where COD_CTE = 1 order by ORDEM desc")
                .AsString(),
            "KG|PESO BRUTO|1500.00")
      << (ai.registros.empty() ? "" : ai.registros.back().texto);
}

// "Serviços CTe": a new service offers "TRANSPORTE"; a click into it and the
// clerk's own words replace it.
TEST_F(EmissaoForm, NewServicesDescriptionIsTypedOver) {
  app::TfrmEmissao f(*dm, ai);
  AlteraCte1(f);
  ASSERT_FALSE(HasFatalFailure());
  f.Paginas2()->setCurrentIndex(3);  // "Serviços e Impostos"
  NoDialogo([&](QDialog& d) {
    auto* descricao = d.findChild<QLineEdit*>("DESCRICAO");
    auto* valor = d.findChild<QLineEdit*>("VALOR");
    ASSERT_TRUE(descricao && valor);
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 60000));
    QTest::mouseClick(valor, Qt::LeftButton, {}, valor->rect().center());
    QTest::keyClicks(valor, "80");
    QTest::mouseClick(descricao, Qt::LeftButton, {}, QPoint(descricao->width() - 4, descricao->height() / 2));
    QTest::keyClicks(descricao, "CARGA");
    QTest::mouseClick(d.findChild<QPushButton*>("btnSalvar"), Qt::LeftButton);
  });
  Botao(f.Paginas2()->widget(3), "Novo")->click();
  EXPECT_EQ(Valor("select list(DESCRICAO, ';') from (select DESCRICAO from CTE_SERVICOS where COD_CTE = 1 "
                  "order by ORDEM)").AsString(),
            "FRETE PESO;CARGA")
      << (ai.registros.empty() ? "" : ai.registros.back().texto);
}

enum class Salva { Mouse, F6 };

}  // namespace

// A stored CT-e changed as a clerk does: a click into the box, the value
// typed, and "Salvar" clicked (or F6) with the caret still there. What cannot
// be read is refused with the field's name and the stored value stays; a
// readable value or a date typed over the box's own reaches the row.
TEST_F(EmissaoForm, SalvarRightAfterTypingStoresTheValueOrRefusesIt) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  Exec("update CTE set CARGA_VALOR = 1234.5, DATA_PREVISTA_ENTREGA = '2026-12-18' where COD = 1");
  app::TfrmEmissao f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.Emissao().QCTe();
  struct Caso {
    const char* aba;
    const char* caixa;
    QString texto;
    Salva salva;
    const char* consulta;
    const char* esperado;
    QString recusa;  // empty when it is saved
  } casos[] = {
      {"CT-e Normal", "edtCARGA_VALOR", "8500abc", Salva::Mouse, "CAST(CAST(CARGA_VALOR AS NUMERIC(15, 2)) AS VARCHAR(20))", "1234.50",
       platform::ui::MsgNumeroInvalido("Valor da Carga", "8500abc")},
      {"CT-e Normal", "edtCARGA_VALOR", "-5", Salva::F6, "CAST(CAST(CARGA_VALOR AS NUMERIC(15, 2)) AS VARCHAR(20))", "1234.50",
       platform::ui::MsgNumeroInvalido("Valor da Carga", "-5")},
      {"CT-e Normal", "edtCARGA_VALOR", "0,005", Salva::Mouse, "CAST(CAST(CARGA_VALOR AS NUMERIC(15, 2)) AS VARCHAR(20))", "1234.50",
       platform::ui::MsgNumeroInvalido("Valor da Carga", "0,005")},
      {"Serviços e Impostos", "edtP_ICMS", "12,5abc", Salva::Mouse, "CAST(CAST(P_ICMS AS NUMERIC(15, 2)) AS VARCHAR(20))", "12.00",
       platform::ui::MsgNumeroInvalido("% ICMS", "12,5abc")},
      {"CT-e Normal", "edtCARGA_VALOR", "9.999,99", Salva::Mouse, "CAST(CAST(CARGA_VALOR AS NUMERIC(15, 2)) AS VARCHAR(20))", "9999.99", {}},
      {"Rodoviário", "edtDATA_PREVISTA_ENTREGA", "25122026", Salva::Mouse, "CAST(DATA_PREVISTA_ENTREGA AS VARCHAR(24))", "2026-12-25", {}},
      {"Rodoviário", "edtDATA_PREVISTA_ENTREGA", "01/01/99", Salva::F6, "CAST(DATA_PREVISTA_ENTREGA AS VARCHAR(24))", "1999-01-01", {}},
      {"Rodoviário", "edtDATA_PREVISTA_ENTREGA", "31/02/2026", Salva::F6, "CAST(DATA_PREVISTA_ENTREGA AS VARCHAR(24))", "1999-01-01",
       platform::ui::MsgDataInvalida("Data Prevista de Entrega", "31/02/2026")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    ai.registros.clear();
    ASSERT_TRUE(q.Locate("COD", 1));
    QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
    ASSERT_EQ(q.State(), TDataSetState::dsEdit);
    ClicaAba(f.Paginas2(), c.aba);
    auto* e = f.findChild<QLineEdit*>(c.caixa);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isVisible() && e->isEnabled());
    Clica(e);
    // A number is typed over all the box holds; a date straight after the click.
    if (!QString(c.caixa).contains("DATA")) QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, c.texto);
    if (c.salva == Salva::Mouse) {
      QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
    } else {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
      // F6 clicks "Salvar" a moment later: wait for the save or its refusal.
      EXPECT_TRUE(QTest::qWaitFor([&] { return q.State() == TDataSetState::dsBrowse || !ai.registros.empty(); }, 60000));
    }
    EXPECT_EQ(Texto(c.consulta), c.esperado);
    ConfereGravacao(f, e, c.recusa);
    ASSERT_EQ(q.State(), TDataSetState::dsBrowse);
  }
}

// Leaving "Dados Gerais" saves a new CT-e: the box still being typed there is
// read first, its date stored, or refused with the field's name on its own
// tab with nothing saved.
TEST_F(EmissaoForm, TheTabChangeThatSavesReadsTheBoxFirst) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  app::TfrmEmissao f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.Emissao().QCTe();
  struct Caso {
    QString texto;
    const char* esperado;  // CHAVE_REF_DH of the new row; empty when none is saved
    QString recusa;
  } casos[] = {
      {"31/02/2026", "", platform::ui::MsgDataInvalida("Data Emissão CTE Referênciado", "31/02/2026")},
      {"25/12/2026", "2026-12-25", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    ai.registros.clear();
    QTest::mouseClick(f.findChild<QToolButton*>("novo"), Qt::LeftButton);
    ASSERT_EQ(q.State(), TDataSetState::dsInsert);
    auto* e = f.findChild<QLineEdit*>("edtCHAVE_REF_DH");
    ASSERT_TRUE(e && e->isVisible());
    Clica(e);
    QTest::keyClicks(e, c.texto);
    ClicaAba(f.Paginas2(), "Expedidor/Recebedor/Tomador");
    EXPECT_EQ(Valor("select CAST(CHAVE_REF_DH AS VARCHAR(24)) from CTE where COD_EMP = 1 and COD = 91").AsString(),
              c.esperado);
    if (!c.recusa.isEmpty()) {
      EXPECT_EQ(f.Paginas2()->currentIndex(), 0);  // back on its tab
    }
    ConfereGravacao(f, e, c.recusa);
  }
}

// "Enviar" stands ready after "Salvar" whichever tab the row was saved from,
// on the edit page and back on the list, without choosing the row again.
TEST_F(EmissaoForm, EnviarIsAtHandAfterSalvarFromAnyTab) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  app::TfrmEmissao f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.Emissao().QCTe();
  auto* enviar = f.findChild<QPushButton*>("btnEnvia2");
  auto* paginas = f.findChild<QTabWidget*>("Paginas");
  ASSERT_TRUE(enviar && paginas);
  int enviado = 0;
  f.Emissao().Enviar = [&](int cod) { enviado = cod; };
  for (const char* aba : {"Serviços e Impostos", "Obs", "Rodoviário", "Dados Gerais"}) {
    SCOPED_TRACE(aba);
    enviado = 0;
    ASSERT_TRUE(q.Locate("COD", 1));
    QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
    ASSERT_EQ(q.State(), TDataSetState::dsEdit);
    ClicaAba(f.Paginas2(), QString::fromUtf8(aba));
    QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
    ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << (ai.registros.empty() ? "" : ai.registros.back().texto);
    EXPECT_TRUE(enviar->isVisible());
    EXPECT_TRUE(enviar->isEnabled());
    // Back on the list by its tab, as a clerk goes.
    ClicaAba(paginas, "Consulta");
    ASSERT_EQ(paginas->currentIndex(), 0);
    EXPECT_TRUE(enviar->isVisible());
    EXPECT_FALSE(f.findChild<QPushButton*>("btnVisualiza")->isVisible());
    QTest::mouseClick(enviar, Qt::LeftButton, {}, enviar->rect().center());
    EXPECT_EQ(enviado, 1);
  }
}

// A detail grid's "Alterar" and "Excluir", and those of a grid filled by a
// lookup (the road vehicles), act on the row the clerk clicked, not on the
// one the list stood on.
TEST_F(EmissaoForm, DetailGridActsOnTheClickedRow) {
  Exec("update CLIENTE set ATIVO_CLI = 'S'");
  Exec("insert into CTE_SERVICOS (COD_CTE, COD_EMP, ORDEM, DESCRICAO, VALOR) values (1, 1, 2, 'PEDAGIO', 20)");
  Exec("insert into CTE_SERVICOS (COD_CTE, COD_EMP, ORDEM, DESCRICAO, VALOR) values (1, 1, 3, 'SEGURO', 5)");
  for (int v = 1; v <= 3; ++v)
    Exec("insert into CTE_VEICULOS (COD_CTE, COD_EMP, ORDEM, COD_VEICULO) values (1, 1, " + std::to_string(v) + ", " +
         std::to_string(v) + ")");
  app::TfrmEmissao f(*dm, ai);
  AlteraCte1(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.Emissao().QCTe();
  ASSERT_EQ(q.State(), TDataSetState::dsEdit) << (ai.registros.empty() ? "" : ai.registros.back().texto);
  ClicaAba(f.Paginas2(), "Serviços e Impostos");
  QWidget* pagina = f.Paginas2()->widget(3);
  auto* grade = pagina->findChild<platform::ui::DataGrid*>();
  ASSERT_NE(grade, nullptr);
  auto clicaLinha = [&](int linha) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return grade->isVisible() && grade->model()->rowCount() > linha; }, 60000));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(linha, 0)).center());
  };
  clicaLinha(1);
  std::string aberto;
  f.Dialogo = [&](const QString&, platform::db::TDataSet& r) {
    aberto = r.FieldByName("DESCRICAO").AsString();
    return false;
  };
  Botao(pagina, "Alterar")->click();
  f.Dialogo = nullptr;
  EXPECT_EQ(aberto, "PEDAGIO");
  clicaLinha(2);
  ai.respostas = {true};  // "Tem Certeza Que Deseja Excluir este Registro?"
  Botao(pagina, "Excluir")->click();
  QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
  ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << (ai.registros.empty() ? "" : ai.registros.back().texto);
  EXPECT_EQ(Valor("select list(DESCRICAO, ',') from (select DESCRICAO from CTE_SERVICOS where COD_CTE = 1 order by ORDEM)")
                .AsString(),
            "FRETE PESO,PEDAGIO");

  QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
  ASSERT_EQ(q.State(), TDataSetState::dsEdit) << (ai.registros.empty() ? "" : ai.registros.back().texto);
  ClicaAba(f.Paginas2(), "Rodoviário");
  auto* rodo = f.findChild<QTabWidget*>("pagRodoviario");
  ASSERT_NE(rodo, nullptr);
  ClicaAba(rodo, "Veículos");
  pagina = rodo->currentWidget();
  grade = pagina->findChild<platform::ui::DataGrid*>();
  ASSERT_NE(grade, nullptr);
  clicaLinha(1);
  ai.respostas = {true};
  Botao(pagina, "Excluir")->click();
  QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
  ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << (ai.registros.empty() ? "" : ai.registros.back().texto);
  EXPECT_EQ(Valor("select list(COD_VEICULO, ',') from (select COD_VEICULO from CTE_VEICULOS where COD_CTE = 1 order by "
                  "ORDEM)")
                .AsString(),
            "1,3");
}

// Two workstations on one server: a service added in the grid of a CT-e that
// the other workstation had authorised since this window read it is refused
// with the reason, and the authorised CT-e's services stay as sent.
TEST(EmissaoDuasEstacoes, GradeDeUmCTeAutorizadoNaOutraNaoGrava) {
  issuing_test::TBancoNoServidor banco;
  ASSERT_TRUE(banco.Abre()) << banco.Why();
  data_test::ScriptedUI outraUi;
  auto outra = banco.OutraEstacao(outraUi);
  data::iEmp = 1;
  auto exec = [&](const std::string& sql) { banco.Exec(sql); };
  issuing_test::SemearEmpresa(exec);
  issuing_test::SemearCte(exec, 1);
  banco.Exec("update CLIENTE set ATIVO_CLI = 'S'");
  app::ScriptedAskInform ai;
  {
    app::TfrmEmissao f(*banco.dm, ai);
    AlteraCte1(f);
    ASSERT_FALSE(HasFatalFailure());
    outra->TRPrinc().Run([&] {
      platform::db::TQuery(outra->TRPrinc(), "update CTE set SERIE = 1, NUMERO = 10, ENVIO_CHAVE = '" + cte_test::Chave(57, 10) +
                                   "', ENVIO_STATUS_TRANSMITIDA = 'S', ENVIO_STATUS_RECEBIDO = 'S', "
                                   "PROTOCOLO = '135260000012345' where COD = 1").ExecSQL();
    });
    f.Paginas2()->setCurrentIndex(3);  // "Serviços e Impostos"
    NoDialogo([&](QDialog& d) {
      auto* descricao = d.findChild<QLineEdit*>("DESCRICAO");
      auto* valor = d.findChild<QLineEdit*>("VALOR");
      ASSERT_TRUE(descricao && valor);
      d.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 60000));
      Clica(valor);
      QTest::keyClicks(valor, "80");
      Clica(descricao);
      QTest::keyClicks(descricao, "CARGA");
      QTest::mouseClick(d.findChild<QPushButton*>("btnSalvar"), Qt::LeftButton);
    });
    Botao(f.Paginas2()->widget(3), "Novo")->click();
    ASSERT_FALSE(ai.registros.empty());
    EXPECT_EQ(ai.registros.back().texto,
              "Este CT-e foi autorizado em outra estação depois de aberto aqui: as alterações não foram gravadas e "
              "ele é mostrado como está agora.");
    platform::db::TQuery q(banco.dm->TRAux(), "select list(DESCRICAO, ';') from CTE_SERVICOS where COD_CTE = 1");
    q.Open();
    EXPECT_EQ(q.Field(0).AsString(), "FRETE PESO");
  }
  outra.reset();
  data::LimpaContextoLogin();
}

// The list boxes take what is typed whole: a municipality by its name in any
// case and with or without accents, with its state, or by its IBGE code, a
// CFOP by its code; left by Tab, Enter, or "Salvar" at once. A name that
// names none, or several, is kept in its box, marked there, and refused by
// the save with the field's name: the row keeps what it held.
TEST_F(EmissaoForm, AListBoxTakesWhatIsTypedWhole) {
  using test_support::Saida;
  app::TfrmEmissao f(*dm, ai);
  Mostra(f);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = f.Emissao().QCTe();
  const QString fim = "Local de Término do Transporte";
  struct Caso {
    const char* caixa;
    QString texto;
    Saida saida;
    const char* campo;
    const char* esperado;  // the row's value after the save, or after its refusal
    QString recusa;
  } casos[] = {
      {"cbFIM_IBGE", "Campinas", Saida::Tab, "FIM_IBGE", "3509502", {}},
      {"cbFIM_IBGE", "santos sp", Saida::Enter, "FIM_IBGE", "3548500", {}},
      {"cbINI_IBGE", "3509502", Saida::Enter, "INI_IBGE", "3509502", {}},
      {"cbFIM_IBGE", "São Paulo", Saida::Salvar, "FIM_IBGE", "3550308", {}},
      {"cbCFOP", "5353", Saida::Tab, "CFOP", "5353", {}},
      {"cbFIM_IBGE", "Campinaz", Saida::Tab, "FIM_IBGE", "3550308", platform::ui::MsgListaSemItem(fim, "Campinaz")},
      {"cbFIM_IBGE", "Bom Jesus", Saida::Salvar, "FIM_IBGE", "3550308", platform::ui::MsgListaAmbigua(fim, "Bom Jesus")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    ai.registros.clear();
    ASSERT_TRUE(q.Locate("COD", 1));
    QTest::mouseClick(f.findChild<QToolButton*>("alterar"), Qt::LeftButton);
    ASSERT_EQ(q.State(), TDataSetState::dsEdit);
    auto* caixa = f.findChild<platform::ui::TComboLista*>(c.caixa);
    ASSERT_NE(caixa, nullptr);
    platform::ui::MostraCaixa(caixa);
    test_support::DigitaNaLista(caixa, c.texto, c.saida, nullptr);
    if (!c.recusa.isEmpty() && c.saida != Saida::Salvar) {
      // Refused where it stands: no dialog, the text kept and the box marked.
      EXPECT_TRUE(ai.registros.empty());
      EXPECT_EQ(caixa->currentText(), c.texto);
      EXPECT_EQ(caixa->Aviso(), c.recusa);
    }
    QTest::mouseClick(f.findChild<QToolButton*>("gravar"), Qt::LeftButton);
    EXPECT_EQ(Texto(c.campo), c.esperado);
    if (!c.recusa.isEmpty()) {
      EXPECT_EQ(caixa->currentText(), c.texto);  // kept to be mended
    }
    ConfereGravacao(f, caixa, c.recusa);
    ASSERT_EQ(q.State(), TDataSetState::dsBrowse);
  }
}
