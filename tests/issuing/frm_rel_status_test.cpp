// The status report windows' bindings, offscreen, with pictures of the CT-e
// window and of a report's preview for people to look at.
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>

#include "issuing/relatorios/frm_rel_status.h"
#include "issuing_fixture.h"
#include "platform/report/test_tools.h"
#include "platform/ui/recusa.h"
#include "shell/relatorio_pdf.h"

namespace {

class RelStatusForm : public issuing_test::Banco {
protected:
  app::ScriptedAskInform ai;
  void Foto(QWidget& w, const QString& nome) {
    const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
    if (pasta.isEmpty()) return;
    std::filesystem::create_directories(pasta.toStdString());
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
  }
  void Digita(QLineEdit* e, const QString& t) {
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, t);
    QTest::keyClick(e, Qt::Key_Tab);
  }
};

TEST_F(RelStatusForm, CteWindowFiltersAndRunsToPdf) {
  std::filesystem::copy(std::string(DATA_TEST_SOURCE_DIR) + "/resources/Report", folder + "/Report");
  Exec("update CTE set DH_EMI = current_timestamp, ENVIO_STATUS_TRANSMITIDA = 'S' where COD = 1");
  app::TfrmRelStatus f(*dm, ai, app::TRelStatus::CTe);
  EXPECT_EQ(f.windowTitle(), "Relatório Status CTE por Período");
  f.show();
  // Leaving a box needs the window to hold the focus on a real display.
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  auto* ini = f.findChild<QDateEdit*>("edtDataIni");
  auto* codRem = f.findChild<QLineEdit*>("edtCodRemetente");
  auto* rem = f.findChild<QLineEdit*>("edtRemetente");
  ASSERT_TRUE(ini && codRem && rem);
  EXPECT_EQ(ini->date(), QDate::currentDate());
  EXPECT_EQ(codRem->text(), "0");
  EXPECT_EQ(rem->text(), "Todos");
  // Digits only in the code box; an unknown one is marked there and kept.
  Digita(codRem, "x9y");
  EXPECT_TRUE(ai.registros.empty());
  EXPECT_EQ(platform::ui::MotivoRecusa(codRem), "Remetente não cadastrado");
  EXPECT_EQ(codRem->text(), "9");
  EXPECT_EQ(rem->text(), "Todos");
  Digita(codRem, "1");
  EXPECT_EQ(rem->text(), "REMETENTE EXEMPLO SA");
  Foto(f, "relatorio_status_cte");
  std::string pdf = folder + "/cte.pdf";
  f.Logica().Saida = [&](platform::report::TTemplateReport& t, bool) { t.ExportPDF(pdf); };
  f.findChild<QPushButton*>("btnVisualizar")->click();
  const std::string txt = report_test::PdfText(pdf);
  EXPECT_NE(txt.find("1 - REMETENTE EXEMPLO SA"), std::string::npos) << txt;
  EXPECT_NE(txt.find("ENVIADO"), std::string::npos) << txt;
}

