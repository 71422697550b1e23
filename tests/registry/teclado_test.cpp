// What a clerk types reaches the row: each case opens the real window over
// a real embedded database, presses "Novo", types into its boxes with the
// keyboard (a mid-text insert among them), presses "Salvar" and reads the
// row back. A number or date that cannot be read is refused with a message
// naming the field, and nothing is saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "platform/ui/data_grid.h"
#include "platform/ui/lista.h"
#include "platform/ui/numeros.h"
#include "platform/ui/recusa.h"
#include "registry/frota/frm_cad_veiculos.h"
#include "registry/pessoas/frm_cad_cliente.h"
#include "registry/pessoas/frm_cad_funcionario.h"
#include "registry/viagens/frm_cad_viagem.h"
#include "busca_colada.h"
#include "registry_fixture.h"
#include "support/teclado.h"
#include "shell/dialogos/frm_dialog.h"

namespace {

using namespace registry;

// One box typed into: its text, then optionally Home, Right x3 and `meio`.
struct Tecla {
  const char* caixa;
  QString texto;
  QString meio = {};
};

enum class Tela { Cliente, Funcionario, Veiculo, Viagem };

struct Caso {
  const char* nome;
  Tela tela;
  std::vector<Tecla> teclas;
  const char* consulta;  // the saved row, as one text
  const char* esperado;  // "" when nothing may be saved
  QString recusa = {};   // the message shown, when a value is refused
};

class Teclado : public registry_test::Cadastro {
protected:
  std::unique_ptr<TfrmCadNovo> Abre(Tela t) {
    std::unique_ptr<TfrmCadNovo> w;
    switch (t) {
      case Tela::Cliente: w = std::make_unique<TfrmCadCliente>(*dm_, ai_); break;
      case Tela::Funcionario: w = std::make_unique<TfrmCadFuncionario>(*dm_, ai_); break;
      case Tela::Veiculo: w = std::make_unique<TfrmCadVeiculos>(*dm_, ai_); break;
      case Tela::Viagem: w = std::make_unique<TfrmCadViagem>(*dm_, ai_); break;
    }
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1100, 760);
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), 60000));
    return w;
  }
  void Digita(QWidget& janela, const Tecla& t) {
    auto* e = janela.findChild<QLineEdit*>(t.caixa);
    ASSERT_NE(e, nullptr) << t.caixa;
    // As a person retyping a box: all of it chosen, then typed over.
    e->setFocus(Qt::TabFocusReason);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, t.texto);
    if (!t.meio.isEmpty()) {
      QTest::keyClick(e, Qt::Key_Home);
      for (int i = 0; i < 3; ++i) QTest::keyClick(e, Qt::Key_Right);
      QTest::keyClicks(e, t.meio);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // The trips' window with vehicle 1 and cost centre 1 on file, a new trip
  // started and its origin and destination chosen from their lists.
  std::unique_ptr<TfrmCadNovo> NovaViagem() {
    Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
    Exec("INSERT INTO CENTRO_CUSTO (CODIGO, CONTA, DESCRICAO) VALUES (1, '302003', 'PEDAGIO')");
    auto janela = Abre(Tela::Viagem);
    QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
    for (const char* nome : {"cbOrigem", "cbDestino"}) {
      auto* c = janela->findChild<QComboBox*>(nome);
      c->setFocus();
      QTest::keyClick(c, Qt::Key_Down);
    }
    return janela;
  }
};

