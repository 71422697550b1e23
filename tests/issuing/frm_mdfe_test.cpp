// The MDF-e window's and the wizard's binding, offscreen, and pictures of the
// list, the edit tabs and each wizard page for people to look at.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "data/funcoes.h"
#include "data/login_context.h"

#include "platform/ui/data_grid.h"
#include "platform/ui/lista.h"
#include "platform/ui/numeros.h"
#include "platform/ui/recusa.h"
#include "registry/busca_colada.h"
#include <QLineEdit>

#include "issuing/mdfe/frm_cad_mdfe.h"
#include "issuing/mdfe/frm_novo_mdfe.h"
#include "mdfe_fixture.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/frm_dialog.h"
#include "support/teclado.h"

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
    f.Logica().Acesso = acoes->Acesso;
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

// A manifest begun with the window's "Novo" is dated by the wall clock of the
// company's state, São Paulo, as `date` gives it there, whatever the zone of
// this process (the XML writes that time with the state's offset).
TEST_F(MDFeForm, NovoDataPeloRelogioDoEstado) {
  ASSERT_TRUE(dm->CarregaParametros(true));  // as the main window and every document action do
  app::TfrmCadMDFe f(*dm, ai);
  f.CadMDFe().SetAcesso([](std::string_view, std::string_view) { return true; });
  f.resize(1200, 720);
  f.show();
  QApplication::processEvents();
  auto* novo = f.findChild<QToolButton*>("novo");
  auto* gravar = f.findChild<QToolButton*>("gravar");
  ASSERT_TRUE(novo && gravar);
  QTest::mouseClick(novo, Qt::LeftButton, {}, novo->rect().center());
  auto& q = f.CadMDFe().QMDFe();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  q.SetField("UF_INI", "SP");
  QTest::mouseClick(gravar, Qt::LeftButton, {}, gravar->rect().center());
  ASSERT_EQ(q.State(), TDataSetState::dsBrowse);
  const std::string guardada =
      Valor("select substring(cast(DH_EMI as varchar(30)) from 1 for 19) from MDFE_NEW where CODIGO = "
            "(select max(CODIGO) from MDFE_NEW)").AsString();
  EXPECT_LT(issuing_test::DistanciaDoRelogioDeSaoPaulo(guardada), 10 * 60) << guardada;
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

// A page pasted into the MDF-e list's filter and search, on the code first
// shown, the plate and the driver's name: refused in each box, and the list
// and its toolbar stay as they were, with no database error.
TEST_F(MDFeForm, APagePastedIntoTheListsFilterAndSearchLeavesItUsable) {
  app::TLigaAvisos avisos(ai);
  for (auto [coluna, limite] : {std::pair{-1, 20}, std::pair{7, 7}, std::pair{8, 60}}) {
    SCOPED_TRACE(coluna);
    app::TfrmCadMDFe f(*dm, ai);
    f.CadMDFe().SetAcesso([](std::string_view, std::string_view) { return true; });
    f.resize(1200, 720);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
    registry_test::ColaPaginaNaBusca(f, coluna, limite, ai);
  }
}

// The load's CEPs clicked into at their right and middle, typed, and the
// manifest saved by a click on "Concluir": what was typed is stored; a CEP
// typed with its hyphen does not fit its eight places and is refused in the
// box with the field's name, not cut, and nothing opens.
TEST_F(MDFeForm, AssistenteCepsClicadosEDigitados) {
  app::TLigaAvisos avisos(ai);
  app::TfrmNovoMDFe f(*dm);
  NaCarga(f);
  ASSERT_FALSE(HasFatalFailure());
  auto* carga = f.findChild<QLineEdit*>("edtCepCarga");
  auto* descarga = f.findChild<QLineEdit*>("edtCepDescarga");
  QTest::mouseClick(carga, Qt::LeftButton, {}, QPoint(carga->width() - 4, carga->height() / 2));
  QTest::keyClicks(carga, "13010-000");
  EXPECT_TRUE(ai.registros.empty()) << ai.registros.back().texto;
  EXPECT_EQ(platform::ui::MotivoRecusa(carga), "O campo Cep Carga aceita no máximo 8 caracteres.");
  EXPECT_EQ(carga->text(), "13010-00");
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

namespace {

// The MDF-e window as a clerk of a group with rights of his own works it:
// the rights are the database's (the group's rows of the MDF-e function),
// the wizard is opened by the toolbar's "Assistente" as the program binds it,
// and sends through the data module to the fake authority.
class MDFeTela : public MDFeForm {
protected:
  void SetUp() override {
    MDFeForm::SetUp();
    if (HasFatalFailure()) return;
    // No earlier manifest numbered: the first one takes number 1 without the gap question.
    Exec("update PARAMETROS_CTE set MDFE_NUMERO = 0 where COD_EMP = 1");
    Exec("insert into GRUPO_USUARIO (COD_GRUPO, NOME_GRUPO, SUPER_GRUPO) values (2, 'EXPEDICAO', 'N')");
    Exec("insert into USUARIO (COD_USU, NOME_USU, COD_GRUPO) values (2, 'CLERK', 2)");
    data::iCodUsu = 2;
    Direitos("S", "S", "S");
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmNovoMDFe") delete w;
    MDFeForm::TearDown();
  }
  // The clerk's group on the MDF-e function: insert, change, delete ("S"/"N").
  void Direitos(const char* i, const char* a, const char* e) {
    int codigo = 0;
    for (const auto& f : data::Funcoes())
      if (f.itemMenu == data::funcoes::MDFe) codigo = f.codigo;
    ASSERT_NE(codigo, 0);
    Exec("update or insert into FUNCOES_GRUPO_USUARIO (COD_GRUPO, COD_FUNCAO, INSERIR, ALTERAR, EXCLUIR) values (2, " +
         std::to_string(codigo) + ", '" + i + "', '" + a + "', '" + e + "') matching (COD_GRUPO, COD_FUNCAO)");
  }
  // The window shown at a place of its own on the screen, bound as the program binds it.
  std::unique_ptr<app::TfrmCadMDFe> Janela() {
    auto f = std::make_unique<app::TfrmCadMDFe>(*dm, ai);
    auto* janela = f.get();
    auto& l = f->CadMDFe();
    l.EnviaMDFe = [this](int32_t c) { return funcoesMDFe->EnviaMDFe(c); };
    l.Acoes = acoes.get();
    l.AbreAssistente = [this, janela] {
      app::TfrmNovoMDFe::NovoMDFe(
          *dm, janela, [this](int32_t c) { return funcoesMDFe->EnviaMDFe(c); },
          [janela](int32_t c) { janela->CadMDFe().MostraManifesto(c); });
    };
    f->move(60, 40);
    f->resize(1000, 640);
    f->show();
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f.get(), 60000));
    return f;
  }
  static void Clica(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  static app::TfrmNovoMDFe* Assistente() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmNovoMDFe" && w->isVisible()) return static_cast<app::TfrmNovoMDFe*>(w);
    return nullptr;
  }
  // "Assistente" clicked on the window's toolbar; the wizard it opened, if any.
  app::TfrmNovoMDFe* AbreAssistente(app::TfrmCadMDFe& f) {
    auto* barra = f.findChild<QToolBar*>();
    auto* acao = f.findChild<QAction*>("btnAssitente");
    if (!barra || !acao) return nullptr;
    Clica(barra->widgetForAction(acao));
    QApplication::processEvents();
    auto* a = Assistente();
    if (a) EmFrente(*a);
    return a;
  }
  // The wizard in front before the clerk's keys. Its window counts as active
  // while the window it was opened from is (it is that one's transient), so
  // the wait is for the application's own active window.
  static void EmFrente(QWidget& w) {
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }, 60000));
  }
  // A CT-e row of the wizard's first step clicked at its middle.
  static void ClicaCTe(app::TfrmNovoMDFe& a, int linha) {
    auto* grade = a.findChild<QTableWidget*>("gradeCTe");
    ASSERT_NE(grade, nullptr);
    ASSERT_LT(linha, grade->rowCount());
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(linha, 1)).center());
  }
  // The row of the wizard's list that holds the CT-e key.
  static int LinhaDaChave(app::TfrmNovoMDFe& a, const std::string& chave) {
    auto* grade = a.findChild<QTableWidget*>("gradeCTe");
    for (int i = 0; i < grade->rowCount(); ++i)
      if (grade->item(i, 9)->text().toStdString() == chave) return i;
    return -1;
  }
  // The first step filled from SP to RJ as a clerk does, and "Avançar" (F6).
  void PrimeiroPasso(app::TfrmNovoMDFe& a, const std::vector<std::string>& chaves) {
    a.findChild<QComboBox*>("cbUFIni")->setCurrentText("SP");
    a.findChild<QComboBox*>("cbUFFim")->setCurrentText("RJ");
    for (const auto& c : chaves) {
      const int linha = LinhaDaChave(a, c);
      ASSERT_GE(linha, 0) << c;
      ClicaCTe(a, linha);
    }
    EmFrente(a);
    QTest::keyClick(&a, Qt::Key_F6);
  }
  size_t Manifestos() { return static_cast<size_t>(Valor("select count(*) from MDFE_NEW").AsInteger()); }
  // How many of an element the saved XML of the manifest `codigo` holds, counted by xmllint.
  std::string ContaNoXML(int codigo, const std::string& elemento) {
    const std::string arquivo =
        app::ArquivoMDFe(dm->MDFe(), Valor("select DH_SAIDA from MDFE_NEW where CODIGO = " + std::to_string(codigo))
                                         .AsTDateTime(),
                         MDFe("RET_CHAVE", codigo));
    std::string out;
    dunel::test::RunCommand("xmllint --xpath " + dunel::test::ShellQuote("count(//*[local-name()='" + elemento + "'])") +
                                " " + dunel::test::ShellQuote(arquivo) + " 2>&1",
                            &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // The fake authority authorises every manifest sent.
  void Autoriza() {
    protocolo = [] { return std::make_pair(100, std::string("Autorizado o uso do MDF-e")); };
  }
};

// "Assistente" asks the clerk's group the right to insert, as the window's own
// "Novo" does; with it, the wizard opens centred over the window; and the
// wizard still asks it when "Concluir" saves, the right taken away meanwhile.
TEST_F(MDFeTela, AssistentePedeODireitoDeIncluirEAbreSobreAJanela) {
  struct Caso {
    const char *i, *a, *e;
    bool abre;
  };
  for (const Caso& c : std::initializer_list<Caso>{
           {"S", "N", "N", true}, {"N", "N", "N", false}, {"N", "S", "N", false}, {"N", "N", "S", false},
           {"N", "S", "S", false}}) {
    SCOPED_TRACE(std::string(c.i) + c.a + c.e);
    Direitos(c.i, c.a, c.e);
    ai.registros.clear();
    auto f = Janela();
    auto* a = AbreAssistente(*f);
    EXPECT_EQ(a != nullptr, c.abre);
    if (!c.abre) {
      EXPECT_EQ(ai.registros.empty() ? std::string() : ai.registros.back().texto,
                "Você não tem permissão para esta função");
      delete a;
      continue;
    }
    ASSERT_NE(a, nullptr);
    const QPoint meio = f->mapToGlobal(f->rect().center());
    EXPECT_LE((a->geometry().center() - meio).manhattanLength(), 4)
        << a->geometry().x() << "," << a->geometry().y() << " over " << meio.x() << "," << meio.y();
    // The right taken away while the wizard is open: "Concluir" saves nothing.
    PrimeiroPasso(*a, {ChaveCTe(10)});
    ASSERT_EQ(a->Logica().Pagina(), 1) << Mostradas();
    a->findChild<QComboBox*>("cbVeiculo")->setCurrentIndex(1);
    EmFrente(*a);
    QTest::keyClick(a, Qt::Key_F6);
    Direitos("N", "S", "S");
    ui.shown.clear();
    const size_t antes = Manifestos();
    Clica(a->findChild<QPushButton*>("btnConcluir"));
    EXPECT_EQ(Manifestos(), antes);
    EXPECT_NE(Mostradas().find("Você não tem permissão para esta função"), std::string::npos) << Mostradas();
    delete a;
  }
}

// A CT-e carried by a manifest still in transit is not manifested again: the
// wizard refuses it naming that manifest, and so does "Enviar" of another
// manifest that lists it; once that manifest is closed or cancelled it may go.
TEST_F(MDFeTela, CTeEmTransitoNaoVaiEmOutroMDFe) {
  Iniciar();
  Autoriza();
  auto f = Janela();
  auto* a = AbreAssistente(*f);
  ASSERT_NE(a, nullptr);
  PrimeiroPasso(*a, {ChaveCTe(10)});
  ASSERT_EQ(a->Logica().Pagina(), 1) << Mostradas();
  a->findChild<QComboBox*>("cbVeiculo")->setCurrentIndex(1);
  a->findChild<QComboBox*>("cbCondutor")->setCurrentIndex(1);
  EmFrente(*a);
  QTest::keyClick(a, Qt::Key_F6);
  QPointer<app::TfrmNovoMDFe> aberto(a);
  Clica(a->findChild<QPushButton*>("btnConcluir"));
  // Authorised: the wizard closed and went, its manifest in transit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return aberto.isNull(); }, 60000)) << Mostradas();
  const int primeiro = Valor("select max(CODIGO) from MDFE_NEW").AsInteger();
  ASSERT_EQ(MDFe("STATUS_GERAL", primeiro), "1") << Mostradas();
  ASSERT_EQ(MDFe("SERIE", primeiro) + "/" + MDFe("NUMERO", primeiro), "1/1");
  const size_t envios = Pedidos("MDFeRecepcaoSinc");
  // The list marks the manifest just made: its actions reach that one.
  auto* grade = f->findChild<platform::ui::DataGrid*>("VisualizaConsulta");
  ASSERT_NE(grade, nullptr);
  EXPECT_EQ(f->CadMDFe().Codigo(), primeiro);
  EXPECT_EQ(grade->CurrentRow(), f->CadMDFe().QMDFe().RecNo());

  // The same CT-e in the wizard again: refused on its first step.
  const std::string linha = "CTe " + ChaveCTe(10) + ": MDFe 1/1";
  const std::string recusa = "Emissao de MDFe|CTe já incluído em MDFe em trânsito:\r" + linha +
                             "\rEncerre ou cancele esse MDFe antes de incluir o CTe em outro.|";
  a = AbreAssistente(*f);
  ASSERT_NE(a, nullptr);
  ui.shown.clear();
  PrimeiroPasso(*a, {ChaveCTe(10)});
  EXPECT_EQ(a->Logica().Pagina(), 0);
  EXPECT_EQ(Mostradas(), recusa + "\n");
  // The other CT-e goes.
  ClicaCTe(*a, LinhaDaChave(*a, ChaveCTe(10)));
  ClicaCTe(*a, LinhaDaChave(*a, ChaveCTe(11)));
  EmFrente(*a);
  QTest::keyClick(a, Qt::Key_F6);
  EXPECT_EQ(a->Logica().Pagina(), 1) << Mostradas();
  delete a;

  // The row made before, which lists the same CT-e, sent from the list.
  auto& q = f->CadMDFe().QMDFe();
  int linhaUm = -1;
  for (q.First(); !q.Eof(); q.Next())
    if (q.FieldByName("CODIGO").AsInteger() == 1) linhaUm = q.RecNo();
  q.First();
  ASSERT_GE(linhaUm, 0);
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(linhaUm, 1)).center());
  ASSERT_EQ(f->CadMDFe().Codigo(), 1);
  ui.shown.clear();
  Clica(f->findChild<QPushButton*>("btnValidar"));
  EXPECT_EQ(Mostradas(), recusa + "\n");
  EXPECT_EQ(Pedidos("MDFeRecepcaoSinc"), envios);
  EXPECT_EQ(MDFe("coalesce(SERIE, 0)"), "0");  // not numbered
  EXPECT_EQ(Valor("select MDFE_NUMERO from PARAMETROS_CTE where COD_EMP = 1").AsInteger(), 1);

  // Closed or cancelled, or never sent: the CT-e may be manifested again.
  for (int status : {3, 4, 0}) {
    SCOPED_TRACE(status);
    Exec("update MDFE_NEW set STATUS_GERAL = " + std::to_string(status) + " where CODIGO = " + std::to_string(primeiro));
    a = AbreAssistente(*f);
    ASSERT_NE(a, nullptr) << (ai.registros.empty() ? "" : ai.registros.back().texto) << Mostradas();
    ui.shown.clear();
    PrimeiroPasso(*a, {ChaveCTe(10)});
    EXPECT_EQ(a->Logica().Pagina(), 1) << Mostradas();
    delete a;
  }
}

