// The company wizard and the certificate picker bound to their logic over a
// real embedded database and the test PKI, offscreen; under a display (xvfb)
// each wizard page and the picker are saved as pictures in DUNEL_SCREENSHOTS.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "shell/banco_teste.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "dfe/ssl/facade.h"
#include "platform/certstore/certstore.h"
#include "platform/db/secrets.h"
#include "platform/ui/lista.h"
#include "platform/ui/recusa.h"
#include "platform/ui/numeros.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/empresa/frm_cad_emp.h"
#include "shell/empresa/frm_sel_certificado.h"
#include "support/pki/pki.h"
#include "support/teclado.h"

namespace {

using namespace app;
namespace cs = platform::certstore;

void Foto(QWidget* w, const char* nome) {
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (pasta.isEmpty()) return;
  QApplication::processEvents();
  std::filesystem::create_directories(pasta.toStdString());
  const QString arquivo = QString::fromUtf8(pasta) + "/" + nome + ".png";
  ASSERT_TRUE(w->grab().save(arquivo)) << arquivo.toStdString();
}

class CadEmp : public shell_test::BancoTeste {
protected:
  void SetUp() override {
    BancoTeste::SetUp();
    if (IsSkipped()) return;
    Pessoas();
    Empresa(1, "EMPRESA TESTE", "11222333000181");
    Empresa(2, "SEGUNDA", "45997418000153");
    Vincula(1, 1);
    Vincula(2, 1);
    Sql("INSERT INTO PARAMETROS (COD_EMP, CAMINHO_LOGOMARCA_DANFE) VALUES (1, '')");
    Sql("INSERT INTO MUNICIPIOS (CODIGO_MUNICIPIO, DESCRICAO, UF) VALUES (3304557, 'Rio de Janeiro', 'RJ')");
    Sql("INSERT INTO MUNICIPIOS (CODIGO_MUNICIPIO, DESCRICAO, UF) VALUES (3550308, 'São Paulo', 'SP')");
    ASSERT_TRUE(platform::db::SaveInstallationKey(programa_.string(), platform::db::NewInstallationKey()));
    dm_ = std::make_unique<data::TDM>(programa_.string(), ai_);
    platform::db::TConnectionParams p;
    p.database = pasta_ + "/dunel.fdb";
    dm_->Conectar(p);
    data::iCodUsu = 2;
    cs::SetStoreRoot(cs::TStoreLocation::CurrentUser, pasta_ + "/certstore");
  }
  void TearDown() override {
    cs::SetPicker(nullptr);
    cs::SetStoreRoot(cs::TStoreLocation::CurrentUser, "");
    dm_.reset();
    data::LimpaContextoLogin();
    BancoTeste::TearDown();
  }
  // The company certificate and the expired one in the store; their serials.
  std::pair<std::string, std::string> Certificados() {
    cs::TStore store = cs::TStore::OpenOrCreate(cs::StorePath(cs::TStoreLocation::CurrentUser, "My"));
    store.ImportPFX(dunel::test::PkiRead("empresa.pfx"), dunel::test::kPkiPassword);
    store.ImportPFX(dunel::test::PkiRead("vencido.pfx"), dunel::test::kPkiPassword);
    return {dunel::test::PkiText("empresa.serial"), dunel::test::PkiText("vencido.serial")};
  }
  std::vector<cs::TCertificate> ComChave() {
    cs::TStore store = cs::TStore::Open(cs::StorePath(cs::TStoreLocation::CurrentUser, "My"));
    std::vector<cs::TCertificate> r;
    for (const cs::TCertificate& c : store.Enumerate())
      if (store.KeyKind(c)) r.push_back(c);
    return r;
  }

  // Company 1 (CNPJ 12.345.678/0001-95, São Paulo) logged in, issuing with
  // the certificate `serie` and the stored password `senha`.
  void EmiteCom(const std::string& serie, const std::string& senha) {
    Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
        "EST_EMP = 'SP', CNPJ_EMP = '12345678000195' WHERE COD_EMP = 1");
    platform::db::TQuery q(db_->DefaultTransaction(),
                           "UPDATE PARAMETROS_CTE SET CERTIFICADO_SERIE = :S, SENHA = :P, TIPO_EMISSAO = 0, "
                           "AMBIENTE = 1, MDFE_HAMBIENTE = 1, IMPRESSAO = 'R', MDFE_IMP = 'R', PASTA_BASE = :B "
                           "WHERE COD_EMP = 1");
    q.ParamByName("S") = serie;
    q.ParamByName("P") = data::GuardaSegredo(dm_->ChaveInstalacao(), senha);
    q.ParamByName("B") = pasta_ + "/xml";
    q.ExecSQL();
    data::iEmp = 1;
    data::sCNPJEmpresa = "12345678000195";
    data::UsuarioStr = "ANA";
  }

