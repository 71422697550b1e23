// The two windows offscreen: their controls reach the logic, and (under
// xvfb-run, with DUNEL_SCREENSHOTS set) pictures of them for people.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <atomic>
#include <thread>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "services/backup/backup_teste.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "data/senhas.h"
#include "platform/db/query.h"
#include "services/backup/frm_backup_banco.h"
#include "services/arquivos/frm_backup_xml.h"
#include "services/receita/lista_threads.h"
#include "services/registro_servicos.h"
#include "registry/pessoas/frm_cad_cliente.h"
#include "shell/dialogos/mensagens.h"
#include "shell/menu/frm_menu.h"
#include "shell/menu/menu.h"
#include "shell/banco_shell.h"
#include "support/temp_dir.h"

namespace services_test {
namespace {

namespace fs = std::filesystem;

void Foto(QWidget& w, const char* nome) {
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (pasta.isEmpty()) return;
  fs::create_directories(pasta.toStdString());
  QApplication::processEvents();  // the layouts still posted
  w.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
}

// The backup window over the program folder's embedded database.
class TelaBackup : public ProgramaTeste {
protected:
  // The settings name the folder `backups_`, made; `extra` follows its line.
  void PastaDeBackup(const char* extra = "") {
    fs::create_directories(backups_);
    std::ofstream(programa_ / "zerivuzozav.ini", std::ios::app)
        << "[ConfiguracaoBackup]\r\nLOCAL_BACKUP=" << backups_.string() << "\r\n" << extra;
  }
  // A window shown and laid out, answered by `ai`.
  std::unique_ptr<services::TfrmBackupBanco> Janela(app::IAskInform& ai) {
    if (!banco_) banco_ = std::make_unique<app::BancoShell>(*db_);
    auto w = std::make_unique<services::TfrmBackupBanco>(programa_, services::TConexaoBackup{db_.get(), {}}, ai, *banco_);
    w->resize(640, 480);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), 60000));
    return w;
  }
  void TearDown() override {
    banco_.reset();
    ProgramaTeste::TearDown();
  }
  std::unique_ptr<app::BancoShell> banco_;
};

// The backup packages in `pasta`.
int Pacotes(const fs::path& pasta) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(pasta)) n += e.path().extension() == ".vorq";
  return n;
}

// A double click on a node of the tree, through the window as the system
// delivers it (press, release, press, release), once the node is laid out.
void DuploClique(QWidget& janela, QTreeWidget& arvore, QTreeWidgetItem* no) {
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QRect r = arvore.visualItemRect(no);
        return r.isValid() && arvore.viewport()->rect().contains(r.center());
      },
      60000));
  const QRect r = arvore.visualItemRect(no);
  QTest::mouseDClick(janela.windowHandle(), Qt::LeftButton, {}, arvore.viewport()->mapTo(&janela, r.center()));
}

TEST_F(TelaBackup, BackupButtonRunsOnceAndTheTreeListsPackages) {
  BancoEmbutido();
  PastaDeBackup("DIAS=N\r\n");
  app::ScriptedAskInform ai;
  auto janela = Janela(ai);
  services::TfrmBackupBanco& w = *janela;
  auto* local = w.findChild<QLineEdit*>("Local");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->text().toStdString(), backups_.string());
  auto* fazer = w.findChild<QPushButton*>("sSpeedButton1");
  ASSERT_TRUE(fazer);
  fazer->click();
  EXPECT_FALSE(fazer->isEnabled());
  EXPECT_TRUE(w.TextoStatus().contains("--> FIM DO BACKUP")) << w.TextoStatus().toStdString();
  Foto(w, "backup_banco");

  auto* paginas = w.findChild<QTabWidget*>("Paginas");
  paginas->setCurrentIndex(1);
  const QStringList arvore = w.TextoArvore();
  ASSERT_EQ(arvore.size(), 2);
  EXPECT_TRUE(arvore[0].startsWith("Dia "));
  Foto(w, "restaurar_backup");

  std::ofstream(backups_ / "BackupDUNEL_errado.vorq") << "x";
  w.findChild<QCheckBox*>("CheckDias")->click();
  EXPECT_EQ(w.TextoArvore(), QStringList(QString::fromUtf8(services::kErroHistorico.data())));
  w.close();
  std::string ini;
  std::getline(std::ifstream(programa_ / "zerivuzozav.ini"), ini, '\0');
  EXPECT_NE(ini.find("DIAS=S"), std::string::npos);
}

