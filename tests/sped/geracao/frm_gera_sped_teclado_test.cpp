// The period typed as a clerk types it: a click into the box (or a double
// click), the whole date typed over what it held, wherever the caret landed;
// the file is then made for that period, or an impossible date is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "sped/frm_gera_sped.h"
#include "sped/frm_resultado_sped.h"
#include "platform/ui/numeros.h"
#include "sped_banco.h"

namespace {

using namespace sped_teste;

QLineEdit* Caixa(QWidget* w) {
  auto* e = qobject_cast<QLineEdit*>(w);
  return e ? e : w->findChild<QLineEdit*>();
}

// Where a person's click lands: the control under the middle of the box.
void Clica(QWidget* w, bool duplo) {
  QWidget* alvo = w->childAt(w->rect().center());
  if (!alvo) alvo = w;
  const QPoint meio = alvo->mapFrom(w, w->rect().center());
  if (duplo) {
    QTest::mouseClick(alvo, Qt::LeftButton, {}, meio);
    QTest::mouseDClick(alvo, Qt::LeftButton, {}, meio);
  } else {
    QTest::mouseClick(alvo, Qt::LeftButton, {}, meio);
  }
}

TEST_F(SpedBanco, PeriodTypedOverTheDefaultsWhereverTheCaretLands) {
  // In mid-December the screen offers November: 01/11/2026 00:00:00 to 30/11/2026 23:59:59.
  sped::TGeraSpedLogic logic(*dm_, ai_, pasta_, kCNPJ, [] { return EncodeDateTime(2026, 12, 15, 12, 0, 0); });
  sped::TfrmGeraSped tela(logic);
  tela.show();
  tela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tela, 60000));
  auto* ini = tela.findChild<QWidget*>("edtIni");
  auto* fim = tela.findChild<QWidget*>("edtFim");
  ASSERT_TRUE(ini && fim);
  ASSERT_EQ(Caixa(fim)->text(), "30/11/2026 23:59:59");
  struct Caso {
    const char* nome;
    QWidget* caixa;
    bool duplo;
    QString texto;
    QString mostra;  // after Tab
  } casos[] = {
      {"the whole date and time over the end", fim, false, "31/12/2026 23:59:59", "31/12/2026 23:59:59"},
      {"its digits over the end", fim, false, "30122026235959", "30/12/2026 23:59:59"},
      {"a date alone keeps the end's time", fim, false, "31122026", "31/12/2026 23:59:59"},
      {"eight digits after one click on the start", ini, false, "01122026", "01/12/2026 00:00:00"},
      {"after a double click, never into the time", ini, true, "02122026", "02/12/2026 00:00:00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Clica(c.caixa, c.duplo);
    QTest::keyClicks(c.caixa, c.texto);
    QTest::keyClick(c.caixa, Qt::Key_Tab);
    EXPECT_EQ(Caixa(c.caixa)->text(), c.mostra);
  }

  // "SPED Fiscal" right after typing: the file is of the period typed.
  Clica(ini, false);
  QTest::keyClicks(ini, "01122026");
  Clica(fim, false);
  QTest::keyClicks(fim, "31122026");
  QTimer fecha;
  fecha.setInterval(10);
  QObject::connect(&fecha, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<sped::TfrmResultadoSped*>(QApplication::activeModalWidget())) d->accept();
  });
  fecha.start();
  QTest::mouseClick(tela.findChild<QPushButton*>("btnGeraSpedEFD"), Qt::LeftButton);
  const QString arquivo = QString::fromStdString(pasta_) + "/SPED_EFD/11222333000181_SPEDEFD_151226120000.txt";
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
  const QByteArray abertura = f.readLine();
  EXPECT_TRUE(abertura.startsWith("|0000|") && abertura.contains("|0|01122026|31122026|")) << abertura.toStdString();

  // An impossible date stops the generation with a word naming the field.
  ai_.registros.clear();
  tela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tela, 60000));
  Clica(fim, false);
  QTest::keyClicks(fim, "31/11/2026");
  QTest::mouseClick(tela.findChild<QPushButton*>("btnGeraSpedEFD"), Qt::LeftButton);
  ASSERT_FALSE(ai_.registros.empty());
  EXPECT_EQ(QString::fromStdString(ai_.registros.back().texto),
            platform::ui::MsgDataInvalida("Data Final", "31/11/2026"));
  for (const auto& r : ai_.registros) EXPECT_NE(r.tipo, "CAIXA") << r.texto;  // no file-name box: nothing was made
  fecha.stop();
}

}  // namespace
