// The registration and lookup forms bound to their logic over a real
// embedded database, offscreen; under a display (xvfb) they are also saved
// as pictures in DUNEL_SCREENSHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "platform/ui/recusa.h"
#include "registry/acesso/frm_cad_usuario.h"
#include "registry/frota/frm_cad_veiculos.h"
#include "registry/pessoas/frm_cad_cliente.h"
#include "no_modal.h"
#include "registry_fixture.h"
#include "support/teclado.h"

namespace {

using namespace registry;
using platform::db::TDataSetState;

void Foto(QWidget* w, const char* nome) {
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (pasta.isEmpty()) return;
  QApplication::processEvents();
  std::filesystem::create_directories(pasta.toStdString());
  const QString arquivo = QString::fromUtf8(pasta) + "/" + nome + ".png";
  ASSERT_TRUE(w->grab().save(arquivo)) << arquivo.toStdString();
}

// The grid's rows come from the list's query: awaited, then counted.
::testing::AssertionResult Linhas(QTableView* grade, int n) {
  if (QTest::qWaitFor([&] { return grade->model()->rowCount() == n; }, 60000)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << grade->model()->rowCount() << " rows, not " << n;
}

class Telas : public registry_test::Cadastro {
protected:
  void Clientes() {
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CNPJ_CLI, NOME_FANTASIA, CIDRES_CLI, TELRES_CLI) VALUES "
         "(1, 'J', 'TRANSPORTES ALFA LTDA', '11.222.333/0001-81', 'ALFA', 'Curitiba', '4133334444')");
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CNPJ_CLI, CIDRES_CLI) VALUES "
         "(2, 'F', 'MARIA SOUZA', '123.456.789-09', 'São Paulo')");
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CNPJ_CLI, NOME_FANTASIA, CIDRES_CLI) VALUES "
         "(3, 'J', 'BETA LOGÍSTICA S.A.', '45.997.418/0001-53', 'BETA', 'Campinas')");
  }
  template <class T>
  T* Filho(QWidget& w, const char* nome) {
    T* f = w.findChild<T*>(nome);
    EXPECT_NE(f, nullptr) << nome;
    return f;
  }
  // A window shown and active, kept when it is closed.
  void Mostra(QWidget& janela) {
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.show();
    QApplication::setActiveWindow(&janela);
  }
  // The user screen shown, its list holding the two users on file.
  void MostraUsuarios(TfrmCadUsuario& janela) {
    Mostra(janela);
    EXPECT_TRUE(Linhas(Filho<QTableView>(janela, "VisualizaConsulta"), 2));
  }
  // A click into the box `caixa` at its middle, and `texto` typed.
  QLineEdit* Digita(QWidget& janela, const char* caixa, const QString& texto) {
    auto* e = Filho<QLineEdit>(janela, caixa);
    QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
    QTest::keyClicks(e, texto);
    return e;
  }
};

TEST_F(Telas, CustomerListAndEditPages) {
  Clientes();
  TfrmCadCliente janela(*dm_, ai_);
  Mostra(janela);
  auto* grade = Filho<QTableView>(janela, "VisualizaConsulta");
  EXPECT_TRUE(Linhas(grade, 3));
  EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), " Nome");
  EXPECT_FALSE(Filho<QToolButton>(janela, "gravar")->isEnabled());
  EXPECT_TRUE(Filho<QToolButton>(janela, "novo")->isEnabled());
  Foto(&janela, "cadastro_clientes_lista");

  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  auto* paginas = Filho<QTabWidget>(janela, "Paginas");
  EXPECT_EQ(paginas->currentIndex(), 1);
  EXPECT_TRUE(Filho<QToolButton>(janela, "gravar")->isEnabled());
  EXPECT_FALSE(Filho<QPushButton>(janela, "btnReceita")->isEnabled());  // the registry lookup is not in this build
  auto* razao = Filho<QLineEdit>(janela, "edtRAZAO");
  razao->setFocus();
  QTest::keyClicks(razao, "NOVO CLIENTE");
  QTest::keyClick(razao, Qt::Key_Return);  // Enter moves on
  EXPECT_FALSE(razao->hasFocus());
  auto* cpf = Filho<QLineEdit>(janela, "edtCPF");
  cpf->setFocus();
  QTest::keyClicks(cpf, "12345678909");
  razao->setFocus();  // leaving the box formats it
  EXPECT_EQ(cpf->text(), "123.456.789-09");
  Foto(&janela, "cadastro_clientes_edicao");
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  EXPECT_EQ(janela.Cliente().QCLiente().State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_EQ(Valor("SELECT NOME_CLI || '|' || CNPJ_CLI FROM CLIENTE WHERE COD_CLI = 4"), "NOVO CLIENTE|123.456.789-09");
  EXPECT_EQ(grade->model()->rowCount(), 4);
}