TEST_F(Teclado, WhatIsTypedIsWhatIsSaved) {
  Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
  const QString msgTara = platform::ui::MsgNumeroInvalido("Tara em KG", "8500abc");
  const QString msgPerc = platform::ui::MsgNumeroInvalido("% Imp.Renda CTe-Os", "abc");
  const QString msgData = platform::ui::MsgDataInvalida("Demissão", "31/02/2026");
  const Caso casos[] = {
      {"customer: masked CEP, mid-text insert, a Brazilian rate",
       Tela::Cliente,
       {{"edtRAZAO", "CLIENTE TECLADO"},
        {"edtEND", "Rua das Flores", "XY"},
        {"edtCEP", "13010000"},
        {"edtPERC_IMPOSTO_RENDA_CTOS", "1,5"}},
       "SELECT ENDRES_CLI || '|' || CEPRES_CLI || '|' || CAST(PERC_IMPOSTO_RENDA_CTOS AS NUMERIC(9, 2)) FROM CLIENTE "
       "WHERE NOME_CLI = 'CLIENTE TECLADO'",
       "RuaXY das Flores|13010-000|1.50"},
      {"customer: letters in the rate are refused",
       Tela::Cliente,
       {{"edtRAZAO", "CLIENTE RECUSADO"}, {"edtPERC_IMPOSTO_RENDA_CTOS", "abc"}},
       "SELECT NOME_CLI FROM CLIENTE WHERE NOME_CLI = 'CLIENTE RECUSADO'",
       "",
       msgPerc},
      {"employee: masked CPF, typed dates",
       Tela::Funcionario,
       {{"edtNOME_FUN", "JOAO DA SILVA"},
        {"edtCPF_FUN", "52998224725"},
        {"edtDATA_ADM_FUN", "02/01/2020"},
        {"edtDATA_DEM_FUN", "15/03/2024"},
        {"edtCEP_FUN", "13010000"}},
       "SELECT CPF_FUN || '|' || DATA_ADM_FUN || '|' || DATA_DEM_FUN || '|' || CEP_FUN FROM FUNCIONARIO",
       "529.982.247-25|2020-01-02|2024-03-15|13010-000"},
      {"employee: an impossible date is refused",
       Tela::Funcionario,
       {{"edtNOME_FUN", "MARIA"}, {"edtDATA_ADM_FUN", "02/01/2020"}, {"edtDATA_DEM_FUN", "31/02/2026"}},
       "SELECT NOME_FUN FROM FUNCIONARIO WHERE NOME_FUN = 'MARIA'",
       "",
       msgData},
      {"vehicle: thousands point, decimal comma",
       Tela::Veiculo,
       {{"edtPLACA", "XYZ9876"}, {"edtTARA_KG", "8.500"}, {"edtCAPACIDADE_KG", "25.000,5"}, {"edtCAPACIDADE_M3", "60,5"}},
       "SELECT CAST(TARA_KG AS NUMERIC(15, 2)) || '|' || CAST(CAPACIDADE_KG AS NUMERIC(15, 2)) || '|' || "
       "CAST(CAPACIDADE_M3 AS NUMERIC(15, 2)) FROM VEICULOS WHERE COD = 2",
       "8500.00|25000.50|60.50"},
      {"vehicle: letters in a weight are refused",
       Tela::Veiculo,
       {{"edtPLACA", "XYZ9876"}, {"edtTARA_KG", "8500abc"}},
       "SELECT PLACA FROM VEICULOS WHERE COD = 3",
       "",
       msgTara},
      // The layouts' plate: typed in lower case, stored in capitals; a letter
      // where the form has a digit is not taken there (it goes where the form
      // takes a letter), and the plate left with a blank is refused at the save.
      {"vehicle: a plate typed in lower case", Tela::Veiculo, {{"edtPLACA", "abc1d23"}},
       "SELECT PLACA FROM VEICULOS WHERE UPPER(PLACA) = 'ABC1D23'", "ABC1D23"},
      {"vehicle: a plate of no form of the layout", Tela::Veiculo, {{"edtPLACA", "qrsw987"}},
       "SELECT COUNT(*) FROM VEICULOS WHERE UPPER(PLACA) STARTING WITH 'QRS'", "0",
       platform::ui::MsgIncompleto("Placa", "QRSW98")},
      {"employee: the phones take their masks", Tela::Funcionario,
       {{"edtNOME_FUN", "ANA FONE"}, {"edtTEL_FUN", "1933334444"}, {"edtCEL_FUN", "19999998888"}},
       "SELECT TEL_FUN || '|' || CEL_FUN FROM FUNCIONARIO WHERE NOME_FUN = 'ANA FONE'",
       "(19) 3333-4444|(19) 99999-8888"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ai_.registros.clear();
    auto janela = Abre(c.tela);
    QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
    for (const auto& t : c.teclas) Digita(*janela, t);
    QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
    EXPECT_EQ(Valor(c.consulta), c.esperado) << Ultima();
    if (c.recusa.isEmpty()) {
      EXPECT_EQ(janela->Logic().DSPadrao().State(), platform::db::TDataSetState::dsBrowse) << Ultima();
    } else {
      EXPECT_EQ(Ultima(), "INFO|Murvalta|" + c.recusa.toStdString());
      janela->Logic().cancelarClick();
    }
  }
}

TEST_F(Teclado, TextsLongerThanTheirColumnAreRefusedAtTyping) {
  auto janela = Abre(Tela::Funcionario);
  QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
  auto* obs = janela->findChild<QLineEdit*>("edtOBS");
  ASSERT_NE(obs, nullptr);
  obs->setFocus();
  QTest::keyClicks(obs, QString(120, 'A'));
  EXPECT_EQ(obs->text(), QString(100, 'A'));  // the column holds 100
}

// At full speed, as a clerk who does not look at the screen: a text past
// its box's end (or what is no number), then a click into the next box at
// its middle and its text. Nothing opens while he types, the next box holds
// what he typed there, and "Salvar" stores both, or, for a number that
// cannot be read, refuses naming it and puts the caret there.
TEST_F(Teclado, PastTheEndThenAClickIntoTheNextBoxAndItsText) {
  app::TLigaAvisos avisos(ai_);
  struct Linha {
    const char* nome;
    Tela tela;
    const char* caixa;
    QString texto;
    QString marca;  // what the box says of it
    const char* proxima;
    QString textoProxima;
    const char* mostrado;  // what the next box then shows
    const char* consulta;
    const char* esperado;
    bool recusada = false;  // "Salvar" refuses with the same words
  };
  const Linha linhas[] = {
      {"customer: Razão Social, then the CPF", Tela::Cliente, "edtRAZAO", "CLIENTE VELOZ " + QString(56, 'X'),
       "O campo Razão Social aceita no máximo 60 caracteres.", "edtCPF", "529.982.247-25", "529.982.247-25",
       "SELECT CHAR_LENGTH(NOME_CLI) || '|' || CNPJ_CLI FROM CLIENTE WHERE NOME_CLI STARTING WITH 'CLIENTE VELOZ'",
       "60|529.982.247-25"},
      {"employee: the name, then the CPF", Tela::Funcionario, "edtNOME_FUN", "MOTORISTA VELOZ " + QString(50, 'Y'),
       "O campo Nome do Funcionário aceita no máximo 60 caracteres.", "edtCPF_FUN", "52998224725", "529.982.247-25",
       "SELECT CHAR_LENGTH(NOME_FUN) || '|' || CPF_FUN FROM FUNCIONARIO", "60|529.982.247-25"},
      {"vehicle: the plate, then the tare", Tela::Veiculo, "edtPLACA", "ABC1D2345", "O campo Placa aceita no máximo 7 caracteres.",
       "edtTARA_KG", "8.500", "8.500", "SELECT PLACA || '|' || CAST(TARA_KG AS NUMERIC(15, 2)) FROM VEICULOS",
       "ABC1D23|8500.00"},
      {"vehicle: letters in the tare, then the capacity", Tela::Veiculo, "edtTARA_KG", "8500abc",
       platform::ui::MsgNumeroInvalido("Tara em KG", "8500abc"), "edtCAPACIDADE_KG", "25.000", "25.000",
       "SELECT COUNT(*) FROM VEICULOS", "0", true},
  };
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.nome);
    Exec("DELETE FROM VEICULOS");
    ai_.registros.clear();
    auto janela = Abre(l.tela);
    QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
    auto* e = janela->findChild<QLineEdit*>(l.caixa);
    auto* proxima = janela->findChild<QLineEdit*>(l.proxima);
    ASSERT_TRUE(e && proxima);
    QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
    QTest::keyClicks(e, l.texto);
    QTest::mouseClick(proxima, Qt::LeftButton, {}, proxima->rect().center());
    QTest::keyClicks(proxima, l.textoProxima);
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), proxima);
    EXPECT_EQ(proxima->text(), l.mostrado);
    EXPECT_EQ(platform::ui::MotivoRecusa(e), l.marca);
    QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
    EXPECT_EQ(Valor(l.consulta), l.esperado) << Ultima();
    if (!l.recusada) {
      EXPECT_EQ(janela->Logic().DSPadrao().State(), platform::db::TDataSetState::dsBrowse) << Ultima();
      EXPECT_EQ(platform::ui::MotivoRecusa(e), "");  // saved: the row as stored, nothing refused
    } else {
      EXPECT_EQ(Ultima(), "INFO|Murvalta|" + l.marca.toStdString());
      EXPECT_EQ(QApplication::focusWidget(), e);
      janela->Logic().cancelarClick();
    }
  }
}

