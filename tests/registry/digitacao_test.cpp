// What a clerk types into the registrations and the lookups, on the real
// windows over a real embedded database, as a person does it: a click into an
// empty masked box at its right or its middle, the digits, and "Salvar"
// clicked at once; a phone with a nine-digit mobile; a text longer than its
// box; a lookup given a long name or a pasted page; and a handler of a real
// window that throws. Each reads back what reached the database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <stdexcept>

#include "platform/ui/recusa.h"
#include "registry/fiscal/cad_cfop.h"
#include "registry/frm_consulta.h"
#include "registry/frota/frm_cad_veiculos.h"
#include "registry/pessoas/cad_funcionario.h"
#include "registry/pessoas/frm_cad_cliente.h"
#include "registry/pessoas/frm_cad_funcionario.h"
#include "registry/viagens/cad_centro_custo.h"
#include "registry_fixture.h"
#include "shell/dialogos/frm_dialog.h"

namespace {

using namespace registry;

enum class Tela { Cliente, Funcionario, Veiculo };
enum class Onde { Tab, Direita, Meio };

struct Tecla {
  const char* caixa;
  QString texto;
  Onde onde = Onde::Tab;
};

class Digitacao : public registry_test::Cadastro {
protected:
  void SetUp() override {
    Cadastro::SetUp();
    avisos_ = std::make_unique<app::TLigaAvisos>(ai_);
  }
  void TearDown() override {
    avisos_.reset();
    Cadastro::TearDown();
  }
  template <typename W>
  void Mostra(W& w) {
    w.resize(1100, 760);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
  }
  std::unique_ptr<TfrmCadNovo> Abre(Tela t) {
    std::unique_ptr<TfrmCadNovo> w;
    switch (t) {
      case Tela::Cliente: w = std::make_unique<TfrmCadCliente>(*dm_, ai_); break;
      case Tela::Funcionario: w = std::make_unique<TfrmCadFuncionario>(*dm_, ai_); break;
      case Tela::Veiculo: w = std::make_unique<TfrmCadVeiculos>(*dm_, ai_); break;
    }
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    Mostra(*w);
    return w;
  }
  // Enters the box as the row says, then types.
  static void Digita(QWidget& janela, const Tecla& t) {
    auto* e = janela.findChild<QLineEdit*>(t.caixa);
    ASSERT_NE(e, nullptr) << t.caixa;
    switch (t.onde) {
      case Onde::Tab: e->setFocus(Qt::TabFocusReason); break;
      case Onde::Direita: QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 4, e->height() / 2)); break;
      case Onde::Meio: QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center()); break;
    }
    ASSERT_TRUE(e->hasFocus()) << t.caixa;
    QTest::keyClicks(e, t.texto);
  }
  static void Clica(QWidget& janela, const char* botao) {
    auto* b = janela.findChild<QAbstractButton*>(botao);
    ASSERT_NE(b, nullptr) << botao;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Pastes `texto` with Ctrl+V into the box, as a clerk pastes a page.
  static void Cola(QLineEdit* e, const QString& texto) {
    QGuiApplication::clipboard()->setText(texto);
    e->setFocus(Qt::TabFocusReason);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  }
  std::unique_ptr<app::TLigaAvisos> avisos_;
};