  // "Certificado" clicked: in the picker the clerk imports the PFX file
  // `pfx` the first time it opens (its password the next scripted text) and
  // presses "OK" each time. How many times it opened.
  int EscolheImportando(QWidget& janela, const std::string& pfx) {
    int mostrados = 0, voltas = 0;
    QTimer clerk;
    QObject::connect(&clerk, &QTimer::timeout, [&] {
      if (++voltas > 12000) clerk.stop();
      auto* picker = qobject_cast<TfrmSelCertificado*>(QApplication::activeModalWidget());
      if (!picker || !picker->isVisible() || picker->property("visto").toBool()) return;
      picker->setProperty("visto", true);
      if (++mostrados == 1) EXPECT_TRUE(picker->Importa(pfx));
      QTest::mouseClick(picker->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    clerk.start(5);
    QTest::mouseClick(janela.findChild<QToolButton*>("btnCertificado"), Qt::LeftButton);
    clerk.stop();
    return mostrados;
  }

  ScriptedAskInform ai_;
  std::unique_ptr<data::TDM> dm_;
};

template <typename T>
T* Filho(QWidget& w, const char* nome) {
  T* f = w.findChild<T*>(QString::fromLatin1(nome));
  EXPECT_NE(f, nullptr) << nome;
  return f;
}

QString Titulo(QWidget& w) {
  auto* pg = w.findChild<QStackedWidget*>("pgPassos");
  return pg->currentWidget()->findChild<QLabel*>("lblPasso")->text();
}

}  // namespace

TEST_F(CadEmp, NewCompanyThroughTheThreePages) {
  const auto [serieEmpresa, serieVencido] = Certificados();
  TfrmCadEmp janela(*dm_, ai_, 0, 2);
  janela.show();
  QApplication::setActiveWindow(&janela);
  EXPECT_EQ(janela.windowTitle(), "Cadastro de Empresas");
  EXPECT_EQ(Titulo(janela), "Passo 1/3 - Dados Da Empresa");
  auto* cnpj = Filho<QLineEdit>(janela, "edtCNPJ_EMP");
  auto* voltar = Filho<QPushButton>(janela, "btnVoltar");
  auto* avancar = Filho<QPushButton>(janela, "btnAvancar");
  auto* concluir = Filho<QPushButton>(janela, "btnConcluir");
  EXPECT_TRUE(cnpj->hasFocus());
  EXPECT_FALSE(voltar->isEnabled());
  EXPECT_TRUE(avancar->isEnabled());
  EXPECT_FALSE(concluir->isEnabled());

  // An empty CNPJ is told as empty and keeps the page.
  QTest::keyClick(&janela, Qt::Key_F6);
  EXPECT_EQ(ai_.Textos(), std::vector<std::string>{"Preencha o CNPJ"});
  EXPECT_EQ(Titulo(janela), "Passo 1/3 - Dados Da Empresa");
  EXPECT_TRUE(cnpj->hasFocus());

  QTest::keyClicks(cnpj, "33000167000101");
  QTest::keyClick(cnpj, Qt::Key_Return);  // Enter moves on
  auto* razao = Filho<QLineEdit>(janela, "edtRAZAO_EMP");
  EXPECT_TRUE(razao->hasFocus());
  QTest::keyClicks(razao, "transportes gama");
  EXPECT_EQ(razao->text(), "TRANSPORTES GAMA");
  QTest::keyClicks(Filho<QLineEdit>(janela, "edtEND_EMP"), "rua um");
  QTest::keyClicks(Filho<QLineEdit>(janela, "edtNUMERO_EMP"), "10");
  QTest::keyClicks(Filho<QLineEdit>(janela, "edtBAI_EMP"), "centro");
  auto* cidade = Filho<QComboBox>(janela, "edtCODIGO_MUNICIPIO");
  cidade->setFocus();
  QTest::keyClicks(cidade, "Rio de Janeiro / RJ - 3304557");
  cidade->completer()->popup()->hide();
  QTest::keyClick(cidade, Qt::Key_Return);
  EXPECT_EQ(janela.Logic().Campo("CID_EMP"), "Rio de Janeiro");
  EXPECT_EQ(janela.Logic().Campo("EST_EMP"), "RJ");
  Foto(&janela, "cadastro_empresa_passo1");

  ai_.registros.clear();
  QTest::mouseClick(avancar, Qt::LeftButton);
  ASSERT_TRUE(ai_.Textos().empty()) << ai_.Textos().front();
  EXPECT_EQ(Titulo(janela), "Passo 2/3 - Dados do Certificado");
  EXPECT_TRUE(voltar->isEnabled());

  // The certificate button opens the stores' picker through the CT-e component's security facade.
  cs::SetPicker([&](const cs::TPickerRequest& r) -> std::optional<size_t> {
    for (size_t i = 0; i < r.Certificates.size(); ++i)
      if (r.Certificates[i].SerialNumber() == serieEmpresa) return i;
    return std::nullopt;
  });
  QTest::mouseClick(Filho<QToolButton>(janela, "btnCertificado"), Qt::LeftButton);
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtCertificado")->text().toStdString(), serieEmpresa);
  auto* senha = Filho<QLineEdit>(janela, "edtSenha");
  EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
  QTest::keyClicks(senha, "1234");
  QTest::keyClicks(Filho<QLineEdit>(janela, "edtRNTRC"), "12345678");
  Filho<QSpinBox>(janela, "edtNumeroCte")->setValue(41);
  Filho<QComboBox>(janela, "edtHambiente")->setCurrentIndex(0);
  auto* base = Filho<QLineEdit>(janela, "edtBasePath");
  EXPECT_EQ(base->text().toStdString(), programa_.string() + "/XMLs");
  // The default folder is proposed: a click at its middle and the folder typed replace it.
  QTest::mouseClick(base, Qt::LeftButton, {}, base->rect().center());
  QTest::keyClicks(base, QString::fromStdString(pasta_ + "/xml"));
  Foto(&janela, "cadastro_empresa_passo2");

  QTest::keyClick(&janela, Qt::Key_F6);
  EXPECT_EQ(Titulo(janela), QString::fromUtf8("Passo 3/3 - Parâmetros"));
  EXPECT_FALSE(avancar->isEnabled());
  EXPECT_TRUE(concluir->isEnabled());
  QTest::keyClicks(Filho<QWidget>(janela, "edtOBS"), "frete pago");
  Filho<QComboBox>(janela, "comboSeguro")->setCurrentIndex(0);
  Foto(&janela, "cadastro_empresa_passo3");

  QTest::keyClick(&janela, Qt::Key_F5);
  EXPECT_EQ(Titulo(janela), "Passo 2/3 - Dados do Certificado");
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::mouseClick(concluir, Qt::LeftButton);
  ASSERT_EQ(janela.result(), QDialog::Accepted) << (ai_.registros.empty() ? "" : ai_.registros.back().detalhes);
  EXPECT_EQ(Valor("SELECT RAZAO_EMP || '|' || CID_EMP FROM EMPRESA WHERE COD_EMP = 3"), "TRANSPORTES GAMA|Rio de Janeiro");
  EXPECT_EQ(Valor("SELECT CERTIFICADO_SERIE || '|' || NUMERO_INICIAL || '|' || AMBIENTE || '|' || PASTA_BASE || '|' "
                  "|| OBSERVACAO || '|' || UTILIZA_SEGURO FROM PARAMETROS_CTE WHERE COD_EMP = 3"),
            serieEmpresa + "|41|0|" + pasta_ + "/xml|frete pago|S");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM PARAMETROS WHERE COD_EMP = 3"), "1");
  EXPECT_EQ(Valor("SELECT LIST(COD_USU) FROM (SELECT COD_USU FROM EMPRESA_USUARIO WHERE COD_EMP = 3 ORDER BY COD_USU)"),
            "1,2");
}

TEST_F(CadEmp, EditingShowsTheStoredValues) {
  Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
      "CNPJ_EMP = '33000167000101' WHERE COD_EMP = 1");
  Sql("UPDATE PARAMETROS_CTE SET IMPRESSAO = 'P', RNTRC = '87654321', AMBIENTE = 0 WHERE COD_EMP = 1");
  TfrmCadEmp janela(*dm_, ai_, 1, 1);
  janela.show();
  QApplication::setActiveWindow(&janela);
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtRAZAO_EMP")->text(), "EMPRESA TESTE");
  EXPECT_EQ(Filho<QComboBox>(janela, "edtCODIGO_MUNICIPIO")->currentText(), QString::fromUtf8("São Paulo / SP - 3550308"));
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtRNTRC")->text(), "87654321");
  EXPECT_EQ(Filho<QComboBox>(janela, "edtHambiente")->currentIndex(), 0);
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
  ASSERT_EQ(janela.result(), QDialog::Accepted);
  // The landscape layout goes back to portrait; what was shown is kept.
  EXPECT_EQ(Valor("SELECT IMPRESSAO || RNTRC FROM PARAMETROS_CTE WHERE COD_EMP = 1"), "R87654321");
}

// Concluding the wizard only to give a CT-e OS number keeps an empty base
// folder empty: the documents stay in the program folder where they lie.
TEST_F(CadEmp, AnEmptyBaseFolderStaysEmpty) {
  Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
      "CNPJ_EMP = '33000167000101' WHERE COD_EMP = 1");
  TfrmCadEmp janela(*dm_, ai_, 1, 1);
  janela.show();
  QApplication::setActiveWindow(&janela);
  QTest::keyClick(&janela, Qt::Key_F6);
  EXPECT_TRUE(Filho<QLineEdit>(janela, "edtBasePath")->text().isEmpty());
  auto* numero = Filho<QSpinBox>(janela, "edtNumeroCTeOS");
  numero->setFocus();
  numero->selectAll();
  QTest::keyClicks(numero, "7");
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
  ASSERT_EQ(janela.result(), QDialog::Accepted);
  std::string raiz = dm_->ProgramFolder();
  raiz.pop_back();
  EXPECT_EQ(Valor("SELECT CTEOS_NUMERO || '|' || COALESCE(PASTA_BASE, '') || '|' || PASTA_PDF || '|' || MDFE_PASTA "
                  "FROM PARAMETROS_CTE WHERE COD_EMP = 1"),
            "7||" + raiz + "/CTe/PDFs|" + raiz + "/MDFe");
}