// A list box clicked into at its middle opens nothing; what is typed there
// (a state, a city) is taken whole when the next box is clicked, though the
// offers below it are open, and the keys typed into that box stay in it. The
// clicks come through the window, as the window system delivers them.
TEST_F(Teclado, AListClickedIntoTakesTheTypedEntryAndTheNextBoxItsKeys) {
  app::TLigaAvisos avisos(ai_);
  struct Linha {
    const char* nome;
    Tela tela;
    std::vector<Tecla> antes;
    const char* lista;
    QString texto;
    const char* proxima;
    QString textoProxima;
    const char* consulta;
    const char* esperado;  // "" when nothing may be saved
    QString recusa = {};
  };
  const Linha linhas[] = {
      {"employee: the state, then the mobile below the offers", Tela::Funcionario, {{"edtNOME_FUN", "ANA ESTADO"}},
       "cbEST_FUN", "sp", "edtCEL_FUN", "19999998888",
       "SELECT COALESCE(EST_FUN, '-') || '|' || COALESCE(CEL_FUN, '-') FROM FUNCIONARIO WHERE NOME_FUN = 'ANA ESTADO'",
       "SP|(19) 99999-8888"},
      {"customer: the city, then the street above it", Tela::Cliente, {{"edtRAZAO", "CLIENTE CIDADE"}}, "edtIBGE",
       "campinas", "edtEND", "Rua das Flores",
       "SELECT CODIGO_IBGE || '|' || ENDRES_CLI FROM CLIENTE WHERE NOME_CLI = 'CLIENTE CIDADE'", "3509502|Rua das Flores"},
      {"vehicle: the state, then the tare", Tela::Veiculo, {{"edtPLACA", "ABC1D23"}}, "cbUF_LICENCIADO", "mg",
       "edtTARA_KG", "8500",
       "SELECT UF_LICENCIADO || '|' || CAST(TARA_KG AS NUMERIC(15, 2)) FROM VEICULOS WHERE PLACA = 'ABC1D23'",
       "MG|8500.00"},
      {"vehicle: no such state", Tela::Veiculo, {{"edtPLACA", "XYZ9876"}}, "cbUF_LICENCIADO", "zz", "edtTARA_KG",
       "8500", "SELECT COUNT(*) FROM VEICULOS WHERE PLACA = 'XYZ9876'", "0",
       platform::ui::MsgListaSemItem("UF", "zz")},
  };
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.nome);
    ai_.registros.clear();
    auto janela = Abre(l.tela);
    QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
    for (const auto& t : l.antes) Digita(*janela, t);
    auto* lista = janela->findChild<QComboBox*>(l.lista);
    auto* proxima = janela->findChild<QLineEdit*>(l.proxima);
    ASSERT_TRUE(lista && proxima);
    const auto clica = [&janela](QWidget* w) {
      QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, {}, w->mapTo(janela.get(), w->rect().center()));
    };
    clica(lista);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), l.texto);
    // The offers below the box (none for a text that names nothing), shown
    // by the window system, hold the mouse.
    QWidget* ofertas = QApplication::activePopupWidget();
    EXPECT_EQ(ofertas != nullptr, l.recusa.isEmpty());
    if (ofertas) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(ofertas));
      QTest::qWaitFor([ofertas] { return ofertas->isActiveWindow(); }, 500);
    }
    clica(proxima);
    QTest::keyClicks(QApplication::focusWidget(), l.textoProxima);
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    EXPECT_EQ(QApplication::focusWidget(), proxima);
    EXPECT_EQ(platform::ui::MotivoRecusa(lista), l.recusa);
    QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
    EXPECT_EQ(Valor(l.consulta), l.esperado) << Ultima();
    if (l.recusa.isEmpty()) {
      EXPECT_EQ(janela->Logic().DSPadrao().State(), platform::db::TDataSetState::dsBrowse) << Ultima();
    } else {
      EXPECT_EQ(Ultima(), "INFO|Murvalta|" + l.recusa.toStdString());
      janela->Logic().cancelarClick();
    }
  }
}