TEST_F(Digitacao, AClickIntoAnEmptyMaskedBoxThenSalvarStoresWhatWasTyped) {
  struct Caso {
    const char* nome;
    Tela tela;
    std::vector<Tecla> teclas;
    const char* consulta;
    const char* esperado;
  };
  const Caso casos[] = {
      {"customer CEP clicked at its right", Tela::Cliente,
       {{"edtRAZAO", "CLIENTE CEP DIREITA"}, {"edtCEP", "13010000", Onde::Direita}},
       "SELECT CEPRES_CLI FROM CLIENTE WHERE NOME_CLI = 'CLIENTE CEP DIREITA'", "13010-000"},
      {"customer CEP clicked at its middle", Tela::Cliente,
       {{"edtRAZAO", "CLIENTE CEP MEIO"}, {"edtCEP", "13010000", Onde::Meio}},
       "SELECT CEPRES_CLI FROM CLIENTE WHERE NOME_CLI = 'CLIENTE CEP MEIO'", "13010-000"},
      {"customer CNPJ/CPF clicked at its right", Tela::Cliente,
       {{"edtRAZAO", "CLIENTE CPF"}, {"edtCPF", "529.982.247-25", Onde::Direita}},
       "SELECT CNPJ_CLI FROM CLIENTE WHERE NOME_CLI = 'CLIENTE CPF'", "529.982.247-25"},
      {"employee CPF clicked at its right", Tela::Funcionario,
       {{"edtNOME_FUN", "JOAO DIREITA"}, {"edtCPF_FUN", "52998224725", Onde::Direita}},
       "SELECT CPF_FUN FROM FUNCIONARIO WHERE NOME_FUN = 'JOAO DIREITA'", "529.982.247-25"},
      {"employee CPF clicked near its 5th place", Tela::Funcionario,
       {{"edtNOME_FUN", "JOAO MEIO"}, {"edtCPF_FUN", "52998224725", Onde::Meio}},
       "SELECT CPF_FUN FROM FUNCIONARIO WHERE NOME_FUN = 'JOAO MEIO'", "529.982.247-25"},
      {"employee CEP clicked at its middle", Tela::Funcionario,
       {{"edtNOME_FUN", "JOAO CEP"}, {"edtCEP_FUN", "13010000", Onde::Meio}},
       "SELECT CEP_FUN FROM FUNCIONARIO WHERE NOME_FUN = 'JOAO CEP'", "13010-000"},
      {"employee phone and mobile, whole", Tela::Funcionario,
       {{"edtNOME_FUN", "JOAO FONE"}, {"edtTEL_FUN", "(19) 3333-4444", Onde::Direita},
        {"edtCEL_FUN", "(19) 99999-8888", Onde::Meio}},
       "SELECT TEL_FUN || '|' || CEL_FUN FROM FUNCIONARIO WHERE NOME_FUN = 'JOAO FONE'",
       "(19) 3333-4444|(19) 99999-8888"},
      {"vehicle plate clicked at its middle", Tela::Veiculo, {{"edtPLACA", "ABC1D23", Onde::Meio}},
       "SELECT PLACA FROM VEICULOS WHERE COD = 1", "ABC1D23"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ai_.registros.clear();
    auto janela = Abre(c.tela);
    Clica(*janela, "novo");
    for (const auto& t : c.teclas) Digita(*janela, t);
    Clica(*janela, "gravar");  // no Tab first: the caret is still in the last box
    EXPECT_EQ(Valor(c.consulta), c.esperado) << Ultima();
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  }
}

// The plate takes the layouts' form alone: a dash or a character past its
// end has no place in it. What the box took is all the clerk sees and all
// that is saved.
TEST_F(Digitacao, APlateTakesOnlyTheLayoutsForm) {
  auto janela = Abre(Tela::Veiculo);
  Clica(*janela, "novo");
  Digita(*janela, {"edtPLACA", "ABC-12345", Onde::Direita});
  auto* placa = janela->findChild<QLineEdit*>("edtPLACA");
  EXPECT_EQ(placa->text(), "ABC1234");
  EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  QTest::keyClick(placa, Qt::Key_Backspace);
  QTest::keyClicks(placa, "9");
  Clica(*janela, "gravar");
  EXPECT_EQ(Valor("SELECT PLACA FROM VEICULOS WHERE COD = 1"), "ABC1239");
}

TEST_F(Digitacao, LongTextsInTheLookupsGiveAMessageAndTheWindowStays) {
  const std::string nome60 = "TRANSPORTADORA DE CARGAS PESADAS DO INTERIOR PAULISTA LTDA 1";
  ASSERT_EQ(nome60.size(), 60u);
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ATIVO_CLI) VALUES (1, 'J', '" + nome60 + "', 'S')");
  // A name the long text does not match: the database compares with it too.
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ATIVO_CLI) VALUES (2, 'J', 'OUTRO CLIENTE', 'S')");
  Exec("INSERT INTO FUNCIONARIO (COD_FUN, NOME_FUN, DATA_ADM_FUN) VALUES (1, 'MOTORISTA UM', '2020-01-02')");
  const QString pagina(8200, QLatin1Char('A'));
  const QString longoNome = "O campo Nome aceita no máximo 60 caracteres.";

  // The customer lookup by name: 59 characters are looked up, a 61st and a pasted page refused.
  {
    TConsNovoLogic logica(*dm_, ConfigConsCli());
    TFrmConsNovo janela(logica);
    Mostra(janela);
    auto* combo = janela.findChild<QComboBox*>("ComboCons");
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(logica.Modo(), 1);
    auto* texto = janela.findChild<QLineEdit*>("EdtCons");
    texto->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(texto, QString(59, QLatin1Char('Z')));  // no customer's
    QTest::keyClick(texto, Qt::Key_Return);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(logica.Dados().RecordCount(), 0);
    texto->setFocus(Qt::TabFocusReason);
    texto->selectAll();
    QTest::keyClicks(texto, QString::fromStdString(nome60.substr(0, 59)));
    QTest::keyClick(texto, Qt::Key_Return);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(logica.Dados().RecordCount(), 1) << Ultima();
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    texto->setFocus(Qt::TabFocusReason);
    QTest::keyClick(texto, Qt::Key_End);
    QTest::keyClicks(texto, "12");
    EXPECT_EQ(texto->text(), QString::fromStdString(nome60.substr(0, 59) + "1"));
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    EXPECT_EQ(platform::ui::MotivoRecusa(texto), longoNome);
    texto->clear();
    Cola(texto, pagina);
    EXPECT_EQ(texto->text(), "");
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    EXPECT_EQ(platform::ui::MotivoRecusa(texto), longoNome);
    Clica(janela, "BtnOK");
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(logica.Dados().RecordCount(), 2) << Ultima();
    // A text put there by other means never reaches the database either.
    ai_.registros.clear();
    logica.SetEdtCons(pagina.toStdString());
    logica.BtnOKClick();
    EXPECT_EQ(Ultima(), "INFO|Emissor de CT-e Halvorin Informática|O filtro de Nome aceita no máximo 60 caracteres.");
    // The code mode given a page of digits finds nothing, and says nothing went wrong.
    ai_.registros.clear();
    logica.ComboConsChange(0);
    logica.SetEdtCons(QString(8200, QLatin1Char('9')).toStdString());
    logica.BtnOKClick();
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    EXPECT_EQ(logica.Dados().RecordCount(), 0);
  }
  // A lookup of one filter box: the employees.
  {
    ai_.registros.clear();
    TConsNovosLogic logica(dm_->TRPrinc(), ConfigConsFuncionario());
    TfrmConsNovos janela(logica);
    Mostra(janela);
    auto* filtro = janela.findChild<QLineEdit*>("edtFiltro");
    Cola(filtro, pagina);
    EXPECT_EQ(filtro->text(), "");
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    EXPECT_EQ(platform::ui::MotivoRecusa(filtro), "O campo Filtrar aceita no máximo 60 caracteres.");
    QTest::keyClicks(filtro, "MOTORISTA");
    QTest::keyClick(filtro, Qt::Key_Return);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(logica.Dados().RecordCount(), 1);
    logica.Filtra(pagina.toStdString());
    EXPECT_EQ(logica.Dados().RecordCount(), 0);
  }
  // A lookup by mode over its own words: the CFOP, in its "Palavra Chave" mode.
  {
    ai_.registros.clear();
    TConsNovoLogic logica(*dm_, ConfigConsCFOP());
    TFrmConsNovo janela(logica);
    Mostra(janela);
    auto* texto = janela.findChild<QLineEdit*>("EdtCons");
    Cola(texto, pagina);
    EXPECT_EQ(texto->text(), "");
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    EXPECT_FALSE(platform::ui::MotivoRecusa(texto).isEmpty());
    QTest::keyClicks(texto, "TRANSPORTE");
    QTest::keyClick(texto, Qt::Key_Return);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_GT(logica.Dados().RecordCount(), 0) << Ultima();
  }
  // The trips' products, by description: the column's 80 characters, never the engine's error.
  {
    ai_.registros.clear();
    TConsNovoLogic logica(*dm_, ConfigConsProdViagem());
    TFrmConsNovo janela(logica);
    Mostra(janela);
    logica.ComboConsChange(1);
    logica.SetEdtCons(pagina.toStdString());
    logica.BtnOKClick();
    EXPECT_TRUE(janela.isVisible());
    EXPECT_NE(Ultima().find("aceita no máximo 80 caracteres."), std::string::npos) << Ultima();
  }
}