// The authority refuses what another company's certificate signs: the
// wizard asks before saving it, and "Não" saves nothing; a branch of the
// certificate's company is not asked.
TEST_F(CadEmp, CertificateOfAnotherCompanyIsAskedAboutBeforeSaving) {
  const auto [serieEmpresa, serieVencido] = Certificados();  // empresa.pfx: 12.345.678/0001-95
  cs::SetPicker([&](const cs::TPickerRequest& r) -> std::optional<size_t> {
    for (size_t i = 0; i < r.Certificates.size(); ++i)
      if (r.Certificates[i].SerialNumber() == serieEmpresa) return i;
    return std::nullopt;
  });
  auto perguntas = [this] {
    std::vector<std::string> r;
    for (const auto& x : ai_.registros)
      if (x.tipo == "PERGUNTA") r.push_back(x.texto);
    return r;
  };
  for (const char* cnpj : {"33000167000101", "12345678000276"}) {
    SCOPED_TRACE(cnpj);
    const bool outra = std::string(cnpj) == "33000167000101";
    Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
        "CNPJ_EMP = '" + std::string(cnpj) + "' WHERE COD_EMP = 1");
    Sql("UPDATE PARAMETROS_CTE SET CERTIFICADO_SERIE = NULL WHERE COD_EMP = 1");
    TfrmCadEmp janela(*dm_, ai_, 1, 1);
    janela.show();
    QApplication::setActiveWindow(&janela);
    QTest::keyClick(&janela, Qt::Key_F6);
    ai_.textos = {std::string(dunel::test::kPkiPassword)};  // asked for the certificate chosen
    QTest::mouseClick(Filho<QToolButton>(janela, "btnCertificado"), Qt::LeftButton);
    ASSERT_EQ(Filho<QLineEdit>(janela, "edtCertificado")->text().toStdString(), serieEmpresa);
    QTest::keyClick(&janela, Qt::Key_F6);
    ai_.registros.clear();
    ai_.respostas = {false};
    QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
    if (outra) {
      ASSERT_EQ(perguntas().size(), 1u);
      EXPECT_EQ(perguntas()[0],
                "O certificado escolhido é do CNPJ 12.345.678/0001-95, e a empresa é do CNPJ 33.000.167/0001-01.\r"
                "A SEFAZ recusa todo documento assinado com o certificado de outra empresa.\r"
                "Deseja gravar assim mesmo?");
      EXPECT_NE(janela.result(), QDialog::Accepted);
      EXPECT_EQ(Valor("SELECT COALESCE(CERTIFICADO_SERIE, '-') FROM PARAMETROS_CTE WHERE COD_EMP = 1"), "-");
      ai_.respostas = {true};
      QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
    } else {
      EXPECT_TRUE(perguntas().empty()) << perguntas()[0];
    }
    ASSERT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_EQ(Valor("SELECT CERTIFICADO_SERIE FROM PARAMETROS_CTE WHERE COD_EMP = 1"), serieEmpresa);
  }
}