// A page pasted into the list's filter and into its search, on the column
// first shown and on one clicked: each box refuses it in place, "Filtrar"
// and the search then work on what the boxes hold, and the list and its
// toolbar stay as they were, with no error of the database.
TEST_F(Teclado, APagePastedIntoTheFilterAndTheSearchLeavesTheListUsable) {
  app::TLigaAvisos avisos(ai_);
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) VALUES (1, 'J', 'CLIENTE FILTRADO')");
  Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
  Exec("INSERT INTO FUNCIONARIO (COD_FUN, NOME_FUN, DATA_ADM_FUN) VALUES (1, 'MOTORISTA UM', '2020-01-02')");
  struct Linha {
    Tela tela;
    int coluna;  // the title clicked first; -1 none
    int limite;
  };
  const Linha linhas[] = {
      {Tela::Cliente, -1, 20}, {Tela::Cliente, 1, 60}, {Tela::Veiculo, 2, 7}, {Tela::Funcionario, 1, 60},
  };
  for (const auto& l : linhas) {
    SCOPED_TRACE(std::to_string(static_cast<int>(l.tela)) + " column " + std::to_string(l.coluna));
    ai_.registros.clear();
    auto janela = Abre(l.tela);
    registry_test::ColaPaginaNaBusca(*janela, l.coluna, l.limite, ai_);
  }
}

