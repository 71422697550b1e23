// Numbers and dates as typed by a clerk, on any machine locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>

#include "platform/ui/aplicacao.h"
#include "platform/ui/campos.h"
#include "platform/ui/ligacoes.h"
#include "platform/ui/numeros.h"
#include "platform/ui/recusa.h"

namespace {

using namespace platform::ui;

struct CasoNumero {
  const char* texto;
  std::optional<double> esperado;
  TFormatoNumero formato;
};

TEST(Numeros, ReadsWhatBraziliansTypeAndRefusesTheRest) {
  const TFormatoNumero dois{2, 13, false}, tres{3, 13, false}, inteiro{0, 13, false}, neg{2, 13, true},
      curto{2, 11, false};
  const CasoNumero casos[] = {
      {"60,5", 60.5, dois},        {"8.500", 8500, dois},        {"8.500,00", 8500, dois},
      {"1234,5", 1234.5, dois},    {"1234.5", 1234.5, dois},     {"0.75", 0.75, dois},
      {"1.5", 1.5, dois},          {"  2.103,00 ", 2103, dois},  {"1.234.567,89", 1234567.89, dois},
      {"350,5", 350.5, tres},      {"12.345", 12345, inteiro},   {",5", 0.5, dois},
      {"1234.567", 1234.567, tres}, {"0.750", 0.75, tres},       {"-3,5", -3.5, neg},
      {"1,500", 1.5, dois},  // trailing zeros are no extra decimals
      {"", std::nullopt, dois},          {"abc", std::nullopt, dois},     {"8500abc", std::nullopt, dois},
      {"12abc,5x", std::nullopt, dois},  {"1,234.56", std::nullopt, dois}, {"1.234.5", std::nullopt, dois},
      {"1.23,4", std::nullopt, dois},    {"1,2,3", std::nullopt, dois},   {"1,234", std::nullopt, dois},
      {"-3,5", std::nullopt, dois},      {"12 345", std::nullopt, dois},  {"1e5", std::nullopt, dois},
      {"99999999999999999999", std::nullopt, curto}, {"123456789012", std::nullopt, curto},
      {"12345678901", 12345678901.0, curto}, {"8.500,5", std::nullopt, inteiro},
  };
  for (const auto& c : casos) {
    const auto v = LeNumero(QString::fromUtf8(c.texto), c.formato);
    ASSERT_EQ(v.has_value(), c.esperado.has_value()) << c.texto;
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.esperado) << c.texto;
    }
  }
}

TEST(Numeros, ShowsTheBrazilianWay) {
  EXPECT_EQ(MostraNumero(8500, 2), "8.500,00");
  EXPECT_EQ(MostraNumero(1500.5, 3), "1.500,500");
  EXPECT_EQ(MostraNumero(1234567.891, 2), "1.234.567,89");
  EXPECT_EQ(MostraNumero(0, 2), "0,00");
  EXPECT_EQ(MostraNumero(-0.001, 2), "0,00");
  EXPECT_EQ(MostraNumero(-2.5, 1), "-2,5");
  EXPECT_EQ(MostraNumeroEdicao(8500.5, 2), "8500,50");
  const TFormatoNumero peso{3, 13, false, 0};
  EXPECT_EQ(MostraNumero(8500, peso), "8.500");
  EXPECT_EQ(MostraNumero(8500.5, peso), "8.500,5");
  EXPECT_EQ(MostraNumero(60.5, TFormatoNumero{2, 13, false, 2}), "60,50");
  // What is shown reads back as the same number.
  for (double v : {0.0, 0.5, 60.5, 8500.0, 2103.0, 1234567.89})
    EXPECT_DOUBLE_EQ(*LeNumero(MostraNumero(v, 2)), v);
}

TEST(Datas, TypedWithOrWithoutSlashesAndImpossibleOnesRefused) {
  const std::pair<const char*, QDate> boas[] = {
      {"19/12/2026", {2026, 12, 19}}, {"19122026", {2026, 12, 19}}, {"1/2/2026", {2026, 2, 1}},
      {"01/02/2026", {2026, 2, 1}},   {"19/12/26", {2026, 12, 19}}, {"191226", {2026, 12, 19}},
      {"29/02/2024", {2024, 2, 29}},  {" 15/03/2024 ", {2024, 3, 15}},
  };
  for (const auto& [t, d] : boas) EXPECT_EQ(LeData(t), d) << t;
  for (const char* t : {"", "31/02/2026", "29/02/2026", "32/01/2026", "00/01/2026", "19/13/2026", "1912202",
                        "19-12-2026", "ab/cd/efgh", "19/12/202", "19/12/2026/1", "17/11/1858"})
    EXPECT_FALSE(LeData(t).has_value()) << t;
  EXPECT_EQ(MostraData({2026, 12, 19}), "19/12/2026");
  EXPECT_EQ(MostraData({}), "");
}