// A certificate imported in the picker and chosen there with "OK" is the
// wizard's certificate at once: the clerk is not shown the list a second time.
TEST_F(CadEmp, CertificateImportedInThePickerIsChosenWithOneOk) {
  Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
      "CNPJ_EMP = '33000167000101' WHERE COD_EMP = 1");
  Sql("UPDATE PARAMETROS_CTE SET RNTRC = '87654321', AMBIENTE = 0 WHERE COD_EMP = 1");
  Certificados();
  InstalaSeletorCertificado(ai_);
  TfrmCadEmp janela(*dm_, ai_, 1, 1);
  janela.show();
  QApplication::setActiveWindow(&janela);
  QTest::keyClick(&janela, Qt::Key_F6);
  ASSERT_EQ(Titulo(janela), "Passo 2/3 - Dados do Certificado");
  ai_.textos = {std::string(dunel::test::kPkiPassword)};
  EXPECT_EQ(EscolheImportando(janela, dunel::test::PkiFile("cpf.pfx")), 1);
  EXPECT_EQ(Filho<QLineEdit>(janela, "edtCertificado")->text().toStdString(), dunel::test::PkiText("cpf.serial"));
}

TEST_F(CadEmp, PickerListsTheStoreAndMarksTheExpired) {
  const auto [serieEmpresa, serieVencido] = Certificados();
  cs::TPickerRequest pedido;
  pedido.Title = "Selecione um Certificado";
  pedido.Text = "Selecione o Certificado que deseja utilizar:";
  pedido.Certificates = ComChave();
  ASSERT_EQ(pedido.Certificates.size(), 2u);
  TfrmSelCertificado janela(pedido, cs::StorePath(cs::TStoreLocation::CurrentUser, "My"), ai_);
  janela.show();
  QTableWidget* lista = janela.Lista();
  ASSERT_EQ(lista->rowCount(), 2);
  EXPECT_EQ(lista->horizontalHeaderItem(1)->text(), "CNPJ/CPF");
  auto linha = [&](const std::string& serie) {
    for (int r = 0; r < lista->rowCount(); ++r)
      if (lista->item(r, 2)->text().toStdString() == serie) return r;
    return -1;
  };
  const int e = linha(serieEmpresa), v = linha(serieVencido);
  ASSERT_GE(e, 0);
  ASSERT_GE(v, 0);
  EXPECT_EQ(lista->item(e, 0)->text(), "EMPRESA TESTE LTDA");
  EXPECT_EQ(lista->item(e, 1)->text(), "12345678000195");
  EXPECT_FALSE(lista->item(e, 4)->text().contains("Vencido"));
  EXPECT_EQ(lista->item(v, 1)->text(), "11222333000181");
  EXPECT_TRUE(lista->item(v, 4)->text().startsWith("01/01/2020"));
  EXPECT_TRUE(lista->item(v, 4)->text().endsWith("(Vencido)"));
  EXPECT_EQ(lista->item(v, 0)->foreground().color(), QColor(Qt::red));
  Foto(&janela, "seletor_certificado");

  // A wrong password imports nothing; the right one lists and selects the new certificate.
  ai_.textos = {std::string("errada")};
  EXPECT_FALSE(janela.Importa(dunel::test::PkiFile("cpf.pfx")));
  EXPECT_EQ(ai_.Textos().back(), "Senha do certificado inválida");
  EXPECT_EQ(lista->rowCount(), 2);
  ai_.textos = {std::string(dunel::test::kPkiPassword)};
  ASSERT_TRUE(janela.Importa(dunel::test::PkiFile("cpf.pfx")));
  ASSERT_EQ(lista->rowCount(), 3);
  EXPECT_EQ(lista->item(2, 1)->text(), "12345678909");
  EXPECT_EQ(ComChave().size(), 3u);  // in the store folder
  QTest::mouseClick(janela.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  EXPECT_EQ(janela.Importado(), dunel::test::PkiText("cpf.serial"));
  EXPECT_FALSE(janela.Escolhido());

  TfrmSelCertificado outra(pedido, cs::StorePath(cs::TStoreLocation::CurrentUser, "My"), ai_);
  outra.Seleciona(serieVencido);
  outra.accept();
  EXPECT_EQ(outra.Escolhido(), static_cast<size_t>(v));
}

namespace {

// The observation holds 500 characters: typing on past them changes
// nothing, and what was typed stays in its order.
TEST_F(CadEmp, ObservationStopsAtItsColumnWhileTyping) {
  Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
      "CNPJ_EMP = '33000167000101' WHERE COD_EMP = 1");
  Sql("UPDATE PARAMETROS_CTE SET RNTRC = '87654321', AMBIENTE = 0 WHERE COD_EMP = 1");
  TfrmCadEmp janela(*dm_, ai_, 1, 1);
  janela.show();
  QApplication::setActiveWindow(&janela);
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::keyClick(&janela, Qt::Key_F6);
  auto* obs = Filho<QPlainTextEdit>(janela, "edtOBS");
  obs->setFocus();
  obs->clear();
  const QString esperado = QString(495, 'a') + "bcdef";
  QTest::keyClicks(obs, QString(495, 'a') + "bcdefghij");
  EXPECT_EQ(obs->toPlainText(), esperado);
  QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
  ASSERT_EQ(janela.result(), QDialog::Accepted) << (ai_.registros.empty() ? "" : ai_.registros.back().texto);
  EXPECT_EQ(Valor("SELECT OBSERVACAO FROM PARAMETROS_CTE WHERE COD_EMP = 1"), esperado.toStdString());
}

}  // namespace