TEST_F(Telas, F2OnTheEditPageCopiesTheRegistryAnswerWithoutSaving) {
  Clientes();
  int chamadas = 0;
  TfrmCadCliente::BuscaReceita() = [&](QWidget*) {
    ++chamadas;
    TDadosReceita d;
    d.Localizado = true;
    d.Colunas = {{"NOME_CLI", "ALFA TRANSPORTES E LOGISTICA LTDA"}, {"ENDRES_CLI", "RUA DAS FLORES"},
                 {"CODIGO_IBGE", "3550308"}, {"CNPJ_CLI", "11.222.333/0001-81"}};
    return d;
  };
  struct Solta {
    ~Solta() { TfrmCadCliente::BuscaReceita() = nullptr; }
  } solta;
  TfrmCadCliente janela(*dm_, ai_);
  Mostra(janela);
  EXPECT_TRUE(Linhas(Filho<QTableView>(janela, "VisualizaConsulta"), 3));
  QTest::keyClick(&janela, Qt::Key_F2);  // on the list page F2 does nothing
  EXPECT_EQ(chamadas, 0);
  janela.Cliente().VisualizaConsultaDblClick();
  ASSERT_EQ(Filho<QTabWidget>(janela, "Paginas")->currentIndex(), 1);
  EXPECT_TRUE(Filho<QPushButton>(janela, "btnReceita")->isEnabled());
  QTest::keyClick(&janela, Qt::Key_F2);
  EXPECT_EQ(chamadas, 1);
  auto& q = janela.Cliente().QCLiente();
  ASSERT_EQ(q.State(), TDataSetState::dsEdit) << Ultima();
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtRAZAO")->text(), "ALFA TRANSPORTES E LOGISTICA LTDA");
  EXPECT_EQ(q.FieldByName("ESTRES_CLI").AsString(), "SP");  // the city's state follows the code
  EXPECT_EQ(Valor("SELECT NOME_CLI FROM CLIENTE WHERE COD_CLI = 1"), "TRANSPORTES ALFA LTDA");  // not saved
}

TEST_F(Telas, RefusedInsertLeavesTheListAsItWas) {
  Clientes();
  Entra(2);
  TfrmCadCliente janela(*dm_, ai_);
  Mostra(janela);
  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  EXPECT_EQ(Ultima(), "INFO|Murvalta - Permissões|Você não tem permissão para esta função");
  EXPECT_EQ(Filho<QTabWidget>(janela, "Paginas")->currentIndex(), 0);
  EXPECT_TRUE(Filho<QToolButton>(janela, "novo")->isEnabled());
}