// Two digits of a year: the century that puts the date nearest to today,
// never more than 20 years ahead of it.
TEST(Datas, TwoDigitYearsFallInTheCenturyNearestToToday) {
  const QDate hoje(2026, 12, 18);
  const std::pair<const char*, QDate> casos[] = {
      {"01/01/99", {1999, 1, 1}},   {"311250", {1950, 12, 31}}, {"01/01/30", {2030, 1, 1}},
      {"18/12/46", {2046, 12, 18}}, {"19/12/46", {1946, 12, 19}}, {"19/12/26", {2026, 12, 19}},
      {"01/01/2099", {2099, 1, 1}},  // four digits are the year typed
  };
  for (const auto& [t, d] : casos) EXPECT_EQ(LeData(t, hoje), d) << t;
  // Late in a century the next one is near.
  EXPECT_EQ(LeData("01/01/05", QDate(2090, 6, 1)), QDate(2105, 1, 1));
  EXPECT_FALSE(LeData("29/02/99", hoje).has_value());  // no such day in 1999 (nor in 2099)
}

TEST(Datas, DateAndTimeOrTheDateAloneKeepingTheTime) {
  const QTime fimDoDia(23, 59, 59, 999);
  const std::pair<const char*, QDateTime> boas[] = {
      {"31/12/2026 23:59:59", {{2026, 12, 31}, {23, 59, 59}}},
      {"31122026235959", {{2026, 12, 31}, {23, 59, 59}}},
      {"311220262359", {{2026, 12, 31}, {23, 59}}},
      {"01/02/2026 08:30", {{2026, 2, 1}, {8, 30}}},
      {"31122026", {{2026, 12, 31}, fimDoDia}},
      {"31/12/2026", {{2026, 12, 31}, fimDoDia}},
  };
  for (const auto& [t, d] : boas) EXPECT_EQ(LeDataHora(t, fimDoDia), d) << t;
  for (const char* t : {"", "31/11/2026 10:00", "31/12/2026 25:00", "31/12/2026 10", "3112202623", "ab"})
    EXPECT_FALSE(LeDataHora(t, fimDoDia).has_value()) << t;
  EXPECT_EQ(MostraDataHora({{2026, 12, 31}, fimDoDia}), "31/12/2026 23:59:59");
}

TEST(Numeros, MessagesNameTheField) {
  EXPECT_EQ(MsgNumeroInvalido("Tara em KG", "8500abc"),
            "O valor \"8500abc\" não é um número válido para o campo \"Tara em KG\".");
  EXPECT_EQ(MsgDataInvalida("Demissão", "31/02/2026"), "\"31/02/2026\" não é uma data válida para o campo \"Demissão\".");
  EXPECT_EQ(MsgIncompleto("CPF", "529.982.2-"),
            "\"529.982.2-\" está incompleto no campo \"CPF\": preencha-o todo ou deixe-o vazio.");
}

// The boxes, typed into.
TEST(Campos, NumberBoxFormatsOnLeavingAndRefusesLetters) {
  QWidget janela;
  auto* n = new TEditNumero("Capacidade em M3", {2, 13, false}, &janela);
  auto* outro = new QLineEdit(&janela);
  n->move(0, 0);
  outro->move(0, 40);
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
  n->setFocus();
  QTest::keyClicks(n, "8500,5");
  outro->setFocus();
  EXPECT_EQ(n->text(), "8.500,50");
  EXPECT_EQ(MotivoRecusa(n), "");
  n->setFocus();
  n->clear();
  QTest::keyClicks(n, "8500abc");
  outro->setFocus();
  EXPECT_EQ(n->text(), "8500abc");  // kept, never turned into a number
  // Marked in place, and the focus went where the clerk put it.
  EXPECT_EQ(MotivoRecusa(n), MsgNumeroInvalido("Capacidade em M3", "8500abc"));
  EXPECT_EQ(n->toolTip(), MotivoRecusa(n));
  EXPECT_TRUE(outro->hasFocus());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(n->Valido());
  // Mended, the mark goes.
  n->setFocus();
  QTest::keyClick(n, Qt::Key_Backspace);
  EXPECT_EQ(MotivoRecusa(n), "");
  EXPECT_EQ(n->toolTip(), "");
}

TEST(Campos, DateBoxTakesEightDigits) {
  QWidget janela;
  auto* d = new TEditData("Data Retorno", &janela);
  auto* outro = new QLineEdit(&janela);
  outro->move(0, 40);
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
  d->setFocus();
  QTest::keyClicks(d, "19122026");
  outro->setFocus();
  EXPECT_EQ(d->text(), "19/12/2026");
  EXPECT_EQ(d->Valor(), QDate(2026, 12, 19));
  // No such day: kept and marked in place, the focus where the clerk put it.
  d->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(d, "31022026");
  outro->setFocus();
  EXPECT_EQ(d->text(), "31022026");
  EXPECT_EQ(MotivoRecusa(d), MsgDataInvalida("Data Retorno", "31022026"));
  EXPECT_TRUE(outro->hasFocus());
}

