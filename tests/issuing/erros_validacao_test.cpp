// The validation error viewer: alert lines as a tree per field, the two
// plain-word explanations, the raw text alone, and F10 on the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include "issuing/cte/erros_validacao.h"
#include "issuing/cte/frm_erros_validacao.h"

using app::TErrosValidacao;

// These tests drive the error viewer first as plain data and then as a Qt window. TErrosValidacao
// gets the alert lines and the raw failure text, and the tests read back its list, its tree, its
// memo text and whether the tree is to be shown. The form takes the same two strings, and its
// widgets are found by object name, so renaming one breaks the tests. The window tests need the
// form shown first, because visibility and geometry mean nothing on a hidden window.
TEST(ErrosValidacao, LinhasViramUmaEntradaPorCampoNaOrdemDasLinhas) {
  const std::string alertas =
      "/CTe/infCte/ide|ID1|cCT|Código numérico|Tamanho inválido\n"
      "/CTe/infCte/emit|ID2|IE|Inscrição Estadual|Não informado|resto ignorado\n"
      "/CTe/infCte/ide|ID3|cCT2|Código numérico|Valor repetido\n";
  // Lines one and three share the fourth part, "Código numérico", so three lines give two entries.
  // The repeat keeps the first one's place but replaces its message, TagID and Tag, hence ID3 and
  // cCT2 at index 0.
  TErrosValidacao v(alertas, "Falha na validação");
  ASSERT_EQ(v.Lista().size(), 2u);
  EXPECT_EQ(v.Lista()[0].NomeCampo, "Código numérico");
  EXPECT_EQ(v.Lista()[0].Mensagem, "Valor repetido");
  EXPECT_EQ(v.Lista()[0].TagID, "ID3");
  EXPECT_EQ(v.Lista()[0].Tag, "cCT2");
  EXPECT_EQ(v.Lista()[1].Mensagem, "Não informado");
  ASSERT_EQ(v.Arvore().size(), 2u);
  const auto& no = v.Arvore()[1];
  EXPECT_EQ(no.Campo, "Inscrição Estadual");
  EXPECT_TRUE(no.Expandido);
  ASSERT_EQ(no.Filhos.size(), 2u);
  EXPECT_EQ(no.Filhos[0].Campo, "Mensagem");
  EXPECT_EQ(no.Filhos[0].Detalhes, "Não informado");
  EXPECT_EQ(no.Filhos[1].Campo, "Dados Técnicos");
  EXPECT_FALSE(no.Filhos[1].Expandido);
  EXPECT_EQ(no.Filhos[1].Filhos[0].Campo, "TagID");
  EXPECT_EQ(no.Filhos[1].Filhos[0].Detalhes, "ID2");
  EXPECT_EQ(no.Filhos[1].Filhos[1].Detalhes, "IE");
  EXPECT_TRUE(v.ArvoreVisivel());
  // With alerts present the memo holds the raw text twice, each time ending in a newline, and then
  // the alert lines unchanged.
  EXPECT_EQ(v.Memo(), "Falha na validação\nFalha na validação\n" + alertas);
}

TEST(ErrosValidacao, SemAlertasTraduzOuMostraOTextoBruto) {
  struct Caso {
    const char* bruto;
    std::vector<std::string> campos;
  } casos[] = {
      {"element infCarga missing; element infDoc missing", {"Inf.Carga/Quantidades da Carga", "Inf. Documentos"}},
      {"falta infDoc", {"Inf. Documentos"}},
      {"Element 'xNome': too long", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.bruto);
    TErrosValidacao v("", c.bruto);
    std::vector<std::string> campos;
    for (const auto& e : v.Lista()) campos.push_back(e.NomeCampo);
    EXPECT_EQ(campos, c.campos);
    EXPECT_EQ(v.ArvoreVisivel(), !c.campos.empty());
    if (c.campos.empty()) {
      // With nothing recognised the memo is the raw text once, without the doubling seen when
      // there are alerts.
      EXPECT_EQ(v.Memo(), c.bruto);
    }
  }
}