// A folder typed and Enter lists it and is remembered; an empty box, or the
// folder offered before it is made, lists nothing and says nothing wrong; a
// double click restores once, showing the stages in Portuguese with the engine's lines behind "Leia mais".
TEST_F(TelaBackup, TypedFolderListsAndADoubleClickRestoresOnce) {
  BancoEmbutido();
  fs::create_directories(backups_);
  app::ScriptedAskInform ai;
  auto w = Janela(ai);
  auto* paginas = w->findChild<QTabWidget*>("Paginas");
  auto* local = w->findChild<QLineEdit*>("Local");
  paginas->setCurrentIndex(1);
  EXPECT_TRUE(w->TextoArvore().isEmpty());
  // The folder offered is replaced by the one typed.
  local->setFocus();
  local->selectAll();
  QTest::keyClick(local, Qt::Key_Delete);
  QTest::keyClick(local, Qt::Key_Return);
  EXPECT_TRUE(w->TextoArvore().isEmpty());
  QTest::keyClicks(local, QString::fromStdString(backups_.string()));
  QTest::keyClick(local, Qt::Key_Return);
  EXPECT_TRUE(w->TextoArvore().isEmpty());
  paginas->setCurrentIndex(0);
  w->findChild<QPushButton*>("sSpeedButton1")->click();
  ASSERT_TRUE(w->TextoStatus().contains("--> FIM DO BACKUP")) << w->TextoStatus().toStdString();
  w->close();
  w.reset();

  // The next window starts at the folder typed before.
  w = Janela(ai);
  EXPECT_EQ(w->findChild<QLineEdit*>("Local")->text().toStdString(), backups_.string());
  w->findChild<QTabWidget*>("Paginas")->setCurrentIndex(1);
  auto* arvore = w->findChild<QTreeWidget*>("Backups");
  ASSERT_EQ(arvore->topLevelItemCount(), 1);
  QTreeWidgetItem* pacote = arvore->topLevelItem(0)->child(0);
  ASSERT_NE(pacote, nullptr);
  ai.registros.clear();
  ai.textos = {std::string("chefe"), std::string("chefe")};
  ai.respostas = {true, true};
  DuploClique(*w, *arvore, pacote);
  const auto textos = ai.Textos();
  EXPECT_EQ(std::count(textos.begin(), textos.end(), std::string(services::kFimRestauracao)), 1)
      << testing::PrintToString(textos);
  EXPECT_EQ(std::count(textos.begin(), textos.end(), std::string(services::kErroRestauracao)), 0)
      << testing::PrintToString(textos);
  const QString memo = w->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
  EXPECT_TRUE(memo.contains("Tabelas...")) << memo.toStdString();
  EXPECT_FALSE(memo.contains("gbak")) << memo.toStdString();
  auto* log = w->findChild<QPlainTextEdit*>("LogRestauracao");
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(log->toPlainText().isEmpty());
  EXPECT_FALSE(log->isVisibleTo(log->parentWidget()));
  w->findChild<QPushButton*>("btnLeiaMais")->click();
  EXPECT_TRUE(log->isVisibleTo(log->parentWidget()));
}