// The documents a manifest's issuer kind cannot carry are named in one
// question before anything is numbered or sent: "Não" leaves the row as it
// was; "Sim" sends the manifest without them, as xmllint counts in its XML.
TEST_F(MDFeTela, EnviarNomeiaOsDocumentosQueFicamFora) {
  Iniciar();
  Autoriza();
  const std::string nfe = mdfe_test::ChaveNFe(1);
  struct Caso {
    const char* nome;
    int tpEmi;
    bool comNFe;
    std::string pergunta;  // "" when none is asked
    const char *infCTe, *infNFe;  // counted in the authorised XML
  };
  const std::string sufixo = "\rDeseja continuar com essa emissão de MDFe?";
  for (const Caso& c : std::vector<Caso>{
           {"carga própria com CT-e e NF-e", 1, true,
            "MDFe|O MDFe de carga própria não leva estes documentos, que ficarão fora dele:\rCTe " + ChaveCTe(10) +
                sufixo,
            "0", "1"},
           {"transportadora com CT-e e NF-e", 0, true,
            "MDFe|O MDFe de transportadora não leva estes documentos, que ficarão fora dele:\rNFe " + nfe + sufixo,
            "1", "0"},
           {"transportadora só com CT-e", 0, false, "", "1", "0"},
       }) {
    SCOPED_TRACE(c.nome);
    Exec("delete from MDFE_NEW_CIOT");
    Exec("delete from MDFE_NEW_PERCURSO");
    Exec("delete from MDFE_NEW_MANUAL_DOCS");
    Exec("delete from MDFE_NEW_CTE");
    Exec("delete from MDFE_NEW");
    Exec("insert into MDFE_NEW (CODIGO, COD_EMP, TP_EMI, MODELO, DH_EMI, UF_INI, UF_FIM, CARGA_VALOR, CARGA_UNID, "
         "CARGA_QUANT, COD_VEIC, COD_COND, MODULO, STATUS_GERAL, CARREGAMENTO_CMUN, PRODPRED_TPCARGA, PRODPRED_XPROD) "
         "values (1, 1, " + std::to_string(c.tpEmi) + ", 58, current_timestamp, 'SP', 'RJ', 100.10, 1, 1500, 1, 1, 1, 0, "
         "3509502, 5, 'DIVERSOS')");
    Exec("insert into MDFE_NEW_CTE (COD_CTE, CHAVE, ORDEM) values (1, '" + ChaveCTe(10) + "', 1)");
    if (c.comNFe)
      Exec("insert into MDFE_NEW_MANUAL_DOCS (COD_CTE, ORDEM, TIPO, CHAVE, MUNICIPIO) values (1, 1, 'NFE', '" + nfe +
           "', 3304557)");
    Exec("update PARAMETROS_CTE set MDFE_NUMERO = 0 where COD_EMP = 1");
    auto f = Janela();
    ASSERT_EQ(f->CadMDFe().Codigo(), 1);
    const size_t envios = Pedidos("MDFeRecepcaoSinc");
    if (!c.pergunta.empty()) {
      ui.shown.clear();
      ui.sim = {false};
      Clica(f->findChild<QPushButton*>("btnValidar"));
      EXPECT_EQ(Mostradas(), c.pergunta + "\n");
      EXPECT_EQ(Pedidos("MDFeRecepcaoSinc"), envios);
      EXPECT_EQ(MDFe("coalesce(SERIE, 0)"), "0");
      EXPECT_EQ(MDFe("coalesce(DH_SAIDA, '')"), "");
    }
    ui.shown.clear();
    ui.sim = {true};
    Clica(f->findChild<QPushButton*>("btnValidar"));
    EXPECT_EQ(MDFe("STATUS_GERAL"), "1") << Mostradas() << (viewer.empty() ? "" : viewer.back().completo);
    const size_t perguntas = c.pergunta.empty() ? 0 : 1;
    EXPECT_EQ(std::count(ui.shown.begin(), ui.shown.end(), c.pergunta), static_cast<long>(perguntas)) << Mostradas();
    EXPECT_EQ(ContaNoXML(1, "infCTe"), c.infCTe);
    EXPECT_EQ(ContaNoXML(1, "infNFe"), c.infNFe);
  }
}