TEST_F(Telas, CustomerLookupSearchesAndChooses) {
  Clientes();
  TConsNovoLogic logic(*dm_, ConfigConsCli());
  int escolhido = 0;
  logic.Destinos.Liga(TTagConsulta::ClienteTomador,
                      [&](const platform::db::TDataSet& d) { escolhido = d.FieldByName("COD_CLI").AsInteger(); });
  logic.Tag = 5;
  TFrmConsCli janela(logic);
  janela.show();
  QApplication::setActiveWindow(&janela);
  auto* combo = Filho<QComboBox>(janela, "ComboCons");
  EXPECT_EQ(combo->currentText(), "CÓDIGO");
  combo->setCurrentIndex(1);
  Q_EMIT combo->activated(1);
  auto* texto = Filho<QLineEdit>(janela, "EdtCons");
  texto->setFocus();
  QTest::keyClicks(texto, "a");
  EXPECT_EQ(texto->text(), "A");  // upper case
  QTest::mouseClick(Filho<QPushButton>(janela, "BtnOK"), Qt::LeftButton);
  auto* grade = Filho<QTableView>(janela, "DBGrid");
  EXPECT_EQ(grade->model()->rowCount(), 3);
  EXPECT_TRUE(grade->hasFocus());
  QTest::keyClicks(grade, "m");  // a letter goes to the first name with it
  EXPECT_EQ(logic.Dados().FieldByName("COD_CLI").AsInteger(), 2);
  Foto(&janela, "consulta_clientes");
  QTest::keyClick(grade, Qt::Key_Return);
  EXPECT_EQ(escolhido, 2);
  EXPECT_EQ(janela.result(), QDialog::Accepted);
}

TEST_F(Telas, UserScreenSavesAHashedPassword) {
  Exec("INSERT INTO EMPRESA_USUARIO (COD_USU, COD_EMP) VALUES (2, 1)");
  TfrmCadUsuario janela(*dm_, ai_);
  MostraUsuarios(janela);
  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  auto* nome = Filho<QLineEdit>(janela, "edtNOME_USU");
  nome->setFocus();
  QTest::keyClicks(nome, "BRUNO");
  auto* senha = Filho<QLineEdit>(janela, "edtSenha");
  EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
  senha->setFocus();
  QTest::keyClicks(senha, "abc12345");
  auto* grupo = Filho<QLineEdit>(janela, "edtGrupo");
  grupo->setFocus();
  QTest::keyClicks(grupo, "2");
  nome->setFocus();
  Foto(&janela, "cadastro_usuario");
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  ASSERT_EQ(janela.Usuario().QUsuario().State(), TDataSetState::dsBrowse) << Ultima();
  const std::string hash = Valor("SELECT SENHA_USU FROM USUARIO WHERE NOME_USU = 'BRUNO'");
  EXPECT_TRUE(data::ConfereSenha("abc12345", hash));
  EXPECT_EQ(Valor("SELECT COD_GRUPO FROM USUARIO WHERE NOME_USU = 'BRUNO'"), "2");
  EXPECT_TRUE(senha->text().isEmpty());  // the stored value is never shown
}