// Restores one after the other in one window, each double-clicked on the
// package as the tree shows it after the one before: each restores, none
// fails, and the confirmation names the backup's moment.
TEST_F(TelaBackup, RestoresOneAfterTheOtherInOneWindow) {
  BancoEmbutido();
  PastaDeBackup();
  app::ScriptedAskInform ai;
  auto janela = Janela(ai);
  services::TfrmBackupBanco& w = *janela;
  auto* fazer = w.findChild<QPushButton*>("sSpeedButton1");
  QTest::mouseClick(fazer, Qt::LeftButton, {}, fazer->rect().center());
  ASSERT_TRUE(w.TextoStatus().contains("--> FIM DO BACKUP")) << w.TextoStatus().toStdString();
  auto* paginas = w.findChild<QTabWidget*>("Paginas");
  paginas->setCurrentIndex(1);
  auto* arvore = w.findChild<QTreeWidget*>("Backups");
  for (int vez = 1; vez <= 3; ++vez) {
    SCOPED_TRACE(vez);
    Sql("UPDATE OR INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP, TIPO_EMP) VALUES (80, 'DEPOIS', "
        "'11222333000424', 1) MATCHING (COD_EMP)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return arvore->topLevelItemCount() == 1 && arvore->topLevelItem(0)->childCount() == 1; },
                                60000));
    ai.registros.clear();
    ai.textos = {std::string("chefe")};
    ai.respostas = {true};
    DuploClique(w, *arvore, arvore->topLevelItem(0)->child(0));
    const auto textos = ai.Textos();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ai.registros.empty() && ai.registros.back().titulo == services::kTituloInformacao; },
                                60000))
        << testing::PrintToString(ai.Textos());
    EXPECT_EQ(ai.Textos().back(), services::kFimRestauracao) << testing::PrintToString(ai.Textos());
    bool confirmou = false;
    for (const auto& r : ai.registros)
      if (r.titulo == services::kTituloAtencao)
        confirmou = r.texto.find("Backup de " + QDate::currentDate().toString("dd/MM/yyyy").toStdString()) !=
                    std::string::npos;
    EXPECT_TRUE(confirmou) << testing::PrintToString(ai.Textos());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA WHERE COD_EMP = 80"), "0");
  }
}

TEST_F(TelaBackup, UnattendedRunBacksUpByItselfAndEnds) {
  BancoEmbutido();
  PastaDeBackup();
  app::ScriptedAskInform ai;
  app::BancoShell banco(*db_);
  services::TfrmBackupBanco w(programa_, {db_.get(), {}}, ai, banco, 1);
  bool terminou = false;
  QObject::connect(&w, &services::TfrmBackupBanco::Terminado, [&] { terminou = true; });
  w.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return terminou; }, 60000));
  EXPECT_EQ(ai.Textos(), (std::vector<std::string>{std::string(services::kBackupConcluido),
                                                   std::string(services::kBackupFinalizado)}));
  EXPECT_EQ(Pacotes(backups_), 1);
  EXPECT_FALSE(w.isVisible());
}

// A new installation has no folder chosen: the exit's backup offers the
// folder "Backup" beside the database, and a backup that did not run is
// never reported as finished.
TEST_F(TelaBackup, UnattendedRunOffersTheDefaultFolderAndReportsOnlyWhatRan) {
  BancoEmbutido();
  const fs::path padrao = programa_ / "Dados" / "Backup";
  app::BancoShell banco(*db_);
  for (bool cria : {false, true}) {
    app::ScriptedAskInform ai;
    ai.respostas = {cria};  // "Pasta selecionada inexistente! Criar a pasta?"
    services::TfrmBackupBanco w(programa_, {db_.get(), {}}, ai, banco, 1);
    bool terminou = false;
    QObject::connect(&w, &services::TfrmBackupBanco::Terminado, [&] { terminou = true; });
    w.show();
    EXPECT_EQ(w.findChild<QLineEdit*>("Local")->text().toStdString(), padrao.string());
    EXPECT_TRUE(QTest::qWaitFor([&] { return terminou; }, 60000));
    const std::vector<std::string> esperadas =
        cria ? std::vector<std::string>{std::string(services::kPastaInexistente), std::string(services::kBackupConcluido),
                                        std::string(services::kBackupFinalizado)}
             : std::vector<std::string>{std::string(services::kPastaInexistente),
                                        std::string(services::kBackupNaoExecutado)};
    EXPECT_EQ(ai.Textos(), esperadas);
    EXPECT_EQ(fs::is_directory(padrao), cria);
  }
  EXPECT_EQ(Pacotes(padrao), 1);
}