TEST_F(Digitacao, WhatAHandlerOfARealWindowThrowsIsToldAndTheTypingKept) {
  auto janela = Abre(Tela::Cliente);
  Clica(*janela, "novo");
  Digita(*janela, {"edtRAZAO", "CLIENTE QUE FICA"});
  // A fault of the program's own, in a handler of the window's box.
  auto* fantasia = janela->findChild<QLineEdit*>("edtFANTASIA");
  QObject::connect(fantasia, &QLineEdit::textEdited, janela.get(),
                   [](const QString&) { throw std::runtime_error("falha no tratamento do campo"); });
  Digita(*janela, {"edtFANTASIA", "F"});
  ASSERT_FALSE(ai_.registros.empty());
  const auto& r = ai_.registros.back();
  EXPECT_EQ(r.tipo, "ERRO");
  EXPECT_EQ(r.titulo, "Erro: Emissor CT-e Halvorin");
  EXPECT_EQ(r.texto, "A operação não pôde ser concluída. A janela continua aberta com o que foi digitado.");
  EXPECT_EQ(r.detalhes, "falha no tratamento do campo");
  // The window, what was typed and the row being inserted are all there.
  EXPECT_TRUE(janela->isVisible());
  EXPECT_EQ(janela->findChild<QLineEdit*>("edtRAZAO")->text(), "CLIENTE QUE FICA");
  QObject::disconnect(fantasia, &QLineEdit::textEdited, janela.get(), nullptr);
  Digita(*janela, {"edtEND", "RUA DAS FLORES"});
  Clica(*janela, "gravar");
  EXPECT_EQ(Valor("SELECT NOME_CLI || '|' || ENDRES_CLI FROM CLIENTE WHERE NOME_CLI = 'CLIENTE QUE FICA'"),
            "CLIENTE QUE FICA|RUA DAS FLORES")
      << Ultima();
}

}  // namespace