namespace {

// "Razão" typed past its end at full speed, then a click into "Endereço"
// and its text: nothing opens while the clerk types, "Razão" is marked with
// why, the address is in its own box, and "Concluir" stores both.
TEST_F(CadEmp, RazaoPastItsEndThenAClickIntoTheAddress) {
  Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
      "CNPJ_EMP = '33000167000101' WHERE COD_EMP = 1");
  Sql("UPDATE PARAMETROS_CTE SET RNTRC = '87654321', AMBIENTE = 0 WHERE COD_EMP = 1");
  app::TLigaAvisos avisos(ai_);
  TfrmCadEmp janela(*dm_, ai_, 1, 1);
  janela.show();
  QApplication::setActiveWindow(&janela);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
  auto* razao = Filho<QLineEdit>(janela, "edtRAZAO_EMP");
  auto* endereco = Filho<QLineEdit>(janela, "edtEND_EMP");
  QTest::mouseClick(razao, Qt::LeftButton, {}, razao->rect().center());
  QTest::keyClick(razao, Qt::Key_A, Qt::ControlModifier);
  const QString nome = "TRANSPORTES VELOZES DO INTERIOR PAULISTA E MINEIRO LTDA";
  QTest::keyClicks(razao, nome);
  QTest::mouseClick(endereco, Qt::LeftButton, {}, endereco->rect().center());
  QTest::keyClick(endereco, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(endereco, "RUA DAS FLORES");
  EXPECT_TRUE(ai_.registros.empty()) << ai_.registros.back().texto;
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(platform::ui::MotivoRecusa(razao), "O campo Razão aceita no máximo 50 caracteres.");
  EXPECT_EQ(razao->text(), nome.left(50));
  EXPECT_EQ(endereco->text(), "RUA DAS FLORES");
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
  ASSERT_EQ(janela.result(), QDialog::Accepted) << (ai_.registros.empty() ? "" : ai_.registros.back().texto);
  EXPECT_EQ(Valor("SELECT RAZAO_EMP || '|' || END_EMP FROM EMPRESA WHERE COD_EMP = 1"),
            nome.left(50).toStdString() + "|RUA DAS FLORES");
}

// The masked CNPJ and CEP emptied, then clicked into at their right or
// middle and typed, the phone with a nine-digit mobile: "Concluir" clicked
// at once stores what was typed.
TEST_F(CadEmp, MaskedBoxesClickedAnywhereThenConcluir) {
  Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
      "CNPJ_EMP = '11222333000181', CEP_EMP = '01001-000' WHERE COD_EMP = 1");
  Sql("UPDATE PARAMETROS_CTE SET RNTRC = '87654321', AMBIENTE = 0 WHERE COD_EMP = 1");
  struct Caso {
    bool direita;  // else the middle
    const char* cnpj;
    const char* cep;
    const char* fone;
    const char* esperado;
  };
  const Caso casos[] = {
      {true, "33000167000101", "20040020", "(19) 99999-8888", "33000167000101|20040-020|(19) 99999-8888"},
      {false, "45997418000153", "13010000", "(19) 3333-4444", "45997418000153|13010-000|(19) 3333-4444"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.direita ? "at the right" : "at the middle");
    ai_.registros.clear();
    TfrmCadEmp janela(*dm_, ai_, 1, 1);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
    auto* razao = Filho<QLineEdit>(janela, "edtRAZAO_EMP");
    for (const char* nome : {"edtCNPJ_EMP", "edtCEP_EMP", "edtTEL_EMP"}) {
      auto* e = Filho<QLineEdit>(janela, nome);
      // Emptied as a clerk does it, then left.
      e->setFocus(Qt::TabFocusReason);
      QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(e, Qt::Key_Delete);
      razao->setFocus(Qt::TabFocusReason);
      const QPoint onde = c.direita ? QPoint(e->width() - 4, e->height() / 2) : e->rect().center();
      QTest::mouseClick(e, Qt::LeftButton, {}, onde);
      ASSERT_TRUE(e->hasFocus()) << nome;
      const char* texto = std::string_view(nome) == "edtCNPJ_EMP" ? c.cnpj
                          : std::string_view(nome) == "edtCEP_EMP" ? c.cep
                                                                   : c.fone;
      QTest::keyClicks(e, texto);
    }
    QTest::keyClick(&janela, Qt::Key_F6);
    QTest::keyClick(&janela, Qt::Key_F6);
    QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
    ASSERT_EQ(janela.result(), QDialog::Accepted) << (ai_.registros.empty() ? "" : ai_.registros.back().texto);
    EXPECT_EQ(Valor("SELECT CNPJ_EMP || '|' || CEP_EMP || '|' || TEL_EMP FROM EMPRESA WHERE COD_EMP = 1"), c.esperado);
  }
}


// The wizard's boxes through the one binding: a CEP half typed is refused by
// "Avançar" with the field's name and keeps the page; a new company's series
// and number, proposed, are typed over where they are clicked.
TEST_F(CadEmp, AHalfTypedCepIsRefusedAndTheProposedSeriesTypedOver) {
  TfrmCadEmp janela(*dm_, ai_, 0, 2);
  janela.show();
  QApplication::setActiveWindow(&janela);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
  auto clicaEDigita = [&](QWidget* w, const QString& texto) {
    auto* e = qobject_cast<QLineEdit*>(w) ? w : w->findChild<QLineEdit*>();
    QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
    QTest::keyClicks(e, texto);
  };
  QTest::keyClicks(Filho<QLineEdit>(janela, "edtCNPJ_EMP"), "33000167000101");
  for (auto [nome, texto] : {std::pair{"edtRAZAO_EMP", "TRANSPORTES GAMA"}, std::pair{"edtEND_EMP", "RUA UM"},
                             std::pair{"edtNUMERO_EMP", "10"}, std::pair{"edtBAI_EMP", "CENTRO"}})
    clicaEDigita(Filho<QLineEdit>(janela, nome), texto);
  auto* cidade = Filho<QComboBox>(janela, "edtCODIGO_MUNICIPIO");
  cidade->setFocus();
  QTest::keyClicks(cidade, "Rio de Janeiro / RJ - 3304557");
  cidade->completer()->popup()->hide();
  QTest::keyClick(cidade, Qt::Key_Return);
  auto* cep = Filho<QLineEdit>(janela, "edtCEP_EMP");
  clicaEDigita(cep, "1301");
  ai_.registros.clear();
  QTest::keyClick(&janela, Qt::Key_F6);
  ASSERT_FALSE(ai_.registros.empty());
  EXPECT_EQ(QString::fromStdString(ai_.registros.back().texto), platform::ui::MsgIncompleto("Cep", "1301-"));
  EXPECT_EQ(Titulo(janela), "Passo 1/3 - Dados Da Empresa");
  EXPECT_TRUE(cep->hasFocus());
  QTest::keyClicks(cep, "0000");
  ai_.registros.clear();
  QTest::keyClick(&janela, Qt::Key_F6);
  ASSERT_EQ(Titulo(janela), "Passo 2/3 - Dados do Certificado")
      << (ai_.registros.empty() ? "" : ai_.registros.back().texto);
  auto* serie = Filho<QSpinBox>(janela, "edtSerieCTe");
  EXPECT_EQ(serie->text(), "1");
  clicaEDigita(serie, "5");
  clicaEDigita(Filho<QSpinBox>(janela, "edtNumeroCte"), "41");
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
  ASSERT_EQ(janela.result(), QDialog::Accepted) << (ai_.registros.empty() ? "" : ai_.registros.back().texto);
  EXPECT_EQ(Valor("SELECT CEP_EMP FROM EMPRESA WHERE COD_EMP = 3"), "13010-000");
  EXPECT_EQ(Valor("SELECT SERIE || '|' || NUMERO_INICIAL FROM PARAMETROS_CTE WHERE COD_EMP = 3"), "5|41");
}

}  // namespace

