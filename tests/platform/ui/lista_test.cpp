// The list box typed into, alone in a window: what a typed text names, the
// order of the offers below it, and the refusal marked in place.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "platform/ui/lista.h"
#include "support/teclado.h"

namespace {

using platform::ui::TComboLista;
using platform::ui::TItemLista;

TItemLista Municipio(const QString& nome, const QString& uf, int codigo) {
  const QString c = QString::number(codigo);
  return {nome + " / " + uf + " - " + c, codigo, {nome, nome + " " + uf, c}};
}

class Lista : public ::testing::Test {
protected:
  void SetUp() override {
    auto* form = new QFormLayout(&janela_);
    caixa_ = new TComboLista(&janela_);
    proxima_ = new QLineEdit(&janela_);
    form->addRow("Município", caixa_);
    form->addRow("Outra", proxima_);
    caixa_->Enche({Municipio("BREJO DOS SANTOS", "PB", 2502904), Municipio("CAMPINAS", "SP", 3509502),
                   Municipio("SANTOS", "SP", 3548500), Municipio("SÃO PAULO", "SP", 3550308),
                   Municipio("BOM JESUS", "PI", 2201903), Municipio("BOM JESUS", "RS", 4302303)},
                  true);
    janela_.show();
    janela_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela_));
  }
  void Digita(const QString& texto) {
    caixa_->setFocus();
    caixa_->lineEdit()->selectAll();
    test_support::Digita(caixa_, texto);
  }
  QWidget janela_;
  TComboLista* caixa_ = nullptr;
  QLineEdit* proxima_ = nullptr;
};

// A text names an entry whole whatever its case, accents and punctuation:
// by the name, the name and state, the code or the text shown.
TEST_F(Lista, ATextTypedWholeNamesOneEntry) {
  struct Caso {
    const char* texto;
    QVariant chave;   // null: refused
    QString recusa;
  } casos[] = {
      {"campinas", 3509502, {}},
      {"Campinas / SP", 3509502, {}},
      {"campinas-sp", 3509502, {}},
      {"3548500", 3548500, {}},
      {"sao paulo", 3550308, {}},
      {"SAO PAULO / SP - 3550308", 3550308, {}},
      {"bom jesus rs", 4302303, {}},
      {"Santo", {}, platform::ui::MsgListaSemItem("Município", "Santo")},
      {"Bom Jesus", {}, platform::ui::MsgListaAmbigua("Município", "Bom Jesus")},
  };
  QSignalSpy escolhas(caixa_, &TComboLista::Escolhido);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    escolhas.clear();
    caixa_->Mostra(QVariant());
    Digita(QString::fromUtf8(c.texto));
    proxima_->setFocus();  // leaving it
    if (c.recusa.isEmpty()) {
      ASSERT_EQ(escolhas.count(), 1);
      EXPECT_EQ(escolhas.at(0).at(0), c.chave);
      EXPECT_EQ(caixa_->Chave(), c.chave);
      EXPECT_EQ(caixa_->currentText(), caixa_->itemText(caixa_->currentIndex()));
      EXPECT_TRUE(caixa_->Aviso().isEmpty());
    } else {
      EXPECT_EQ(escolhas.count(), 0);
      EXPECT_EQ(caixa_->currentText(), QString::fromUtf8(c.texto));  // kept, never the old choice
      EXPECT_EQ(caixa_->Aviso(), c.recusa);
      EXPECT_EQ(caixa_->Recusa(), c.recusa);
    }
  }
  // Emptied, it takes the empty entry.
  caixa_->Mostra(3509502);
  caixa_->setFocus();
  caixa_->lineEdit()->selectAll();
  QTest::keyClick(caixa_, Qt::Key_Backspace);
  QTest::keyClick(caixa_, Qt::Key_Return);
  EXPECT_TRUE(caixa_->Chave().isNull());
  EXPECT_TRUE(caixa_->Aviso().isEmpty());
}

// The offers: those that begin with the text first, then those that
// contain it, accents and case aside; the list closes as the caret leaves.
TEST_F(Lista, OffersBeginningBeforeContaining) {
  Digita("santos");
  QAbstractItemView* ofertas = caixa_->completer()->popup();
  ASSERT_TRUE(ofertas->isVisible());
  const auto* m = ofertas->model();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->index(0, 0).data().toString(), "SANTOS / SP - 3548500");
  EXPECT_EQ(m->index(1, 0).data().toString(), "BREJO DOS SANTOS / PB - 2502904");
  Digita("são");
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->index(0, 0).data().toString(), QString::fromUtf8("SÃO PAULO / SP - 3550308"));
  // Down and Enter take the offer marked.
  QTest::keyClick(ofertas, Qt::Key_Down);
  QTest::keyClick(ofertas, Qt::Key_Return);
  EXPECT_EQ(caixa_->Chave(), 3550308);
  Digita("campi");
  ASSERT_TRUE(ofertas->isVisible());
  proxima_->setFocus();
  EXPECT_FALSE(ofertas->isVisible());
  EXPECT_EQ(caixa_->Aviso(), platform::ui::MsgListaSemItem("Município", "campi"));
}

}  // namespace