TEST(TelaBackupXML, GenerateButtonWritesTheChosenMonth) {
  test_support::TempDir dir;
  const std::string chave = "3524031122233300018157001000000001100000000" "1";
  const fs::path xml = fs::path(dir.path) / "base/11222333000181/CTe/Transmitidas/CTe/202403/CTe" / (chave + "-cte.xml");
  fs::create_directories(xml.parent_path());
  std::ofstream(xml) << "<cte/>";
  app::ScriptedAskInform ai;
  services::TAcoesBackupXML a;
  a.origens = [&] {
    services::TOrigensXML o;
    o.base = dir.path + "/base";
    o.cnpj = "11222333000181";
    o.pathCTe = o.base + "/11222333000181/CTe/Transmitidas";
    return o;
  };
  services::TfrmBackupXML w(dir.path, ai, a);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  EXPECT_FALSE(w.findChild<QPushButton*>("btnEnviar")->isVisible());  // not given the sending window
  EXPECT_EQ(w.Escolha().destino, (fs::path(dir.path) / "FISCAIS" / "XML").string() + "/");
  services::TEscolhaXML e = w.Escolha();
  e.mes = 3;
  e.ano = 2024;
  w.DefineEscolha(e);
  Foto(w, "backup_xml");
  w.findChild<QPushButton*>("btnBackup")->click();
  EXPECT_EQ(Entradas(e.destino + "202403_XML.zip"), std::vector<std::string>{chave + "-cte.xml"});
  const std::string onde = dir.path + "/base/11222333000181";
  EXPECT_EQ(ai.Textos(), std::vector<std::string>{std::string(services::kBackupXMLConcluido) +
                                                  "\r202403_XML.zip: 1 XML de documentos e 0 XML de eventos"
                                                  "\rNenhum XML de evento de cancelamento do mês foi encontrado em " +
                                                  onde + "\rNenhum PDF do mês foi encontrado em " + onde});
  e.xml = e.pdf = false;
  w.DefineEscolha(e);
  w.findChild<QPushButton*>("btnBackup")->click();
  EXPECT_EQ(ai.Textos().back(), services::kNenhumTipoArquivo);
}

// The main window as the program builds it, with this folder's entries over
// a real data module: the e-mail settings under "Config", the XML archives'
// "Enviar Email" opening the sending window, and the exit stopping the
// registry lookups still running.
using namespace services;

class MenuServicos : public ::testing::Test {
protected:
  void SetUp() override {
    pasta_ = test_support::FirebirdProcess::Instance().NewFolder("services-menu");
    params_ = data_test::NewDatabaseFromReference(pasta_);
    dm_ = std::make_unique<data::TDM>(pasta_, ai_);
    dm_->Conectar(params_);
    data::iEmp = 1;
    data::sRazaoEmp = "EMPRESA TESTE";
    data::sCNPJEmpresa = "11222333000181";
    banco_ = std::make_unique<app::BancoShell>(dm_->Conec());
    logic_ = std::make_unique<app::MenuLogic>(*banco_, *banco_, ai_, pasta_);
    app::AcoesMenu acoes;
    acoes.empresaAtual = [] { return 1; };
    acoes.desconecta = [this] { ++desconexoes_; };
    menu_ = std::make_unique<app::TfrmMenu>(*logic_, acoes);
    RegistraServicos(*menu_, ai_, pasta_);
    menu_->resize(1024, 700);
    menu_->show();
  }
  void TearDown() override {
    menu_.reset();
    dm_.reset();
  }
  // The tab of the main window that shows a `T`, or null.
  template <class T>
  T* Aba() const {
    T* r = nullptr;
    for (QMdiSubWindow* s : menu_->Area()->subWindowList())
      if (auto* x = qobject_cast<T*>(s->widget())) r = x;
    return r;
  }
  // Runs `acao` and hands `ver` the modal window it opens, which is then closed.
  template <class F>
  bool Modal(F acao, const std::function<void(QWidget*)>& ver) {
    bool visto = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        visto = true;
        ver(w);
        w->close();
      }
    });
    t.start();
    acao();
    return visto;
  }

  std::string pasta_;
  platform::db::TConnectionParams params_;
  app::ScriptedAskInform ai_;
  std::unique_ptr<data::TDM> dm_;
  std::unique_ptr<app::BancoShell> banco_;
  std::unique_ptr<app::MenuLogic> logic_;
  std::unique_ptr<app::TfrmMenu> menu_;
  int desconexoes_ = 0;
};