// A user is saved only with a password; the company shown at "Novo" (the
// one being worked in) is linked when the new user is saved; the sending
// account's password box stays masked and empty, replaced only when typed.
TEST_F(Telas, UserScreenPasswordsAndTheCompanyShownAtNovo) {
  TfrmCadUsuario janela(*dm_, ai_);
  MostraUsuarios(janela);
  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtEmpresa")->text(), "1");
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtDescEmpresa")->text().isEmpty(), false);
  auto* nome = Filho<QLineEdit>(janela, "edtNOME_USU");
  nome->setFocus();
  QTest::keyClicks(nome, "BRUNO");
  auto* grupo = Filho<QLineEdit>(janela, "edtGrupo");
  grupo->setFocus();
  QTest::keyClicks(grupo, "2");
  nome->setFocus();
  auto& u = janela.Usuario().QUsuario();
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  EXPECT_EQ(u.State(), TDataSetState::dsInsert);
  EXPECT_EQ(Ultima(), "CAIXA|Murvalta|Digite a senha do usuário");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM USUARIO WHERE NOME_USU = 'BRUNO'"), "0");

  auto* senha = Filho<QLineEdit>(janela, "edtSenha");
  senha->setFocus();
  QTest::keyClicks(senha, "abc12345");
  auto* smtp = Filho<QLineEdit>(janela, "edtSMTP_SENHA");
  EXPECT_EQ(smtp->echoMode(), QLineEdit::Password);
  smtp->setFocus();
  QTest::keyClicks(smtp, "smtp#1");
  nome->setFocus();
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  ASSERT_EQ(u.State(), TDataSetState::dsBrowse) << Ultima();
  const std::string cod = Valor("SELECT COD_USU FROM USUARIO WHERE NOME_USU = 'BRUNO'");
  EXPECT_EQ(Valor("SELECT LIST(COD_EMP) FROM EMPRESA_USUARIO WHERE COD_USU = " + cod), "1");
  const std::string guardada = Valor("SELECT SENHA FROM USUARIO WHERE COD_USU = " + cod);
  EXPECT_EQ(data::LeSegredo(dm_->ChaveInstalacao(), guardada), "smtp#1");
  EXPECT_TRUE(smtp->text().isEmpty());

  // Editing again: the box is empty and saving keeps the stored password;
  // a password emptied by the user is refused.
  QTest::mouseClick(Filho<QToolButton>(janela, "alterar"), Qt::LeftButton);
  ASSERT_EQ(u.State(), TDataSetState::dsEdit);
  EXPECT_TRUE(smtp->text().isEmpty());
  senha->setFocus();
  QTest::keyClicks(senha, "x");
  QTest::keyClick(senha, Qt::Key_Backspace);
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  EXPECT_EQ(u.State(), TDataSetState::dsEdit);
  EXPECT_EQ(Ultima(), "CAIXA|Murvalta|Digite a senha do usuário");
  QTest::keyClicks(senha, "nova1234");
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  ASSERT_EQ(u.State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_EQ(Valor("SELECT SENHA FROM USUARIO WHERE COD_USU = " + cod), guardada);
  EXPECT_TRUE(data::ConfereSenha("nova1234", Valor("SELECT SENHA_USU FROM USUARIO WHERE COD_USU = " + cod)));
}

// "Novo" on the user screen shows nothing of the user browsed before (group
// name, company links); a user without a group is refused with a plain word,
// never the database's; a group made with "+" comes back chosen and is saved
// with the user.
TEST_F(Telas, NewUserStartsEmptyNeedsAGroupAndTakesTheOneMadeWithPlus) {
  Exec("INSERT INTO EMPRESA_USUARIO (COD_USU, COD_EMP) VALUES (1, 1)");
  const std::string admins = Valor("SELECT TRIM(NOME_GRUPO) FROM GRUPO_USUARIO WHERE COD_GRUPO = 1");
  ASSERT_FALSE(admins.empty());
  TfrmCadUsuario janela(*dm_, ai_);
  MostraUsuarios(janela);
  auto* links = Filho<QTableView>(janela, "gridEmpresas");
  auto mostra = [&](const std::string& texto) {
    for (QLabel* l : janela.findChildren<QLabel*>())
      if (l->text().toStdString() == texto) return true;
    return false;
  };
  ASSERT_TRUE(mostra(admins));  // the first user, an administrator, with a link
  EXPECT_EQ(links->model()->rowCount(), 1);

  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  EXPECT_FALSE(mostra(admins));
  EXPECT_EQ(links->model()->rowCount(), 0);
  auto* grupo = Filho<QLineEdit>(janela, "edtGrupo");
  EXPECT_TRUE(grupo->text().isEmpty());
  Digita(janela, "edtNOME_USU", "BRUNO");
  Digita(janela, "edtSenha", "abc12345");
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  EXPECT_EQ(Ultima(), "CAIXA|Murvalta|Informe o grupo do usuário: escolha um grupo cadastrado.");
  for (const auto& r : ai_.registros) EXPECT_NE(r.tipo, "ERRO") << r.texto << r.detalhes;
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM USUARIO WHERE NOME_USU = 'BRUNO'"), "0");
  ASSERT_EQ(janela.Usuario().QUsuario().State(), TDataSetState::dsInsert);

  registry_test::NoModal([](QWidget& g) {
    auto* n = g.findChild<QLineEdit*>("EdtNome");
    QTest::mouseClick(n, Qt::LeftButton, {}, n->rect().center());
    QTest::keyClicks(n, "MOTORISTAS");
    QTest::mouseClick(g.findChild<QToolButton*>("btnGravar"), Qt::LeftButton);
    QTest::mouseClick(g.findChild<QToolButton*>("btnSair"), Qt::LeftButton);
  });
  QTest::mouseClick(Filho<QPushButton>(janela, "btnAdicionaGrupo"), Qt::LeftButton);
  const std::string novo = Valor("SELECT COD_GRUPO FROM GRUPO_USUARIO WHERE NOME_GRUPO = 'MOTORISTAS'");
  ASSERT_FALSE(novo.empty());
  EXPECT_EQ(grupo->text().toStdString(), novo);
  EXPECT_TRUE(mostra("MOTORISTAS"));
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT COD_GRUPO FROM USUARIO WHERE NOME_USU = 'BRUNO'"), novo) << Ultima();
}

// A group code no group has, left by a click into the next box: nothing
// opens, the address typed there goes into its box, the code stays in its
// own, marked with why. "Salvar" then refuses it in a message, puts the caret
// there and writes no user.
TEST_F(Telas, UserScreenMarksAGroupCodeNoGroupHasAndRefusesItAtTheSave) {
  TfrmCadUsuario janela(*dm_, ai_);
  MostraUsuarios(janela);
  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  Digita(janela, "edtNOME_USU", "BRUNO");
  Digita(janela, "edtSenha", "abc12345");
  ai_.registros.clear();
  auto* grupo = Digita(janela, "edtGrupo", "42");
  auto* email = Digita(janela, "edtSMTP_EMAIL", "walkb@demo.local");
  EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), email);
  EXPECT_EQ(email->text(), "walkb@demo.local");
  EXPECT_EQ(grupo->text(), "42");
  EXPECT_EQ(platform::ui::MotivoRecusa(grupo), "Grupo não cadastrado!");
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  ASSERT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(Ultima(), "INFO|Murvalta|Grupo não cadastrado!");
  EXPECT_EQ(QApplication::focusWidget(), grupo);
  EXPECT_EQ(grupo->text(), "42");
  EXPECT_EQ(janela.Usuario().QUsuario().State(), TDataSetState::dsInsert);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM USUARIO WHERE NOME_USU = 'BRUNO'"), "0");
}