// With no manifest in the list, each action on "the" manifest says so.
TEST_F(MDFeTela, AcoesSemMDFeNaListaDizemQueNaoHa) {
  Exec("delete from MDFE_NEW_CIOT");
  Exec("delete from MDFE_NEW_PERCURSO");
  Exec("delete from MDFE_NEW_CTE");
  Exec("delete from MDFE_NEW");
  auto f = Janela();
  ASSERT_EQ(f->CadMDFe().QMDFe().RecordCount(), 0);
  for (const auto& [botao, acao] : std::vector<std::pair<const char*, std::string>>{
           {"btnCancelar", "cancelar"},
           {"AdvGlowButton1", "encerrar"},
           {"btnValidar", "enviar"},
           {"btnConsultar", "consultar"},
           {"AdvGlowButton2", "consultar"},
           {"btnImprimir", "imprimir"},
           {"btnEmail", "enviar por e-mail"}}) {
    SCOPED_TRACE(botao);
    ai.registros.clear();
    Clica(f->findChild<QPushButton*>(botao));
    ASSERT_EQ(ai.registros.size(), 1u);
    EXPECT_EQ(ai.registros[0].texto, "Nenhum MDFe selecionado na lista para " + acao + ".");
    EXPECT_EQ(ai.registros[0].titulo, "Emissao de MDFe");
    EXPECT_EQ(ai.registros[0].tipo, "INFO");
  }
}