TEST_F(MenuServicos, ConfigMenuOpensTheMailSettings) {
  ASSERT_TRUE(menu_->Registrada(app::EntradaMenu::ConfigEmail));
  // An administrator's password opens them.
  platform::db::TTransaction& tr = dm_->TRPrinc();
  tr.Run([&] {
    platform::db::TQuery q(tr, "INSERT INTO USUARIO (COD_USU, NOME_USU, SENHA_USU, COD_GRUPO) VALUES (1, 'ADMIN', :S, 1)");
    q.ParamByName("S") = data::HashSenha("chefe");
    q.ExecSQL();
  });
  ai_.textos = {std::string("chefe")};
  QAction* item = nullptr;
  for (QAction* a : menu_->findChildren<QAction*>())
    if (a->text() == QStringLiteral("Configurações de email")) item = a;
  ASSERT_NE(item, nullptr);
  QString titulo;
  EXPECT_TRUE(Modal([&] { item->trigger(); }, [&](QWidget* w) { titulo = w->windowTitle(); }));
  EXPECT_EQ(titulo, QStringLiteral("Configurações de Email SMTP"));
}

TEST_F(MenuServicos, XmlArchiveMailGoesToTheSendingWindow) {
  menu_->Executa(app::EntradaMenu::BackupXML);
  TfrmBackupXML* w = Aba<TfrmBackupXML>();
  ASSERT_NE(w, nullptr);
  auto* enviar = w->findChild<QPushButton*>("btnEnviar");
  ASSERT_TRUE(enviar->isVisible());
  // The month's archive is already in the target folder: it is attached as it stands.
  TEscolhaXML e = w->Escolha();
  e.mes = 3;
  e.ano = 2024;
  w->DefineEscolha(e);
  fs::create_directories(e.destino);
  std::ofstream(e.destino + "202403_XML.zip") << "PK";
  QString assunto, mensagem;
  int anexos = 0;
  EXPECT_TRUE(Modal([&] { enviar->click(); },
                    [&](QWidget* d) {
                      assunto = d->findChild<QLineEdit*>("edtAssunto")->text();
                      mensagem = d->findChild<QPlainTextEdit*>("edtMen")->toPlainText();
                      anexos = d->findChild<QListWidget*>("cxFiles")->count();
                    }))
      << (ai_.Textos().empty() ? std::string() : ai_.Textos().back());
  EXPECT_EQ(assunto, QStringLiteral("Envio de XML - EMPRESA TESTE"));
  EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Segue em anexo o backup do XML referente ao mes de MARCO/2024.")))
      << mensagem.toStdString();
  EXPECT_EQ(anexos, 1);
}