namespace {

// A minimal event, signed by the CT-e component as an event is.
std::string AssinaEvento(data::TDM& dm) {
  return dm.CTe().SSL().Assinar(
      "<eventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><infEvento Id=\"ID110111352403123456"
      "78000195570010000000011000000010001\"><tpAmb>2</tpAmb></infEvento></eventoCTe>",
      "eventoCTe", "infEvento");
}

// Whether xmlsec1 finds the text signed by the key of the given PEM certificate.
bool AssinadoPor(const std::string& xml, const std::string& pem) {
  dunel::test::TempDir dir;
  std::ofstream(dir.file("evento.xml")) << xml;
  std::string saida;
  return dunel::test::RunCommand("xmlsec1 --verify --pubkey-cert-pem " + dunel::test::ShellQuote(pem) +
                                     " --id-attr:Id http://www.portalfiscal.inf.br/cte:infEvento " +
                                     dunel::test::ShellQuote(dir.file("evento.xml")),
                                 &saida) == 0;
}

// Choosing another company's certificate in the wizard and answering "Não"
// to saving it, then leaving the wizard, changes nothing the program signs
// with: the next signature is made by the stored certificate.
TEST_F(CadEmp, ACertificateChosenButNotSavedSignsNothing) {
  const auto [serieEmpresa, serieVencido] = Certificados();
  cs::TStore::Open(cs::StorePath(cs::TStoreLocation::CurrentUser, "My"))
      .ImportPFX(dunel::test::PkiRead("outra_empresa.pfx"), dunel::test::kPkiPassword);
  const std::string serieOutra = dunel::test::PkiText("outra_empresa.serial");
  EmiteCom(serieEmpresa, dunel::test::kPkiPassword);
  ASSERT_TRUE(dm_->CarregaParametros(false)) << (ai_.registros.empty() ? "" : ai_.registros.back().detalhes);
  ASSERT_TRUE(AssinadoPor(AssinaEvento(*dm_), dunel::test::PkiFile("empresa.pem")));

  cs::SetPicker([&](const cs::TPickerRequest& r) -> std::optional<size_t> {
    for (size_t i = 0; i < r.Certificates.size(); ++i)
      if (r.Certificates[i].SerialNumber() == serieOutra) return i;
    return std::nullopt;
  });
  {
    TfrmCadEmp janela(*dm_, ai_, 1, 2);
    janela.show();
    QApplication::setActiveWindow(&janela);
    QTest::keyClick(&janela, Qt::Key_F6);
    QTest::mouseClick(Filho<QToolButton>(janela, "btnCertificado"), Qt::LeftButton);
    ASSERT_EQ(Filho<QLineEdit>(janela, "edtCertificado")->text().toStdString(), serieOutra);
    QTest::keyClick(&janela, Qt::Key_F6);
    ai_.registros.clear();
    ai_.respostas = {false};  // "Não" to saving another company's certificate
    QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
    ASSERT_EQ(ai_.registros.size(), 1u);
    EXPECT_EQ(ai_.registros[0].tipo, "PERGUNTA");
    ASSERT_TRUE(janela.isVisible());
    ai_.respostas = {true};  // and leaves the wizard, dropping what it shows
    janela.close();
    EXPECT_FALSE(janela.isVisible());
  }
  EXPECT_EQ(Valor("SELECT CERTIFICADO_SERIE FROM PARAMETROS_CTE WHERE COD_EMP = 1"), serieEmpresa);

  // As the main window does after the wizard, whatever it stored.
  ASSERT_TRUE(dm_->CarregaParametros(false));
  std::string assinado;
  ASSERT_NO_THROW(assinado = AssinaEvento(*dm_));
  EXPECT_TRUE(AssinadoPor(assinado, dunel::test::PkiFile("empresa.pem")));
  EXPECT_FALSE(AssinadoPor(assinado, dunel::test::PkiFile("outra_empresa.pem")));
}

// A signature that cannot open the certificate's key says which certificate
// it tried (serial and holder) and why.
TEST_F(CadEmp, AFailedSignatureNamesTheCertificate) {
  const auto [serieEmpresa, serieVencido] = Certificados();
  EmiteCom(serieEmpresa, "errada");
  ASSERT_TRUE(dm_->CarregaParametros(false));
  std::string msg;
  try {
    AssinaEvento(*dm_);
  } catch (const std::exception& e) {
    msg = e.what();
  }
  EXPECT_NE(msg.find("certificado série " + serieEmpresa), std::string::npos) << msg;
  EXPECT_NE(msg.find("EMPRESA TESTE LTDA:12345678000195"), std::string::npos) << msg;
  EXPECT_NE(msg.find("A senha do certificado não confere."), std::string::npos) << msg;
  EXPECT_EQ(msg.find("errada"), std::string::npos) << msg;
}

// A certificate imported in the picker with a password of its own is not
// saved with the stored certificate's password: the wizard asks its password
// and tries its key, tells a wrong one, and "Concluir" refuses it while the
// password box does not open it; with its password typed there it is saved
// and the next signature, checked by xmlsec1, is made by its key.
TEST_F(CadEmp, ACertificateChosenOpensItsKeyBeforeItIsSaved) {
  const auto [serieEmpresa, serieVencido] = Certificados();
  const std::string serieNova = dunel::test::PkiText("empresa_filial.serial");
  const std::string senhaNova = "filial 5678";
  const std::string nova = pasta_ + "/filial.pfx";
  ASSERT_EQ(dunel::test::RunCommand("openssl pkcs12 -export -inkey " +
                                    dunel::test::ShellQuote(dunel::test::PkiFile("empresa_filial.key")) + " -in " +
                                    dunel::test::ShellQuote(dunel::test::PkiFile("empresa_filial.pem")) +
                                    " -passout " + dunel::test::ShellQuote("pass:" + senhaNova) + " -out " +
                                    dunel::test::ShellQuote(nova)),
            0);
  EmiteCom(serieEmpresa, dunel::test::kPkiPassword);
  InstalaSeletorCertificado(ai_);

  TfrmCadEmp janela(*dm_, ai_, 1, 2);
  janela.show();
  QApplication::setActiveWindow(&janela);
  QTest::keyClick(&janela, Qt::Key_F6);
  ASSERT_EQ(Titulo(janela), "Passo 2/3 - Dados do Certificado");
  // In the picker the file's own password; then, asked by the wizard, the
  // stored certificate's password, which does not open it, and "Cancelar".
  ai_.textos = {senhaNova, std::string(dunel::test::kPkiPassword), std::nullopt};
  ai_.registros.clear();
  EscolheImportando(janela, nova);
  ASSERT_EQ(Filho<QLineEdit>(janela, "edtCertificado")->text().toStdString(), serieNova);
  const std::string pedido = "Senha do certificado série " + serieNova + ":";
  const std::string naoAbre = "O certificado série " + serieNova + " (";
  std::vector<std::string> vistos;
  for (const auto& r : ai_.registros) vistos.push_back(r.tipo + "|" + r.texto);
  ASSERT_EQ(vistos.size(), 4u) << testing::PrintToString(vistos);
  EXPECT_EQ(vistos[0], "SENHA|Senha do certificado:");  // the picker's import
  EXPECT_EQ(vistos[1], "SENHA|" + pedido);
  EXPECT_EQ(vistos[2].rfind("INFO|" + naoAbre, 0), 0u) << vistos[2];
  EXPECT_NE(vistos[2].find(") não abre: A senha do certificado não confere."), std::string::npos) << vistos[2];
  EXPECT_EQ(vistos[3], "SENHA|" + pedido);

  // The password box still holds the stored certificate's: refused, naming it and why.
  QTest::keyClick(&janela, Qt::Key_F6);
  ai_.registros.clear();
  QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
  EXPECT_NE(janela.result(), QDialog::Accepted);
  ASSERT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(ai_.registros[0].tipo, "ERRO");
  EXPECT_EQ(ai_.registros[0].texto.rfind(naoAbre, 0), 0u) << ai_.registros[0].texto;
  EXPECT_NE(ai_.registros[0].texto.find(") não abre: A senha do certificado não confere.\r" +
                                        std::string(data::kCertificadoNaoGravado)),
            std::string::npos)
      << ai_.registros[0].texto;
  EXPECT_EQ(Valor("SELECT CERTIFICADO_SERIE FROM PARAMETROS_CTE WHERE COD_EMP = 1"), serieEmpresa);
  EXPECT_EQ(Titulo(janela), "Passo 2/3 - Dados do Certificado");
  auto* senha = Filho<QLineEdit>(janela, "edtSenha");
  EXPECT_EQ(janela.focusWidget(), senha);

  // The clerk types the certificate's own password over it and concludes.
  QTest::mouseClick(senha, Qt::LeftButton, {}, senha->rect().center());
  senha->selectAll();
  QTest::keyClicks(senha, QString::fromStdString(senhaNova));
  QTest::keyClick(&janela, Qt::Key_F6);
  QTest::mouseClick(Filho<QPushButton>(janela, "btnConcluir"), Qt::LeftButton);
  ASSERT_EQ(janela.result(), QDialog::Accepted) << (ai_.registros.empty() ? "" : ai_.registros.back().texto);
  EXPECT_EQ(Valor("SELECT CERTIFICADO_SERIE FROM PARAMETROS_CTE WHERE COD_EMP = 1"), serieNova);

  ASSERT_TRUE(dm_->CarregaParametros(false)) << (ai_.registros.empty() ? "" : ai_.registros.back().texto);
  std::string assinado;
  ASSERT_NO_THROW(assinado = AssinaEvento(*dm_));
  EXPECT_TRUE(AssinadoPor(assinado, dunel::test::PkiFile("empresa_filial.pem")));
}

}  // namespace