// A company code no company has, left by a click into the links' grid:
// nothing opens, the code stays in its box, marked with why; the links'
// "Salvar" then refuses it in a message, puts the caret back there and links
// nothing.
TEST_F(Telas, UserScreenMarksACompanyCodeNoCompanyHasAndTheLinksSaveRefusesIt) {
  TfrmCadUsuario janela(*dm_, ai_);
  MostraUsuarios(janela);
  auto* abas = Filho<QTabWidget>(janela, "Paginas");
  // The page opened changes the user: saved, its links can be typed.
  QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(1).center());
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  ASSERT_EQ(janela.Usuario().QUsuario().State(), TDataSetState::dsBrowse) << Ultima();
  const std::string antes = Valor("SELECT COUNT(*) FROM EMPRESA_USUARIO");
  ai_.registros.clear();
  auto* empresa = Digita(janela, "edtEmpresa", "77");
  auto* grade = Filho<QTableView>(janela, "gridEmpresas");
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->viewport()->rect().center());
  EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), grade);
  EXPECT_EQ(empresa->text(), "77");
  EXPECT_EQ(platform::ui::MotivoRecusa(empresa), "Empresa não cadastrada!");
  auto* salvar = Filho<QPushButton>(janela, "btnSalvar");
  QTest::mouseClick(salvar, Qt::LeftButton, {}, salvar->rect().center());
  ASSERT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(Ultima(), "INFO|Atenção|Empresa não cadastrada!");
  EXPECT_EQ(QApplication::focusWidget(), empresa);
  EXPECT_EQ(empresa->text(), "77");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA_USUARIO"), antes);
}