// The trip and its entry, on a machine whose own locale is C (as this one is).
TEST_F(Teclado, TripDatesAndEntryNumbersOnACLocale) {
  // The process's default locale comes back however the test ends.
  struct Devolve {
    QLocale antes;
    ~Devolve() { QLocale::setDefault(antes); }
  } devolve;
  QLocale::setDefault(QLocale::c());
  auto janela = NovaViagem();
  auto& v = static_cast<TfrmCadViagem&>(*janela).Viagem();
  Digita(*janela, {"edtDataSaida", "01/02/2026"});
  Digita(*janela, {"edtDATA_RETORNO", "19122026"});
  Digita(*janela, {"edtVeiculo", "1"});
  Digita(*janela, {"edtKM_INICIAL", "15.200"});
  QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
  ASSERT_EQ(v.QViagem().State(), platform::db::TDataSetState::dsBrowse) << Ultima();
  EXPECT_EQ(Valor("SELECT DATA_SAIDA || '|' || DATA_RETORNO || '|' || KM_INICIAL FROM VIAGEM"),
            "2026-02-01|2026-12-19|15200");
  EXPECT_EQ(janela->findChild<QLineEdit*>("edtDATA_RETORNO")->text(), "19/12/2026");

  ASSERT_TRUE(v.ItemInserindo());
  Digita(*janela, {"edtConta", "302003"});
  auto* quantidade = janela->findChild<QWidget*>("edtQuantidade");
  auto* valor = janela->findChild<QWidget*>("edtValor");
  EXPECT_EQ(quantidade->findChild<QLineEdit*>()->text(), "0,000");
  EXPECT_EQ(valor->findChild<QLineEdit*>()->text(), "0,00");
  for (auto [w, texto] : {std::pair{quantidade, "350,5"}, std::pair{valor, "2.103,00"}}) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, texto);
  }
  QTest::mouseClick(janela->findChild<QPushButton*>("btnSalvar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT CAST(QUANTIDADE AS NUMERIC(15, 3)) || '|' || CAST(VALOR AS NUMERIC(15, 2)) FROM ITENS_VIAGEM"),
            "350.500|2103.00") << Ultima();
}

// "Salvar" clicked (or F6 pressed) with the caret still in the last box
// typed: that box is read like every other. The boxes before it are typed
// and left with Tab; a date is typed straight after a click into the middle
// of the box holding its default. A half-filled mask is refused with the
// field's name, a two-digit year falls in the century nearest to today.
TEST_F(Teclado, SalvarRightAfterTypingReadsTheBoxStillBeingTyped) {
  Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
  enum class Salva { Mouse, F6 };
  struct Linha {
    const char* nome;
    Tela tela;
    std::vector<Tecla> antes;  // each left with Tab
    Tecla ultima;              // "Salvar" right after it
    bool clique;               // the last box entered by a click at its middle, not by Tab
    Salva salva;
    const char* consulta;
    const char* esperado;
    QString recusa = {};
  };
  const Linha linhas[] = {
      {"employee: half a CPF, then the mouse on Salvar", Tela::Funcionario, {{"edtNOME_FUN", "ANA CPF"}},
       {"edtCPF_FUN", "5299822"}, false, Salva::Mouse, "SELECT COUNT(*) FROM FUNCIONARIO", "0",
       platform::ui::MsgIncompleto("CPF", "%1")},
      {"customer: half a CEP, then F6", Tela::Cliente, {{"edtRAZAO", "CLIENTE CEP"}}, {"edtCEP", "1301"}, false,
       Salva::F6, "SELECT COUNT(*) FROM CLIENTE WHERE NOME_CLI = 'CLIENTE CEP'", "0",
       platform::ui::MsgIncompleto("CEP", "%1")},
      {"employee: a two-digit year of last century", Tela::Funcionario, {{"edtNOME_FUN", "ANA 99"}},
       {"edtDATA_ADM_FUN", "01/01/99"}, true, Salva::Mouse, "SELECT CAST(DATA_ADM_FUN AS VARCHAR(10)) FROM FUNCIONARIO", "1999-01-01"},
      {"employee: six digits and F6", Tela::Funcionario, {{"edtNOME_FUN", "ANA 50"}}, {"edtDATA_ADM_FUN", "311250"},
       true, Salva::F6, "SELECT CAST(DATA_ADM_FUN AS VARCHAR(10)) FROM FUNCIONARIO WHERE NOME_FUN = 'ANA 50'", "1950-12-31"},
      {"trip: a departure typed over today's", Tela::Viagem, {{"edtVeiculo", "1"}}, {"edtDataSaida", "01022026"}, true,
       Salva::Mouse, "SELECT CAST(DATA_SAIDA AS VARCHAR(10)) FROM VIAGEM", "2026-02-01"},
      {"trip: the vehicle's code, then F6", Tela::Viagem, {}, {"edtVeiculo", "1"}, true, Salva::F6,
       "SELECT COD_VEICULO FROM VIAGEM", "1"},
  };
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.nome);
    Exec("DELETE FROM VIAGEM");
    ai_.registros.clear();
    auto janela = Abre(l.tela);
    QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
    if (l.tela == Tela::Viagem)
      for (const char* nome : {"cbOrigem", "cbDestino"}) {
        auto* c = janela->findChild<QComboBox*>(nome);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Down);
      }
    for (const auto& t : l.antes) Digita(*janela, t);
    auto* e = janela->findChild<QLineEdit*>(l.ultima.caixa);
    ASSERT_NE(e, nullptr);
    if (l.clique) {
      QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
    } else {
      e->setFocus(Qt::TabFocusReason);
    }
    QTest::keyClicks(e, l.ultima.texto);
    ASSERT_EQ(QApplication::focusWidget(), e);
    auto& ds = janela->Logic().DSPadrao();
    if (l.salva == Salva::Mouse) {
      QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
    } else {
      QTest::keyClick(e, Qt::Key_F6);
      // F6 clicks "Salvar" a moment later: wait for the save or its refusal.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return ds.State() == platform::db::TDataSetState::dsBrowse || !ai_.registros.empty(); }, 3000));
    }
    EXPECT_EQ(Valor(l.consulta), l.esperado) << Ultima();
    if (l.recusa.isEmpty()) {
      EXPECT_EQ(ds.State(), platform::db::TDataSetState::dsBrowse) << Ultima();
    } else {
      // A half-filled mask is quoted as the box holds it.
      const QString recusa = l.recusa.contains("%1") ? l.recusa.arg(e->text()) : l.recusa;
      EXPECT_EQ(Ultima(), "INFO|Murvalta|" + recusa.toStdString());
      EXPECT_EQ(QApplication::focusWidget(), e);
      janela->Logic().cancelarClick();
    }
  }
}