namespace {

// Leaving the wizard by its title bar or by Esc after typing asks first:
// "Não" keeps the window and what was typed, "Sim" drops it. Opened and left
// untouched, it closes without a word. Nothing reaches the database.
TEST_F(CadEmp, LeavingWithoutConcluirAsksWhenSomethingWasTyped) {
  Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
      "CNPJ_EMP = '33000167000101' WHERE COD_EMP = 1");
  struct Caso {
    const char* nome;
    std::function<void(TfrmCadEmp&)> sai;
    int pagina;  // where the typing is done
  };
  const Caso casos[] = {
      {"title bar, step 1", [](TfrmCadEmp& j) { j.close(); }, 0},
      {"Esc, step 1", [](TfrmCadEmp& j) { QTest::keyClick(&j, Qt::Key_Escape); }, 0},
      {"title bar, step 2", [](TfrmCadEmp& j) { j.close(); }, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    {
      ai_.registros.clear();
      TfrmCadEmp janela(*dm_, ai_, 1, 1);
      janela.show();
      QApplication::setActiveWindow(&janela);
      c.sai(janela);
      EXPECT_FALSE(janela.isVisible());
      EXPECT_TRUE(ai_.registros.empty()) << ai_.registros.front().texto;
    }
    TfrmCadEmp janela(*dm_, ai_, 1, 1);
    janela.show();
    QApplication::setActiveWindow(&janela);
    QLineEdit* caixa = nullptr;
    if (c.pagina == 0) {
      caixa = Filho<QLineEdit>(janela, "edtRAZAO_EMP");
    } else {
      QTest::keyClick(&janela, Qt::Key_F6);
      caixa = Filho<QLineEdit>(janela, "edtRNTRC");
    }
    QTest::mouseClick(caixa, Qt::LeftButton, {}, caixa->rect().center());
    QTest::keyClick(caixa, Qt::Key_End);
    QTest::keyClicks(caixa, "9");
    const QString digitado = caixa->text();
    ai_.registros.clear();
    ai_.respostas = {false};
    c.sai(janela);
    ASSERT_EQ(ai_.registros.size(), 1u);
    EXPECT_EQ(ai_.registros[0].tipo, "PERGUNTA");
    EXPECT_EQ(ai_.registros[0].texto,
              "O que foi digitado no cadastro da empresa não foi gravado.\rDeseja sair sem gravar?");
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(caixa->text(), digitado);
    ai_.respostas = {true};
    c.sai(janela);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(Valor("SELECT RAZAO_EMP || '|' || COALESCE(RNTRC, '') FROM EMPRESA E JOIN PARAMETROS_CTE P ON "
                    "P.COD_EMP = E.COD_EMP WHERE E.COD_EMP = 1"),
              "EMPRESA TESTE|");
  }
}

}  // namespace