// The wizard's CT-e list shows each CT-e's total the Brazilian way, and
// leaving its first step brings the quantity the chosen CT-e declared for
// their cargo (in the manifest's unit, or in the cargo's one unit), which
// "Concluir" stores. A CT-e that gives its weight several times counts once,
// by its gross weight; one with no single measure is left out and named.
TEST_F(MDFeTela, AssistenteMostraOTotalETrazAQuantidadeDosCTe) {
  Exec("update CTE set VALOR_PRESTACAO = 1234.5 where COD = 2 and COD_EMP = 1");
  struct Caso {
    const char* nome;
    std::vector<std::string> carga2;  // CTE_CARGA rows of CT-e 2: "UNIDADE', quantity, 'DESCRICAO"
    std::vector<int> ctes;
    const char *unidade, *quantidade;
    double guardada;
    int unid;
    const char* fora = "";  // the CT-e named as left out of the quantity
  };
  for (const Caso& c : std::vector<Caso>{
           {"quilos dos dois", {"'KG', 1500.5, 'KG'", "'UNIDADE', 3, 'CAIXA'"}, {10, 11}, "01-KG", "1.600,5", 1600.5, 1},
           {"só toneladas", {"'TON', 3.25, 'TON'"}, {11}, "02-TON", "3,25", 3.25, 2},
           {"três pesos",
            {"'KG', 1000, 'PESO BRUTO'", "'KG', 1000, 'PESO BASE DE CALCULO'", "'KG', 1200, 'PESO AFERIDO'"},
            {11}, "01-KG", "1.000", 1000, 1},
           {"três pesos e outro CT-e",
            {"'KG', 1200, 'PESO AFERIDO'", "'KG', 1000, 'PESO BRUTO'", "'M3', 4, 'M3'"}, {10, 11}, "01-KG",
            "1.100", 1100, 1},
           {"dois pesos sem o bruto",
            {"'KG', 1000, 'PESO BASE DE CALCULO'", "'KG', 1200, 'PESO AFERIDO'"}, {10, 11}, "01-KG", "100", 100, 1,
            "CTe 1/11 ("},
           {"dois volumes",
            {"'M3', 2, 'VOLUME'", "'M3', 3, 'CUBAGEM'"}, {11}, "00-M3", "", 0, 0, "CTe 1/11 ("},
       }) {
    SCOPED_TRACE(c.nome);
    ui.shown.clear();
    Exec("delete from CTE_CARGA where COD_CTE = 2");
    int ordem = 0;
    for (const auto& r : c.carga2)
      Exec("insert into CTE_CARGA (COD_CTE, COD_EMP, ORDEM, UNIDADE, QUANTIDADE, DESCRICAO) values (2, 1, " +
           std::to_string(++ordem) + ", " + r + ")");
    auto f = Janela();
    auto* a = AbreAssistente(*f);
    ASSERT_NE(a, nullptr);
    a->Logica().EnviaMDFe = [this](int32_t cod) {
      enviados.push_back(cod);
      return false;
    };
    a->findChild<QComboBox*>("cbUFIni")->setCurrentText("SP");
    a->findChild<QComboBox*>("cbUFFim")->setCurrentText("RJ");
    auto* grade = a->findChild<QTableWidget*>("gradeCTe");
    ASSERT_EQ(grade->horizontalHeaderItem(8)->text(), "Total");
    EXPECT_EQ(grade->item(LinhaDaChave(*a, ChaveCTe(10)), 8)->text(), "100,00");
    EXPECT_EQ(grade->item(LinhaDaChave(*a, ChaveCTe(11)), 8)->text(), "1.234,50");
    Foto(*a, "assistente_total");
    std::vector<std::string> chaves;
    for (int n : c.ctes) chaves.push_back(ChaveCTe(n));
    PrimeiroPasso(*a, chaves);
    ASSERT_EQ(a->Logica().Pagina(), 1) << Mostradas();
    EXPECT_EQ(a->findChild<QComboBox*>("cbUnidade")->currentText().toStdString(), c.unidade);
    EXPECT_EQ(a->findChild<QLineEdit*>("edtQuantidade")->text().toStdString(), c.quantidade);
    const std::string aviso = "ficaram fora da soma:\r" + std::string(c.fora);
    EXPECT_EQ(Mostradas().find(aviso) != std::string::npos, *c.fora != 0) << Mostradas();
    if (*c.fora) EXPECT_NE(Mostradas().find(ChaveCTe(11)), std::string::npos);
    a->findChild<QComboBox*>("cbVeiculo")->setCurrentIndex(1);
    Clica(a->findChild<QPushButton*>("btnAvancar"));
    enviados.clear();
    Clica(a->findChild<QPushButton*>("btnConcluir"));
    ASSERT_EQ(enviados.size(), 1u) << Mostradas();
    EXPECT_DOUBLE_EQ(Valor("select CARGA_QUANT from MDFE_NEW where CODIGO = " + std::to_string(enviados[0])).AsFloat(),
                     c.guardada);
    EXPECT_EQ(MDFe("CARGA_UNID", enviados[0]), std::to_string(c.unid));
    delete a;
  }
}

}  // namespace