// A value the window proposes (the odometer a chosen vehicle brings, a new
// entry's quantity and value) is typed over when its box is clicked at its
// middle, also where the box already had the caret; what was typed is
// stored. A final odometer below the initial one is refused naming both.
TEST_F(Teclado, AProposedValueClickedAtItsMiddleIsTypedOver) {
  auto janela = NovaViagem();
  auto& v = static_cast<TfrmCadViagem&>(*janela).Viagem();
  auto clicaEDigita = [&](const char* nome, const QString& texto) {
    auto* w = janela->findChild<QWidget*>(nome);
    ASSERT_NE(w, nullptr) << nome;
    // A spin box is clicked where a person clicks it: in its text.
    auto* e = qobject_cast<QLineEdit*>(w) ? w : w->findChild<QLineEdit*>();
    QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
    QTest::keyClicks(e, texto);
  };
  Digita(*janela, {"edtVeiculo", "1"});
  EXPECT_EQ(janela->findChild<QLineEdit*>("edtKM_INICIAL")->text(), "0");  // the vehicle has no trip yet
  clicaEDigita("edtKM_INICIAL", "120500");
  clicaEDigita("edtKM_FINAL", "121030");
  QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT KM_INICIAL || '|' || KM_FINAL FROM VIAGEM"), "120500|121030") << Ultima();
  ASSERT_EQ(v.QViagem().State(), platform::db::TDataSetState::dsBrowse) << Ultima();
  ASSERT_TRUE(v.ItemInserindo());
  Digita(*janela, {"edtConta", "302003"});
  clicaEDigita("edtQuantidade", "350,5");
  clicaEDigita("edtValor", "2.103,00");
  QTest::mouseClick(janela->findChild<QPushButton*>("btnSalvar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT CAST(QUANTIDADE AS NUMERIC(15, 3)) || '|' || CAST(VALOR AS NUMERIC(15, 2)) FROM ITENS_VIAGEM"),
            "350.500|2103.00")
      << Ultima();
  QTest::mouseClick(janela->findChild<QToolButton*>("alterar"), Qt::LeftButton);
  ai_.registros.clear();
  Digita(*janela, {"edtKM_FINAL", "120400"});
  QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
  EXPECT_EQ(Ultima(),
            "CAIXA|Emissor de CT-e Halvorin Informática|O KM Final (120.400) é menor que o KM Inicial (120.500).");
  EXPECT_EQ(QApplication::focusWidget(), janela->findChild<QWidget*>("edtKM_FINAL"));
  EXPECT_EQ(Valor("SELECT KM_INICIAL || '|' || KM_FINAL FROM VIAGEM"), "120500|121030");
}

