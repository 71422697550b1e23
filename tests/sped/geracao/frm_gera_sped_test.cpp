// The generation screen offscreen: its period, a generation from the button
// with the window kept alive by the progress, and a second click that does
// nothing while the first runs. Saved as a picture in DUNEL_SCREENSHOTS.
#include "sped/frm_gera_sped.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include "platform/ui/campos.h"
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "sped/frm_resultado_sped.h"
#include "sped_banco.h"

namespace {

using namespace sped_teste;

void Foto(QWidget* w, const char* nome) {
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (pasta.isEmpty()) return;
  QDir().mkpath(QString::fromUtf8(pasta));
  const QString arquivo = QString::fromUtf8(pasta) + "/" + nome;
  ASSERT_TRUE(w->grab().save(arquivo)) << arquivo.toStdString();
}

TEST_F(SpedBanco, TelaGeraComProgressoEIgnoraSegundoClique) {
  // In April the screen offers March, the month to file.
  sped::TGeraSpedLogic logic(*dm_, ai_, pasta_, kCNPJ, [] { return EncodeDateTime(2024, 4, 15, 12, 0, 0); });
  sped::TfrmGeraSped tela(logic);
  std::vector<QString> pastasAbertas;
  tela.SetAbrePasta([&](const QString& p) { pastasAbertas.push_back(p); });
  tela.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela, 60000));
  EXPECT_EQ(tela.windowTitle(), "Geração de Sped");
  EXPECT_EQ(tela.size(), QSize(480, 204));
  EXPECT_EQ(tela.EdtIni()->ValorHora(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
  EXPECT_EQ(tela.EdtFim()->ValorHora()->date(), QDate(2024, 3, 31));
  EXPECT_EQ(tela.EdtFim()->ValorHora()->time().toString("HH:mm:ss"), "23:59:59");
  EXPECT_TRUE(tela.BtnGeraSpedEFD()->isDefault());
  // Nothing names a file before one is made.
  EXPECT_EQ(tela.LblStatus()->text(), "");
  Foto(&tela, "sped_geracao.png");

  // Timers fire during the generation (the window is never frozen); one of
  // them clicks again, and that click finds the screen busy.
  int disparos = 0;
  bool ocupado = false, desabilitado = false;
  QString statusDurante;
  QTimer relogio;
  relogio.setInterval(0);
  QObject::connect(&relogio, &QTimer::timeout, [&] {
    if (++disparos != 1) return;
    ocupado = logic.Gerando();
    desabilitado = !tela.BtnGeraSpedEFD()->isEnabled();
    statusDurante = tela.LblStatus()->text();
    tela.btnGeraSpedEFDClick();
    QTest::mouseClick(tela.BtnGeraSpedEFD(), Qt::LeftButton);
    tela.reject();  // Esc while generating leaves the screen open
  });
  relogio.start();
  // The end message: read it, copy it, open the folder, close it with OK.
  const QString arquivo = QString::fromStdString(pasta_) + "/SPED_EFD/11222333000181_SPEDEFD_150424120000.txt";
  QString mensagem, lista, copiado;
  bool listaSomenteLeitura = false, existiaNaMensagem = false;
  QTimer fim;
  fim.setInterval(10);
  QObject::connect(&fim, &QTimer::timeout, [&] {
    auto* d = qobject_cast<sped::TfrmResultadoSped*>(QApplication::activeModalWidget());
    if (!d) return;
    fim.stop();
    existiaNaMensagem = QFile::exists(arquivo);
    Foto(d, "sped_geracao_fim.png");
    mensagem = d->LblMensagem()->text();
    lista = d->MemAvisos()->toPlainText();
    listaSomenteLeitura = d->MemAvisos()->isReadOnly() && d->MemAvisos()->isVisible();
    QTest::mouseClick(d->BtnCopiar(), Qt::LeftButton);
    copiado = QGuiApplication::clipboard()->text();
    QTest::mouseClick(d->BtnAbrirPasta(), Qt::LeftButton);
    QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
  });
  fim.start();
  QTest::mouseClick(tela.BtnGeraSpedEFD(), Qt::LeftButton);
  relogio.stop();
  fim.stop();

  EXPECT_TRUE(existiaNaMensagem);
  EXPECT_TRUE(mensagem.startsWith("Arquivo gerado:\n" + arquivo + "\n\n")) << mensagem.toStdString();
  EXPECT_TRUE(listaSomenteLeitura);
  EXPECT_TRUE(lista.startsWith("CT-e OS série 2 nº 204 de 23/03/2024")) << lista.toStdString();
  EXPECT_TRUE(copiado.startsWith(arquivo + "\n\nCT-e OS série 2 nº 204")) << copiado.toStdString();
  EXPECT_EQ(pastasAbertas, std::vector<QString>{QString::fromStdString(pasta_) + "/SPED_EFD"});

  EXPECT_GE(disparos, 1);
  EXPECT_TRUE(ocupado);
  EXPECT_TRUE(desabilitado);
  EXPECT_EQ(statusDurante, "Iniciando Geração");
  // The only word about the file is the end message, once it is written.
  EXPECT_TRUE(ai_.registros.empty()) << ai_.registros[0].texto;
  EXPECT_TRUE(tela.isVisible());
  EXPECT_TRUE(tela.BtnGeraSpedEFD()->isEnabled());
  EXPECT_EQ(tela.LblStatus()->text(), "Concluido...");
  EXPECT_EQ(tela.PgStatus()->value(), tela.PgStatus()->maximum());
  efd_teste::ChecaArquivo(arquivo.toStdString());
  Foto(&tela, "sped_geracao_concluida.png");

  // Esc closes once it is done.
  QTest::keyClick(&tela, Qt::Key_Escape);
  EXPECT_FALSE(tela.isVisible());
}

}  // namespace