// A party code no customer has, left by a click into the next box: nothing
// opens, the code typed next goes into that box, the first keeps its code,
// marked with why. "Visualizar" then refuses it in a message, puts the caret
// there and runs no report.
TEST_F(RelStatusForm, AnUnknownPartyCodeIsMarkedAndRefusedByVisualizar) {
  std::filesystem::copy(std::string(DATA_TEST_SOURCE_DIR) + "/resources/Report", folder + "/Report");
  app::TfrmRelStatus f(*dm, ai, app::TRelStatus::CTe);
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  bool rodou = false;
  f.Logica().Saida = [&](platform::report::TTemplateReport&, bool) { rodou = true; };
  auto* codRem = f.findChild<QLineEdit*>("edtCodRemetente");
  auto* codDest = f.findChild<QLineEdit*>("edtCodDestinatario");
  ASSERT_TRUE(codRem && codDest);
  ai.registros.clear();
  QTest::mouseClick(codRem, Qt::LeftButton, {}, codRem->rect().center());
  QTest::keyClick(codRem, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(codRem, "777");
  QTest::mouseClick(codDest, Qt::LeftButton, {}, codDest->rect().center());
  QTest::keyClick(codDest, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(codDest, "1");
  EXPECT_TRUE(ai.registros.empty()) << ai.registros.front().texto;
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), codDest);
  EXPECT_EQ(codDest->text(), "1");
  EXPECT_EQ(codRem->text(), "777");
  EXPECT_EQ(platform::ui::MotivoRecusa(codRem), "Remetente não cadastrado");
  auto* visualizar = f.findChild<QPushButton*>("btnVisualizar");
  QTest::mouseClick(visualizar, Qt::LeftButton, {}, visualizar->rect().center());
  ASSERT_EQ(ai.registros.size(), 1u);
  EXPECT_EQ(ai.registros.back().texto, "Remetente não cadastrado");
  EXPECT_EQ(QApplication::focusWidget(), codRem);
  EXPECT_EQ(codRem->text(), "777");
  EXPECT_FALSE(rodou);
}

TEST_F(RelStatusForm, CteOsPreviewShows) {
  std::filesystem::copy(std::string(DATA_TEST_SOURCE_DIR) + "/resources/Report", folder + "/Report");
  Exec("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, DH_EMISS, MUN_INI, MUN_FIM, TOMADOR, VALOR_PREST, STATUS) "
       "values (1, 1, 1, 41, current_timestamp, 3550308, 3304557, 1, 350, 100)");
  app::TfrmRelStatus f(*dm, ai, app::TRelStatus::CTeOS);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.findChild<QLineEdit*>("edtCodRemetente"), nullptr);  // period only
  bool viu = false;
  // The report is drawn before the preview opens: a minute on a loaded machine.
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::function<void()> olha = [&] {
    auto* p = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (!p && std::chrono::steady_clock::now() < prazo) return QTimer::singleShot(50, olha);
    if (p) {
      viu = true;
      p->resize(1100, 700);
      Foto(*p, "relatorio_status_cteos_preview");
      p->reject();
    }
  };
  QTimer::singleShot(50, olha);
  f.findChild<QPushButton*>("btnVisualizar")->click();
  EXPECT_TRUE(viu);
  EXPECT_FALSE(dm->TRAux().InTransaction());
}

// A date typed whole goes in wherever a click left the caret, with or
// without the slashes, and the report covers that period.
TEST_F(RelStatusForm, PeriodBoxesTakeADateTypedWhole) {
  std::filesystem::copy(std::string(DATA_TEST_SOURCE_DIR) + "/resources/Report", folder + "/Report");
  app::TfrmRelStatus f(*dm, ai, app::TRelStatus::CTeOS);
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  auto* ini = f.findChild<QDateEdit*>("edtDataIni");
  auto* fim = f.findChild<QDateEdit*>("edtDataFim");
  ASSERT_TRUE(ini && fim);
  EXPECT_EQ(ini->text(), QDate::currentDate().toString("dd/MM/yyyy"));
  auto* linhaIni = ini->findChild<QLineEdit*>();
  QTest::mouseClick(linhaIni, Qt::LeftButton, {}, QPoint(linhaIni->width() - 4, linhaIni->height() / 2));
  QTest::keyClicks(ini, "01/12/2026");
  auto* linhaFim = fim->findChild<QLineEdit*>();
  QTest::mouseClick(linhaFim, Qt::LeftButton, {}, QPoint(linhaFim->width() / 2, linhaFim->height() / 2));
  QTest::keyClicks(fim, "31122026");
  QDate usadoIni, usadoFim;
  f.Logica().Saida = [&](platform::report::TTemplateReport&, bool) {
    usadoIni = f.Logica().edtDataIni;
    usadoFim = f.Logica().edtDataFim;
  };
  f.findChild<QPushButton*>("btnVisualizar")->click();
  EXPECT_EQ(usadoIni, QDate(2026, 12, 1));
  EXPECT_EQ(usadoFim, QDate(2026, 12, 31));
}