// A date box takes the whole date typed over it: after Tab, after a click
// anywhere in it, after a double click; keys that move the caret edit in place.
TEST(Campos, DateBoxTakesTheWholeDateTypedOverIt) {
  QWidget janela;
  auto* d = new TEditData("Data Saída", &janela);
  auto* outro = new QLineEdit(&janela);
  outro->move(0, 40);
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
  enum class Entra { Tab, Clique, DuploClique };
  for (Entra entra : {Entra::Tab, Entra::Clique, Entra::DuploClique}) {
    d->SetValor({2026, 12, 18});
    outro->setFocus();
    const QPoint meio = d->rect().center();
    if (entra == Entra::Tab) d->setFocus(Qt::TabFocusReason);
    else QTest::mouseClick(d, Qt::LeftButton, {}, meio);
    if (entra == Entra::DuploClique) QTest::mouseDClick(d, Qt::LeftButton, {}, meio);
    QTest::keyClicks(d, "01022026");
    outro->setFocus();
    EXPECT_EQ(d->text(), "01/02/2026") << static_cast<int>(entra);
  }
  d->setFocus(Qt::TabFocusReason);
  QTest::keyClick(d, Qt::Key_End);
  QTest::keyClick(d, Qt::Key_Backspace);
  QTest::keyClicks(d, "7");
  EXPECT_EQ(d->text(), "01/02/2027");
}

// The one binding: a box writes what it reads as it is typed, never an
// unreadable text; a reload within the row keeps such a text in its box, a
// new row shows the field; before a save the box is read and refused with the
// field's name, and takes the focus.
TEST(Ligacoes, WritesWhatIsReadKeepsWhatIsNotAndRefusesItBeforeASave) {
  QWidget janela;
  auto* n = new TEditNumero("Valor da Carga", {2, 13, false, 2}, &janela);
  auto* cep = new QLineEdit(&janela);
  cep->setInputMask("00000\\-000");
  cep->move(0, 40);
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
  QVariant valor = 1234.5, textoCep;
  int escritas = 0;
  std::vector<std::pair<QString, QWidget*>> recusas;
  TLigacoes l;
  l.Recusa = [&](const QString& m, QWidget* w) {
    recusas.push_back({m, w});
    w->setFocus();
  };
  l.Numero(n, {"CARGA_VALOR", [&] { return valor; }, [&](const QVariant& v) { valor = v, ++escritas; }, {}});
  l.Texto(cep, "CEP", {"CEP", [&] { return textoCep; }, [&](const QVariant& v) { textoCep = v; }, {}});
  l.Carrega();
  EXPECT_EQ(n->text(), "1.234,50");
  n->setFocus();
  n->selectAll();
  QTest::keyClicks(n, "85a");
  EXPECT_EQ(valor.toDouble(), 85.0);  // "8" and "85" were read; "85a" is not written
  EXPECT_EQ(escritas, 2);
  l.Atualiza();
  EXPECT_EQ(n->text(), "85a");  // kept for the save to refuse
  EXPECT_FALSE(l.Confere());
  ASSERT_EQ(recusas.size(), 1u);
  EXPECT_EQ(recusas[0].first, MsgNumeroInvalido("Valor da Carga", "85a"));
  EXPECT_EQ(QApplication::focusWidget(), n);
  QTest::keyClick(n, Qt::Key_Backspace);
  cep->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(cep, "1301");
  EXPECT_FALSE(MascaraIncompleta(*n));
  EXPECT_TRUE(MascaraIncompleta(*cep));
  EXPECT_FALSE(l.Confere());
  EXPECT_EQ(recusas.back().first, MsgIncompleto("CEP", "1301-"));
  QTest::keyClicks(cep, "0000");
  EXPECT_TRUE(l.Confere());
  EXPECT_EQ(textoCep.toString(), "13010-000");
  EXPECT_EQ(valor.toDouble(), 85.0);
  valor = QVariant();
  l.Carrega();  // another row
  EXPECT_EQ(n->text(), "");
}