// The sending account typed across its boxes with keys and Tab, as a clerk
// does, and "gravar" clicked right after: nothing is asked while he types, so
// no key falls into a question and every box keeps what was typed. The
// defaults come only from their button, which Tab passes by.
TEST_F(Telas, UserScreenMailPageKeepsWhatIsTypedAndAsksOnlyByItsButton) {
  TfrmCadUsuario janela(*dm_, ai_);
  MostraUsuarios(janela);
  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  Digita(janela, "edtNOME_USU", "BRUNO");
  Digita(janela, "edtSenha", "abc12345");
  Digita(janela, "edtGrupo", "2");
  ai_.registros.clear();
  Digita(janela, "edtSMTP_EMAIL", "walkb@demo.local");
  ASSERT_TRUE(test_support::TabEDigita({{"edtRemetente", "Clerk da Silva Transportes"},
                                        {"edtSMTP_HOST", "smtp.demo.local"},
                                        {"edtEmailRetorno", "retorno@demo.local"},
                                        {"edtSMTP_PORTA", "465"}}));
  EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  auto& u = janela.Usuario().QUsuario();
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  ASSERT_EQ(u.State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  const std::string onde = " FROM USUARIO WHERE NOME_USU = 'BRUNO'";
  EXPECT_EQ(Valor("SELECT EMAIL || '|' || REMETENTE || '|' || SMTP || '|' || EMAIL_RETORNO || '|' || PORTA" + onde),
            "walkb@demo.local|Clerk da Silva Transportes|smtp.demo.local|retorno@demo.local|465");

  // Asked for by the button and confirmed: the defaults of an address no
  // preset knows, over the typed port.
  QTest::mouseClick(Filho<QToolButton>(janela, "alterar"), Qt::LeftButton);
  ASSERT_EQ(u.State(), TDataSetState::dsEdit);
  ai_.respostas = {true};
  auto* padrao = Filho<QPushButton>(janela, "btnConfigPadrao");
  QTest::mouseClick(padrao, Qt::LeftButton, {}, padrao->rect().center());
  EXPECT_EQ(Ultima(), "PERGUNTA|Configuração de Email|Carregar configuração padrão?");
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtSMTP_PORTA")->text(), "587");
  QTest::mouseClick(Filho<QToolButton>(janela, "gravar"), Qt::LeftButton);
  ASSERT_EQ(u.State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_EQ(Valor("SELECT PORTA || '|' || PROTOCOLOSSL || '|' || AUTENTICACAO" + onde), "587|1|1");
}

TEST_F(Telas, VehicleOwnerPanelFollowsTheCheckBox) {
  TfrmCadVeiculos janela(*dm_, ai_);
  Mostra(janela);
  QTest::mouseClick(Filho<QToolButton>(janela, "novo"), Qt::LeftButton);
  auto* proprio = Filho<QCheckBox>(janela, "dbchkPROPRIEDADE_VEIC");
  auto* painel = Filho<QGroupBox>(janela, "pnlProp");
  EXPECT_TRUE(proprio->isChecked());
  EXPECT_FALSE(painel->isVisible());
  proprio->click();  // the page scrolls: the click goes to the box itself
  EXPECT_FALSE(proprio->isChecked());
  EXPECT_EQ(janela.Veiculos().QVeiculos().FieldByName("PROPRIEDADE_VEIC").AsString(), "T");
  EXPECT_TRUE(painel->isVisible());
  proprio->click();
  EXPECT_FALSE(painel->isVisible());
}

}  // namespace