// "Imprimir" on a machine without a printer says so and offers the PDF.
TEST_F(RelStatusForm, PrintWithoutAPrinterOffersThePdf) {
  if (app::HaImpressora()) GTEST_SKIP() << "this machine has a printer";
  std::filesystem::copy(std::string(DATA_TEST_SOURCE_DIR) + "/resources/Report", folder + "/Report");
  Exec("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, DH_EMISS, MUN_INI, MUN_FIM, TOMADOR, VALOR_PREST, STATUS) "
       "values (1, 1, 1, 41, current_timestamp, 3550308, 3304557, 1, 350, 100)");
  app::TfrmRelStatus f(*dm, ai, app::TRelStatus::CTeOS);
  const std::string pdf = folder + "/status.pdf";
  std::string sugerido;
  f.Logica().EscolhePDF = [&](const std::string& s) {
    sugerido = s;
    return pdf;
  };
  f.show();
  QApplication::processEvents();
  ai.respostas = {true};
  f.findChild<QPushButton*>("btnImprimir")->click();
  ASSERT_GE(ai.registros.size(), 2u);
  EXPECT_EQ(ai.registros[0].tipo, "PERGUNTA");
  EXPECT_EQ(ai.registros[0].texto.rfind("Nenhuma impressora está instalada neste computador.", 0), 0u)
      << ai.registros[0].texto;
  EXPECT_EQ(ai.registros[1].texto, "Relatório salvo em " + pdf);
  EXPECT_NE(sugerido.find("StatusCTEOS_Periodo.pdf"), std::string::npos) << sugerido;
  const std::string txt = report_test::PdfText(pdf);
  EXPECT_NE(txt.find("AUTORIZADO"), std::string::npos) << txt;
  for (const auto& r : ai.registros) EXPECT_EQ(r.texto.find("Erro ao iniciar"), std::string::npos);
}

// Alt+F4 and the window's close both close a report window.
TEST_F(RelStatusForm, AltF4AndCloseEndTheWindow) {
  for (int modo = 0; modo < 2; ++modo) {
    app::TfrmRelStatus f(*dm, ai, app::TRelStatus::MDFe);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
    if (modo == 0) QTest::keyClick(f.findChild<QDateEdit*>("edtDataIni"), Qt::Key_F4, Qt::AltModifier);
    else f.close();
    EXPECT_FALSE(f.isVisible()) << modo;
  }
}

// A long party name stays readable (cut short rather than shrunk away) and
// the last column's title is whole on the page.
TEST_F(RelStatusForm, LongNamesStayReadableAndTheLastTitleIsWhole) {
  std::filesystem::copy(std::string(DATA_TEST_SOURCE_DIR) + "/resources/Report", folder + "/Report");
  Exec("update CLIENTE set NOME_CLI = 'TRANSPORTADORA E DISTRIBUIDORA DE CARGAS INTERESTADUAIS LTDA' where COD_CLI = 1");
  Exec("update CTE set DH_EMI = current_timestamp, ENVIO_STATUS_TRANSMITIDA = 'S', COD_REMETENTE = 1 where COD = 1");
  app::TfrmRelStatus f(*dm, ai, app::TRelStatus::CTe);
  const std::string pdf = folder + "/nomes.pdf";
  f.Logica().Saida = [&](platform::report::TTemplateReport& t, bool) { t.ExportPDF(pdf); };
  f.show();
  QApplication::processEvents();
  f.findChild<QPushButton*>("btnVisualizar")->click();
  bool achou = false;
  for (const auto& w : report_test::WordBoxes(pdf))
    if (w.text == "TRANSPORTADORA") {
      achou = true;
      EXPECT_GE(w.y1 - w.y0, 6.5) << "the name is drawn too small to read";
    }
  EXPECT_TRUE(achou);
  const std::string txt = report_test::PdfText(pdf);
  EXPECT_NE(txt.find("Vlr Serv."), std::string::npos) << txt;
}

}  // namespace