// "Backup XML" of a company without a base folder, the program started from
// another folder than its own: the month's documents, their cancellation and
// their prints lie beside the program, where the parameter load put them, and
// the end message says what each archive took and which kind found nothing.
TEST_F(MenuServicos, XmlArchiveOfTheProgramFolderFromAnotherFolder) {
  test_support::CurrentTempDir outra;
  dm_->TRPrinc().Run([&] {
    platform::db::TQuery(dm_->TRPrinc(), "UPDATE PARAMETROS_CTE SET PASTA_BASE = NULL WHERE COD_EMP = 1").ExecSQL();
  });
  ASSERT_TRUE(dm_->CarregaParametros(false)) << (ai_.Textos().empty() ? "" : ai_.Textos().back());
  const fs::path cte = fs::path(pasta_) / "11222333000181" / "CTe";
  ASSERT_TRUE(fs::is_directory(cte / "PDFs"));
  const std::string chave = "3524031122233300018157001000000001100000000" "1";
  const std::string xml = chave + "-cte.xml", evento = "110111" + chave + "001-procEventoCTe.xml",
                    pdf = chave + "-cte.pdf";
  auto poe = [](const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << p.filename().string();
  };
  poe(cte / "Transmitidas/CTe/202403/CTe" / xml);
  poe(cte / "Eventos/CTe/202403/Evento/Cancelamento" / evento);
  poe(cte / "PDFs" / pdf);

  menu_->Executa(app::EntradaMenu::BackupXML);
  TfrmBackupXML* w = Aba<TfrmBackupXML>();
  ASSERT_NE(w, nullptr);
  TEscolhaXML e = w->Escolha();
  EXPECT_EQ(e.destino, (fs::path(pasta_) / "FISCAIS" / "XML").string() + "/");
  e.mes = 3;
  e.ano = 2024;
  w->DefineEscolha(e);
  const std::string empresa = (fs::path(pasta_) / "11222333000181").string();
  struct Caso {
    bool comPDF;
    std::vector<std::string> xml, pdf;
    std::string mensagem;
  } casos[] = {
      {true, {evento, xml}, {pdf},
       "Backup Concluído!\r202403_XML.zip: 1 XML de documentos e 1 XML de eventos\r202403_PDF.zip: 1 PDF"},
      {false, {evento, xml}, {},
       "Backup Concluído!\r202403_XML.zip: 1 XML de documentos e 1 XML de eventos\rNenhum PDF do mês foi encontrado em " +
           empresa},
  };
  for (const Caso& c : casos) {
    if (!c.comPDF) fs::remove(cte / "PDFs" / pdf);
    ai_.registros.clear();
    auto* gerar = w->findChild<QPushButton*>("btnBackup");
    QTest::mouseClick(gerar, Qt::LeftButton, {}, gerar->rect().center());
    ASSERT_EQ(ai_.registros.size(), 1u) << c.mensagem;
    EXPECT_EQ(ai_.registros[0].texto, c.mensagem);
    EXPECT_EQ(Entradas(e.destino + "202403_XML.zip"), c.xml);
    if (c.pdf.empty()) EXPECT_FALSE(fs::exists(e.destino + "202403_PDF.zip"));
    else EXPECT_EQ(Entradas(e.destino + "202403_PDF.zip"), c.pdf);
  }
  // Nothing of it went to the folder the program was started from.
  EXPECT_TRUE(fs::is_empty(outra.path));
}