namespace {

// Closing by typed data: the municipality typed whole (its name in any case
// and without accents, with its state, or its IBGE code) is the one handed
// over, left by Tab or Enter or with "Confirmar" clicked at once; a name that
// names none, or nothing chosen, keeps the dialog open on the box, marked.
TEST_F(MDFeForm, EncerrarPorEdicaoTomaOMunicipioDigitado) {
  using test_support::Saida;
  struct Caso {
    QString texto;
    Saida saida;
    int municipio;  // 0: refused, the dialog stays
    const char* uf;
  } casos[] = {
      {"Campinas", Saida::Tab, 3509502, "SP"},
      {"santos / sp", Saida::Enter, 3548500, "SP"},
      {"3304557", Saida::Salvar, 3304557, "RJ"},
      {"Campinaz", Saida::Tab, 0, ""},
      {"", Saida::Salvar, 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    app::TfrmEncerrarPorEdicao d(*dm);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 60000));
    QTest::keyClicks(d.findChild<QLineEdit*>("edtChave"), QString(44, '3'));
    auto* municipio = d.findChild<platform::ui::TComboLista*>("cbMunicipio");
    ASSERT_NE(municipio, nullptr);
    test_support::DigitaNaLista(municipio, c.texto, c.saida, nullptr);
    auto* confirmar = d.findChild<QPushButton*>("btnConfirmar");
    QTest::mouseClick(confirmar, Qt::LeftButton, {}, confirmar->rect().center());
    if (c.municipio) {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(d.Dados().Municipio, c.municipio);
      EXPECT_EQ(d.Dados().UF, c.uf);
    } else {
      EXPECT_TRUE(d.isVisible());
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_FALSE(municipio->Aviso().isEmpty());
      EXPECT_EQ(municipio->currentText(), c.texto);
      EXPECT_EQ(QApplication::focusWidget(), municipio);
    }
  }
}

}  // namespace