// A trip's entry: what is typed into its quantity and value is stored as
// typed or refused with the field's name, never cut to the box's limit or
// read as its last readable part; "Salvar" is clicked right after typing.
TEST_F(Teclado, TripEntryNumbersAreStoredAsTypedOrRefused) {
  auto janela = NovaViagem();
  auto& v = static_cast<TfrmCadViagem&>(*janela).Viagem();
  Digita(*janela, {"edtVeiculo", "1"});
  QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
  ASSERT_EQ(v.QViagem().State(), platform::db::TDataSetState::dsBrowse) << Ultima();
  struct Caso {
    QString quantidade, valor;
    const char* esperado;  // the entries stored, as one text
    QString recusa = {};
  };
  const Caso casos[] = {
      {"10", "-5", "", platform::ui::MsgNumeroInvalido("Valor", "-5")},
      {"10", "1 234,00", "", platform::ui::MsgNumeroInvalido("Valor", "1 234,00")},
      {"2000000000", "50", "", platform::ui::MsgNumeroInvalido("Quantidade", "2000000000")},
      {"45,5", "1.234,00", "45.500|1234.00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor.toStdString() + " " + c.quantidade.toStdString());
    ai_.registros.clear();
    if (!v.ItemEditando()) QTest::mouseClick(janela->findChild<QPushButton*>("btnIncluiItem"), Qt::LeftButton);
    ASSERT_TRUE(v.ItemInserindo());
    Digita(*janela, {"edtConta", "302003"});
    for (auto [nome, texto] : {std::pair{"edtQuantidade", c.quantidade}, std::pair{"edtValor", c.valor}}) {
      auto* w = janela->findChild<QWidget*>(nome);
      QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
      QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(w, texto);
    }
    QTest::mouseClick(janela->findChild<QPushButton*>("btnSalvar"), Qt::LeftButton);
    EXPECT_EQ(Valor("SELECT LIST(CAST(QUANTIDADE AS NUMERIC(15, 3)) || '|' || CAST(VALOR AS NUMERIC(15, 2))) "
                    "FROM ITENS_VIAGEM"),
              c.esperado)
        << Ultima();
    if (!c.recusa.isEmpty()) {
      EXPECT_EQ(Ultima(), "INFO|Murvalta|" + c.recusa.toStdString());
      EXPECT_TRUE(v.ItemEditando());
    }
  }
}

// "Busca Fina": a click on the column's title, then letters typed one by one
// into the box; the grid stands on the first row whose column begins with
// them and shows it, and the edit page shows that customer. Rows past those
// read, a row among those a far search skipped, a row read at the start, and
// a text no row begins with (the grid stays).
TEST_F(Teclado, BuscaFinaMovesToTheFirstMatchAsLettersAreTyped) {
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) SELECT N, 'J', "
       "CASE WHEN N = 700 THEN '  recuado ' || N ELSE 'CLIENTE ' || N END "
       "FROM (SELECT ROW_NUMBER() OVER () AS N FROM (SELECT FIRST 40 1 AS X FROM MUNICIPIOS) A "
       "CROSS JOIN (SELECT FIRST 25 1 AS X FROM MUNICIPIOS) B)");
  auto janela = Abre(Tela::Cliente);
  auto* grade = janela->findChild<platform::ui::DataGrid*>("VisualizaConsulta");
  auto* busca = janela->findChild<QLineEdit*>("Localizar");
  ASSERT_TRUE(grade && busca);
  QHeaderView* titulos = grade->horizontalHeader();
  QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                    QPoint(titulos->sectionViewportPosition(1) + 4, titulos->height() / 2));
  EXPECT_EQ(busca->placeholderText(), "Nome");
  struct Passo {
    int apaga;  // Backspaces first
    const char* teclas;
    int codigo;  // where the grid stands
    const char* nome;
  };
  const Passo passos[] = {
      {0, "CLIENTE 99", 99, "CLIENTE 99"},   {0, "9", 999, "CLIENTE 999"}, {11, "recuado", 700, "  recuado 700"},
      {7, "cliente 5", 5, "CLIENTE 5"},      {0, "01", 501, "CLIENTE 501"}, {0, "X", 501, "CLIENTE 501"},
  };
  busca->setFocus();
  for (const Passo& p : passos) {
    SCOPED_TRACE(p.teclas);
    for (int i = 0; i < p.apaga; ++i) QTest::keyClick(busca, Qt::Key_Backspace);
    QTest::keyClicks(busca, p.teclas);
    QApplication::processEvents();
    const int linha = grade->CurrentRow();
    ASSERT_GE(linha, 0);
    EXPECT_EQ(grade->model()->data(grade->model()->index(linha, 0)).toString(), QString::number(p.codigo));
    EXPECT_EQ(grade->model()->data(grade->model()->index(linha, 1)).toString(), p.nome);
    EXPECT_TRUE(grade->viewport()->rect().intersects(grade->visualRect(grade->currentIndex())));  // in sight
    EXPECT_EQ(janela->findChild<QLineEdit*>("edtRAZAO")->text(), p.nome);
  }
}

}  // namespace