namespace {

// The stored certificate password in each form it may be found in: in clear
// from older data (made of accented letters alone, which the earlier
// substitution also produces), encrypted with this installation's key, and
// encrypted with another installation's key. The first two sign; the last
// is told to the clerk where it is read, at the parameter load and in the
// wizard.
TEST_F(CadEmp, StoredCertificatePasswordInEachForm) {
  const std::string acentuada = "ÀÉÎÕÇ";
  cs::TMemoryStore pfx = cs::TMemoryStore::FromPFX(dunel::test::PkiRead("empresa.pfx"), dunel::test::kPkiPassword);
  cs::TCertificate cert;
  for (const cs::TCertificate& c : pfx.Certificates())
    if (pfx.PrivateKey(c)) cert = c;
  cs::TStore::OpenOrCreate(cs::StorePath(cs::TStoreLocation::CurrentUser, "My"))
      .ImportPFX(cs::ExportPFX(cert, *pfx.PrivateKey(cert), {}, acentuada), acentuada);
  const std::string serie = dunel::test::PkiText("empresa.serial");
  const std::string ilegivel =
      "A senha do certificado foi gravada com a chave de outra instalação e não pôde ser lida.\r"
      "Copie o arquivo ChaveInstalacao.key da instalação que a gravou para a pasta do sistema, ou informe a senha "
      "novamente.";
  struct Caso {
    const char* nome;
    std::string guardada;
    bool assina;
  };
  const Caso casos[] = {
      {"in clear, accented letters only", acentuada, true},
      {"encrypted here", data::GuardaSegredo(dm_->ChaveInstalacao(), acentuada), true},
      {"encrypted elsewhere", data::GuardaSegredo(platform::db::NewInstallationKey(), acentuada), false},
  };
  Sql("UPDATE EMPRESA SET END_EMP = 'RUA B', NUMERO_EMP = '5', BAI_EMP = 'CENTRO', CODIGO_MUNICIPIO = '3550308', "
      "EST_EMP = 'SP', CNPJ_EMP = '12345678000195' WHERE COD_EMP = 1");
  data::iEmp = 1;
  data::sCNPJEmpresa = "12345678000195";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    platform::db::TQuery q(db_->DefaultTransaction(),
                           "UPDATE PARAMETROS_CTE SET CERTIFICADO_SERIE = :S, SENHA = :P, TIPO_EMISSAO = 0, "
                           "AMBIENTE = 1, MDFE_HAMBIENTE = 1, IMPRESSAO = 'R', MDFE_IMP = 'R', PASTA_BASE = :B "
                           "WHERE COD_EMP = 1");
    q.ParamByName("S") = serie;
    q.ParamByName("P") = c.guardada;
    q.ParamByName("B") = pasta_ + "/xml";
    q.ExecSQL();
    ai_.registros.clear();
    ASSERT_TRUE(dm_->CarregaParametros(false));
    std::string assinado, erro;
    try {
      assinado = AssinaEvento(*dm_);
    } catch (const std::exception& e) {
      erro = e.what();
    }
    if (c.assina) {
      EXPECT_TRUE(ai_.registros.empty()) << ai_.registros.front().texto;
      EXPECT_TRUE(erro.empty()) << erro;
      EXPECT_TRUE(AssinadoPor(assinado, dunel::test::PkiFile("empresa.pem")));
    } else {
      ASSERT_EQ(ai_.Textos(), std::vector<std::string>{ilegivel});
      EXPECT_NE(erro.find("A senha do certificado não foi informada."), std::string::npos) << erro;
    }
    ai_.registros.clear();
    TfrmCadEmp janela(*dm_, ai_, 1, 1);
    janela.show();
    EXPECT_EQ(ai_.Textos(), c.assina ? std::vector<std::string>{} : std::vector<std::string>{ilegivel});
    EXPECT_EQ(Filho<QLineEdit>(janela, "edtSenha")->text().toStdString(), c.assina ? acentuada : "");
  }
}

}  // namespace

// The city is typed whole: its name in any case and with or without accents,
// with its state, or its IBGE code, left by Enter, Tab or F6 ("Avançar") at
// once; a name that names none is kept, marked in its box, and the page
// stays there with nothing stored.
TEST_F(CadEmp, TheCityIsTakenAsTyped) {
  using test_support::Saida;
  struct Caso {
    QString texto;
    Saida saida;  // Salvar: F6 with the caret still in the box
    const char* codigo;
  } casos[] = {
      {"rio de janeiro", Saida::Enter, "3304557"},
      {"São Paulo SP", Saida::Tab, "3550308"},
      {"3304557", Saida::Salvar, "3304557"},
      {"Campinaz", Saida::Tab, ""},
      {"Campinaz", Saida::Salvar, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    TfrmCadEmp janela(*dm_, ai_, 0, 2);
    janela.show();
    QApplication::setActiveWindow(&janela);
    auto* cidade = Filho<platform::ui::TComboLista>(janela, "edtCODIGO_MUNICIPIO");
    ASSERT_NE(cidade, nullptr);
    test_support::DigitaNaLista(cidade, c.texto, c.saida, nullptr);
    if (c.saida == Saida::Salvar) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(janela.Logic().Campo("CODIGO_MUNICIPIO"), c.codigo);
    if (!*c.codigo) {
      EXPECT_EQ(cidade->currentText(), c.texto);
      EXPECT_EQ(cidade->Aviso(), platform::ui::MsgListaSemItem("Cidade", c.texto));
      EXPECT_EQ(Titulo(janela), "Passo 1/3 - Dados Da Empresa");
      if (c.saida == Saida::Salvar) {
        EXPECT_EQ(QApplication::focusWidget(), cidade);
      }
    }
  }
}