TEST(ErrosValidacaoForm, F10AlternaArvoreEMemo) {
  // The second alert has no newline at its end and must still count as an entry.
  app::TfrmErrosValidacao frm(
      "/CTe/infCte/ide|ID1|CFOP|Código Fiscal de Operações e Prestações|Valor inválido\n"
      "/CTe/infCte/emit|ID2|IE|Inscrição Estadual do Emitente|Não informado",
      "erro");
  frm.show();
  auto* arvore = frm.findChild<QTreeWidget*>("vtErros");
  auto* memo = frm.findChild<QPlainTextEdit*>("mmoErros");
  ASSERT_TRUE(arvore && memo);
  ASSERT_EQ(arvore->topLevelItemCount(), 2);
  EXPECT_EQ(arvore->topLevelItem(0)->text(0).toStdString(), "Código Fiscal de Operações e Prestações");
  EXPECT_EQ(arvore->topLevelItem(0)->child(0)->text(1).toStdString(), "Valor inválido");
  EXPECT_EQ(arvore->headerItem()->text(1).toStdString(), "Detalhes");
  EXPECT_TRUE(arvore->isVisible());
  EXPECT_FALSE(memo->isVisible());
  QTest::keyClick(&frm, Qt::Key_F10);
  EXPECT_FALSE(arvore->isVisible());
  EXPECT_TRUE(memo->isVisible());
  QTest::keyClick(&frm, Qt::Key_F10);
  EXPECT_TRUE(arvore->isVisible());
  // Pictures are saved only when the variable is set and not empty. By now the second F10 has
  // brought the tree back, so that is what the picture shows.
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (!pasta.isEmpty()) {
    QDir().mkpath(QString::fromUtf8(pasta));
    frm.grab().save(QString::fromUtf8(pasta) + "/erros_validacao.png");
  }
}

// A refusal in the clerk's words fits the screen: the window no wider than a
// 1024-pixel screen, the message wrapped in its column, and the raw text's
// long XML lines wrapped in the memo.
TEST(ErrosValidacaoForm, TextosLongosQuebramECabemNaTela) {
  const std::string placa =
      "<MDFe><infMDFe><infModal><rodo><veicTracao><placa>|#06|placa|Placa do Veículo|O valor \"abc1d23\" não está "
      "no formato exigido. Corrija no cadastro do veículo, e envie de novo o manifesto para a autorização.";
  std::string bruto = "Falha na validação do Modal do Manifesto: 42\r\n";
  // The repeated XML has no spaces or line ends, making one very long line that the memo must
  // break by itself.
  for (int i = 0; i < 40; ++i) bruto += "<infModal_versaoModal=\"3.00\"><rodo><infANTT><RNTRC>1234567</RNTRC>";
  app::TfrmErrosValidacao frm(placa, bruto);
  frm.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
  EXPECT_LE(frm.width(), 1024);
  // The frame geometry includes the window's borders, which the plain width leaves out.
  EXPECT_LE(frm.frameGeometry().width(), frm.screen()->availableGeometry().width());
  auto* arvore = frm.findChild<QTreeWidget*>("vtErros");
  auto* memo = frm.findChild<QPlainTextEdit*>("mmoErros");
  ASSERT_TRUE(arvore && memo);
  QTreeWidgetItem* mensagem = arvore->topLevelItem(0)->child(0);
  EXPECT_EQ(mensagem->text(1).toStdString(),
            "O valor \"abc1d23\" não está no formato exigido. Corrija no cadastro do veículo, e envie de novo o "
            "manifesto para a autorização.");
  const int linha = arvore->fontMetrics().height();
  // A row at least two text lines high proves that the message wrapped instead of being cut off.
  EXPECT_GE(arvore->visualItemRect(mensagem).height(), 2 * linha);
  EXPECT_LE(arvore->visualItemRect(mensagem).right(), arvore->viewport()->width());
  EXPECT_EQ(arvore->horizontalScrollBar()->maximum(), 0);
  QTest::keyClick(&frm, Qt::Key_F10);
  ASSERT_TRUE(memo->isVisible());
  // The memo has only just become visible, so pending layout events run before its scroll range is
  // read; a maximum of 0 means nothing lies beyond the right edge.
  QApplication::processEvents();
  EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
}