// "Fazer Backup" from the menu while a customer is being typed in another
// tab: the notice asks, "Não" goes back to the customer as it was; "Sim"
// closes the tab as its own close does (it asks about the edit, and "Não"
// keeps it); once the customer is saved the backup runs.
TEST_F(MenuServicos, BackupNoticeLetsTheClerkGoBackToAnEditInAnotherTab) {
  const fs::path backups = fs::path(pasta_) / "backups";
  fs::create_directories(backups);
  std::ofstream(fs::path(pasta_) / "zerivuzozav.ini", std::ios::binary)
      << "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=" << params_.database
      << "\r\n[ConfiguracaoBackup]\r\nLOCAL_BACKUP=" << backups.string() << "\r\n";
  {
    platform::db::TQuery u(dm_->TRPrinc(),
                           "INSERT INTO USUARIO (COD_USU, NOME_USU, SENHA_USU, COD_GRUPO) VALUES (1, 'ADMIN', :S, 1)");
    u.ParamByName("S") = data::HashSenha("chefe");
    u.ExecSQL();
  }
  data::iCodUsu = 1;
  auto* cliente = new registry::TfrmCadCliente(*dm_, ai_);
  menu_->Area()->AddChild(cliente);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(cliente, 60000));
  auto* novo = cliente->findChild<QToolButton*>("novo");
  QTest::mouseClick(novo, Qt::LeftButton, {}, novo->rect().center());
  auto* razao = cliente->findChild<QLineEdit*>("edtRAZAO");
  ASSERT_NE(razao, nullptr);
  QTest::mouseClick(razao, Qt::LeftButton, {}, razao->rect().center());
  QTest::keyClicks(razao, QStringLiteral("CLIENTE EM EDICAO"));

  menu_->Executa(app::EntradaMenu::BackupBanco);
  TfrmBackupBanco* backup = Aba<TfrmBackupBanco>();
  ASSERT_NE(backup, nullptr);
  auto* fazer = backup->findChild<QPushButton*>("sSpeedButton1");
  auto perguntado = [&](std::string_view texto) {
    int n = 0;
    for (const auto& r : ai_.registros) n += r.texto == texto;
    return n;
  };
  const std::string emEdicao(app::Catalogo(app::Mensagem::RegistroEmEdicao).texto);
  const auto abertaComOTexto = [&] {
    bool aberta = false;
    for (QMdiSubWindow* s : menu_->Area()->subWindowList()) aberta |= s->widget() == cliente && s->isVisible();
    return aberta && razao->text() == QStringLiteral("CLIENTE EM EDICAO");
  };

  // "Não" to the notice: back to the customer, nothing asked of it.
  ai_.respostas = {false};
  QTest::mouseClick(fazer, Qt::LeftButton, {}, fazer->rect().center());
  EXPECT_EQ(perguntado(kFechaJanelasBackup), 1) << testing::PrintToString(ai_.Textos());
  EXPECT_NE(std::string(kFechaJanelasBackup).find("desta estação"), std::string::npos);
  EXPECT_EQ(perguntado(emEdicao), 0) << testing::PrintToString(ai_.Textos());
  EXPECT_TRUE(abertaComOTexto());
  EXPECT_EQ(Pacotes(backups), 0);
  ASSERT_TRUE(fazer->isEnabled());

  // "Sim", then "Não" to dropping the edit: the tab stays, nothing is backed up.
  ai_.respostas = {true, false};
  QTest::mouseClick(fazer, Qt::LeftButton, {}, fazer->rect().center());
  EXPECT_EQ(perguntado(emEdicao), 1) << testing::PrintToString(ai_.Textos());
  EXPECT_TRUE(abertaComOTexto());
  EXPECT_EQ(Pacotes(backups), 0);

  // The clerk saves the customer, then backs up.
  menu_->Area()->Activate(cliente);
  auto* gravar = cliente->findChild<QToolButton*>("gravar");
  QTest::mouseClick(gravar, Qt::LeftButton, {}, gravar->rect().center());
  platform::db::TQuery q(dm_->TRAux(), "SELECT COUNT(*) FROM CLIENTE WHERE NOME_CLI = 'CLIENTE EM EDICAO'");
  q.Open();
  EXPECT_EQ(q.Field(0).AsInteger(), 1) << testing::PrintToString(ai_.Textos());
  q.Close();
  ai_.respostas = {true};
  QTest::mouseClick(fazer, Qt::LeftButton, {}, fazer->rect().center());
  EXPECT_EQ(Pacotes(backups), 1) << testing::PrintToString(ai_.Textos());

  // A restore asks in its own words, and "Não" leaves the tab open.
  auto* outro = new registry::TfrmCadCliente(*dm_, ai_);
  menu_->Area()->AddChild(outro);
  menu_->Area()->Activate(backup);
  backup->findChild<QTabWidget*>("Paginas")->setCurrentIndex(1);
  auto* arvore = backup->findChild<QTreeWidget*>("Backups");
  ASSERT_TRUE(QTest::qWaitFor([&] { return arvore->topLevelItemCount() == 1; }, 60000));
  ai_.registros.clear();
  ai_.textos = {std::string("chefe")};
  ai_.respostas = {true, false};  // the confirmation, then the windows' notice
  backup->RestauraNo(arvore->topLevelItem(0)->child(0)->text(0));
  EXPECT_EQ(perguntado(kFechaJanelasRestauracao), 1) << testing::PrintToString(ai_.Textos());
  EXPECT_NE(std::string(kFechaJanelasRestauracao).find("restauração"), std::string::npos);
  EXPECT_EQ(perguntado(kFimRestauracao), 0) << testing::PrintToString(ai_.Textos());
  bool aberto = false;
  for (QMdiSubWindow* s : menu_->Area()->subWindowList()) aberto |= s->widget() == outro && s->isVisible();
  EXPECT_TRUE(aberto);
}

TEST_F(MenuServicos, ExitStopsAndAwaitsTheLookupThreads) {
  std::atomic<bool> parou{false};
  ListaThreads().Start([&] {
    // A lookup that would run for a minute unless stopped.
    for (int i = 0; i < 6000 && !parou; ++i) {
      if (!Sincronizar([] {})) parou = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  ASSERT_EQ(ListaThreads().Count(), 1);
  ai_.respostas = {false};  // no safety backup
  menu_->close();
  EXPECT_EQ(ListaThreads().Count(), 0);
  EXPECT_TRUE(parou);
  EXPECT_EQ(desconexoes_, 1);
}

}  // namespace
}  // namespace services_test