// The customer's city and country are list boxes: an entry typed whole (the
// name in any case, without accents, with the state, the code) is the choice
// on Tab, Enter or "Salvar" clicked at once; a name that names none is kept,
// marked in its box, and refused by the save with the field's name, nothing
// saved, neither empty nor the earlier city.
TEST_F(Teclado, AListBoxTakesWhatIsTypedWhole) {
  using test_support::Saida;
  struct Linha {
    const char* nome;
    const char* caixa;
    QString texto;
    Saida saida;
    const char* esperado;  // the saved customer's column, "" when none is saved
    QString recusa = {};
  };
  const Linha linhas[] = {
      {"A", "edtIBGE", "Campinas", Saida::Tab, "3509502"},
      {"B", "edtIBGE", "Campinas / SP", Saida::Enter, "3509502"},
      {"C", "edtIBGE", "3550308", Saida::Enter, "3550308"},
      {"D", "edtIBGE", "sao paulo", Saida::Salvar, "3550308"},
      {"E", "cbPais", "brasil", Saida::Tab, "1058"},
      {"F", "edtIBGE", "Campinaz", Saida::Tab, "", platform::ui::MsgListaSemItem("Cidade", "Campinaz")},
      {"G", "edtIBGE", "Bom Jesus", Saida::Salvar, "", platform::ui::MsgListaAmbigua("Cidade", "Bom Jesus")},
  };
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.texto.toStdString());
    ai_.registros.clear();
    auto janela = Abre(Tela::Cliente);
    QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
    const QString razao = QString("CLIENTE LISTA ") + l.nome;
    Digita(*janela, {"edtRAZAO", razao});
    auto* caixa = janela->findChild<platform::ui::TComboLista*>(l.caixa);
    ASSERT_NE(caixa, nullptr);
    test_support::DigitaNaLista(caixa, l.texto, l.saida, nullptr);
    if (!l.recusa.isEmpty() && l.saida != Saida::Salvar) {
      EXPECT_TRUE(ai_.registros.empty()) << Ultima();  // no dialog while typing
      EXPECT_EQ(caixa->Aviso(), l.recusa);
    }
    QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
    const std::string coluna = QString(l.caixa) == "cbPais" ? "COD_PAIS" : "CODIGO_IBGE";
    EXPECT_EQ(Valor("SELECT " + coluna + " FROM CLIENTE WHERE NOME_CLI = '" + razao.toStdString() + "'"), l.esperado)
        << Ultima();
    EXPECT_EQ(caixa->currentText(), l.recusa.isEmpty() ? caixa->itemText(caixa->currentIndex()) : l.texto);
    if (!l.recusa.isEmpty()) {
      EXPECT_EQ(Ultima(), "INFO|Murvalta|" + l.recusa.toStdString());
      EXPECT_EQ(QApplication::focusWidget(), caixa);
      janela->Logic().cancelarClick();
    }
  }
}

// The trip's origin and destination, typed by name and state and by code.
TEST_F(Teclado, TripOriginAndDestinationAreTypedWhole) {
  using test_support::Saida;
  Exec("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
  auto janela = Abre(Tela::Viagem);
  QTest::mouseClick(janela->findChild<QToolButton*>("novo"), Qt::LeftButton);
  test_support::DigitaNaLista(janela->findChild<platform::ui::TComboLista*>("cbOrigem"), "campinas sp", Saida::Tab,
                              nullptr);
  test_support::DigitaNaLista(janela->findChild<platform::ui::TComboLista*>("cbDestino"), "3548500", Saida::Enter,
                              nullptr);
  Digita(*janela, {"edtVeiculo", "1"});
  QTest::mouseClick(janela->findChild<QToolButton*>("gravar"), Qt::LeftButton);
  EXPECT_EQ(Valor("SELECT ORIGEM || '|' || DESTINO FROM VIAGEM"), "3509502|3548500") << Ultima();
}