// A value only shown, never typed, stays as the field holds it: rounded to the
// box's decimals, put into its mask or shown without its time, it is entered
// and left by Tab and the save reads every box. A date and time in a text box
// reads as a Brazilian reads it.
TEST(Ligacoes, AValueOnlyShownStaysAsStored) {
  QWidget janela;
  auto* antes = new QLineEdit(&janela);
  auto* n = new TEditNumero("Peso", {2, 13, false, 2}, &janela);
  auto* placa = new QLineEdit(&janela);
  placa->setInputMask(">AAA9N99;_");
  auto* data = new TEditData("Saída", &janela);
  auto* emissao = new QLineEdit(&janela);
  emissao->setReadOnly(true);
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
  QVariant peso = 1234.56789, textoPlaca = "abc-1234", saida = QDateTime(QDate(2026, 12, 18), QTime(2, 15, 18));
  int escritas = 0;
  auto conta = [&](QVariant& campo) { return [&](const QVariant& v) { campo = v, ++escritas; }; };
  TLigacoes l;
  l.Numero(n, {"PESO", [&] { return peso; }, conta(peso), {}});
  l.Texto(placa, "Placa", {"PLACA", [&] { return textoPlaca; }, conta(textoPlaca), {}});
  l.Data(data, {"SAIDA", [&] { return saida; }, conta(saida), {}});
  l.Texto(emissao, "Emissão", {"EMISSAO", [&] { return saida; }, conta(saida), {}});
  l.Carrega();
  EXPECT_EQ(n->text(), "1.234,57");
  EXPECT_EQ(placa->text(), "ABC1234");
  EXPECT_EQ(data->text(), "18/12/2026");
  EXPECT_EQ(emissao->text(), "18/12/2026 02:15:18");
  antes->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(l.Confere());
  EXPECT_EQ(escritas, 0);
  EXPECT_EQ(peso.toDouble(), 1234.56789);
  EXPECT_EQ(textoPlaca.toString(), "abc-1234");
  EXPECT_EQ(saida.toDateTime(), QDateTime(QDate(2026, 12, 18), QTime(2, 15, 18)));
}

TEST(Campos, SpinBoxIgnoresTheMachineLocale) {
  // The process's default locale comes back however the test ends.
  struct Devolve {
    QLocale antes;
    ~Devolve() { QLocale::setDefault(antes); }
  } devolve;
  QLocale::setDefault(QLocale::c());
  TSpinNumero s("Valor", 2);
  s.setRange(0, 1e9);
  s.show();
  s.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&s, 60000));
  s.setFocus();
  EXPECT_EQ(s.text(), "0,00");
  s.selectAll();
  QTest::keyClicks(&s, "2.103,00");
  s.interpretText();
  EXPECT_DOUBLE_EQ(s.value(), 2103.0);
  EXPECT_EQ(s.text(), "2.103,00");
  QTest::keyClicks(&s, "x");
  EXPECT_EQ(MotivoRecusa(&s), MsgNumeroInvalido("Valor", "2.103,00x"));
  EXPECT_EQ(s.text(), "2.103,00");
  EXPECT_DOUBLE_EQ(s.value(), 2103.0);
}

TEST(Aplicacao, WheelOverAnUnfocusedComboLeavesIt) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // The filter hung on the application is taken off at the end, for the next test.
  const QObjectList antes = app->children();
  RodaSoComFoco(*app);
  QObjectList novos;
  for (QObject* o : app->children())
    if (!antes.contains(o)) novos << o;
  struct Tira {
    QObjectList& novos;
    ~Tira() { qDeleteAll(novos); }
  } tira{novos};
  QWidget janela;
  auto* c = new QComboBox(&janela);
  c->addItems({"Rodoviário", "Aéreo", "Aquaviário"});
  auto* e = new QLineEdit(&janela);
  e->move(0, 50);
  janela.show();
  janela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&janela, 60000));
  e->setFocus();
  QWheelEvent roda(QPointF(5, 5), c->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(c, &roda);
  EXPECT_EQ(c->currentIndex(), 0);
  EXPECT_FALSE(c->hasFocus());
  c->setFocus();
  QWheelEvent roda2(QPointF(5, 5), c->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(c, &roda2);
  EXPECT_EQ(c->currentIndex(), 1);
}

}  // namespace

#include <QHeaderView>
#include <QStandardItemModel>

#include "platform/ui/data_grid.h"

namespace {

// Headers and long keys are shown whole.
TEST(DataGridBR, ColumnsFitTheirHeaderAndContent) {
  QStandardItemModel m(0, 2);
  m.setHorizontalHeaderLabels({"Quantidade de Medida", "Chave"});
  platform::ui::DataGrid g;
  g.horizontalHeader()->setStretchLastSection(false);
  g.setModel(&m);
  g.resize(300, 200);
  g.show();
  const QString chave = "35261211222333000181550010000012341000012345";
  auto* q = new QStandardItem;
  q->setData(1500.5, Qt::EditRole);
  m.appendRow({q, new QStandardItem(chave)});
  QApplication::processEvents();
  const QFontMetrics fm(g.font());
  EXPECT_GE(g.columnWidth(0), fm.horizontalAdvance("Quantidade de Medida"));
  EXPECT_GE(g.columnWidth(1), fm.horizontalAdvance(chave));
}

}  // namespace
