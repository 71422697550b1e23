#include "platform/ui/digitacao.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/aplicacao.h"
#include "platform/ui/recusa.h"

namespace platform::ui {

namespace {

constexpr const char* kPadrao = "dunel.padrao";
constexpr const char* kPorClique = "dunel.entrouPorClique";
// QLineEdit's own "no limit".
constexpr int kSemLimite = 32767;

struct TMascara {
  std::vector<bool> editavel;  // per position shown
  QChar branco = QLatin1Char(' ');
};

// The positions of a Qt input mask ("000\.000\.000\-00;_") that take a character.
TMascara LeMascara(const QString& mascara) {
  TMascara m;
  QString corpo = mascara;
  if (const int pv = mascara.indexOf(QLatin1Char(';')); pv >= 0) {
    corpo = mascara.left(pv);
    if (pv + 1 < mascara.size()) m.branco = mascara[pv + 1];
  }
  static const QString kEditaveis = QStringLiteral("AaNnXx90Dd#HhBb");
  bool escapado = false;
  for (const QChar c : corpo) {
    if (escapado) {
      m.editavel.push_back(false);
      escapado = false;
    } else if (c == QLatin1Char('\\')) {
      escapado = true;
    } else if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) {
      // case switches take no place
    } else {
      m.editavel.push_back(kEditaveis.contains(c));
    }
  }
  return m;
}

bool TemPadrao(const QLineEdit* e) {
  const QVariant p = e->property(kPadrao);
  return p.isValid() && !e->isModified() && !e->text().isEmpty() && e->text() == p.toString();
}

// The box has the caret in its window, itself or through the spin box it belongs to.
bool TemFoco(const QLineEdit* e) {
  const QWidget* f = e->window()->focusWidget();
  return f && (f == e || f == e->focusProxy());
}

QString Limpa(QString t) {
  t.remove(QLatin1Char('&'));
  t = t.trimmed();
  while (t.endsWith(QLatin1Char(':'))) t.chop(1);
  return t.trimmed();
}

QString RotuloNoLayout(QLayout* lay, QWidget* w) {
  if (!lay) return {};
  if (auto* f = qobject_cast<QFormLayout*>(lay)) {
    if (auto* l = qobject_cast<QLabel*>(f->labelForField(w))) return Limpa(l->text());
  } else if (auto* g = qobject_cast<QGridLayout*>(lay)) {
    if (const int i = g->indexOf(w); i >= 0) {
      int linha, coluna, linhas, colunas;
      g->getItemPosition(i, &linha, &coluna, &linhas, &colunas);
      if (coluna > 0)
        if (QLayoutItem* antes = g->itemAtPosition(linha, coluna - 1))
          if (auto* l = qobject_cast<QLabel*>(antes->widget())) return Limpa(l->text());
    }
  } else if (const int i = lay->indexOf(w); i > 0) {
    if (auto* l = qobject_cast<QLabel*>(lay->itemAt(i - 1)->widget())) return Limpa(l->text());
  }
  for (int i = 0; i < lay->count(); ++i)
    if (QLayout* filho = lay->itemAt(i)->layout())
      if (QString r = RotuloNoLayout(filho, w); !r.isEmpty()) return r;
  return {};
}

// What the box would hold with `entra` typed or pasted over its selection.
bool NaoCabe(const QLineEdit* e, const QString& entra) {
  if (entra.isEmpty() || e->isReadOnly() || !e->inputMask().isEmpty() || e->maxLength() >= kSemLimite) return false;
  // A date box typed over ("dunel.digitaPorCima") drops all it held.
  const int fica = e->property("dunel.digitaPorCima").toBool() ? 0 : e->text().size() - e->selectedText().size();
  return fica + entra.size() > e->maxLength();
}

// A box whose validator is its own rule of what it takes (digits only, a
// code's characters); those of spin and combo boxes belong to them.
const QValidator* Validador(const QLineEdit* e) {
  if (!e->validator() || e->isReadOnly() || !e->inputMask().isEmpty()) return nullptr;
  if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget())) return nullptr;
  return e->validator();
}

// What the box would hold with `entra` typed or pasted over its selection is
// no text of its validator.
bool NaoAceita(const QLineEdit* e, const QString& entra) {
  const QValidator* v = Validador(e);
  if (!v || entra.isEmpty()) return false;
  const int inicio = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  QString t = e->text();
  t.replace(inicio, static_cast<int>(e->selectedText().size()), entra);
  int pos = inicio + static_cast<int>(entra.size());
  return v->validate(t, pos) == QValidator::Invalid;
}

// Refuses in place, and says true, what the box cannot take: too long, or
// refused by its validator. A message box here would take the clerk's next keys.
bool Recusou(QLineEdit* e, const QString& entra) {
  if (NaoCabe(e, entra)) {
    RecusaTextoLongo(e, e->maxLength());
    return true;
  }
  if (!NaoAceita(e, entra)) return false;
  const QString campo = NomeDoCampo(e), quem = campo.isEmpty() ? "O campo" : "O campo " + campo;
  RecusaNaCaixa(e, entra.size() == 1 ? QStringLiteral("%1 não aceita \"%2\".").arg(quem, entra)
                                     : QStringLiteral("%1 não aceita o texto colado.").arg(quem));
  return true;
}

// The places a mask leaves to be typed ("000.000.000-00" has 11).
int LugaresDaMascara(const QString& mascara) {
  int n = 0;
  const QString m = mascara.section(';', 0, 0);
  for (qsizetype i = 0; i < m.size(); ++i) {
    if (m[i] == '\\') {
      ++i;
      continue;
    }
    if (QStringLiteral("AaNnXx90Dd#HhBb").contains(m[i])) ++n;
  }
  return n;
}

// A character typed into a masked box with no place left after the caret is
// refused in place, as past the end of any other box.
bool MascaraCheia(QLineEdit* e, QKeyEvent* k) {
  if (e->isReadOnly() || e->hasSelectedText() || (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
  const QString t = k->text();
  if (t.isEmpty() || !t.at(0).isPrint()) return false;
  if (e->cursorPosition() < e->displayText().size()) return false;
  RecusaTextoLongo(e, LugaresDaMascara(e->inputMask()));
  return true;
}

void ColaConferindo(QLineEdit* e, QClipboard::Mode modo) {
  if (Recusou(e, QGuiApplication::clipboard()->text(modo))) return;
  if (modo == QClipboard::Clipboard) e->paste();
  else e->insert(QGuiApplication::clipboard()->text(modo));
}

class FiltroDigitacao : public QObject {
public:
  using QObject::QObject;

  bool eventFilter(QObject* o, QEvent* ev) override {
    switch (ev->type()) {
      case QEvent::FocusIn:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::KeyPress:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
        break;
      default:
        return false;
    }
    auto* e = qobject_cast<QLineEdit*>(o);
    if (!e) return false;
    switch (ev->type()) {
      case QEvent::FocusIn: Entrou(e, static_cast<QFocusEvent*>(ev)->reason()); return false;
      case QEvent::MouseButtonPress: {
        // A window not yet active gives its box no focus event: the click
        // that lands in it enters it all the same. A proposed value is
        // chosen whole by a click also where the box already had the caret
        // (the login name focused as its window opens, a spin box).
        if (static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton && (!e->hasFocus() || TemPadrao(e)))
          e->setProperty(kPorClique, true);
        return false;
      }
      case QEvent::MouseButtonRelease: return Soltou(e, static_cast<QMouseEvent*>(ev));
      case QEvent::KeyPress: return Tecla(e, static_cast<QKeyEvent*>(ev));
      case QEvent::ContextMenu: return Menu(e, static_cast<QContextMenuEvent*>(ev));
      case QEvent::InputMethod: return Recusou(e, static_cast<QInputMethodEvent*>(ev)->commitString());
      default: return false;
    }
  }

private:
  static void Entrou(QLineEdit* e, Qt::FocusReason razao) {
    // A click places the caret only when it lands: seen at the release.
    if (razao == Qt::MouseFocusReason) {
      e->setProperty(kPorClique, true);
      return;
    }
    // Back from its own menu or a completer's list: the box is as it was left.
    if (razao == Qt::PopupFocusReason) return;
    if (!e->inputMask().isEmpty()) {
      if (PosicaoDigitacao(e) < e->cursorPosition()) e->setCursorPosition(PosicaoDigitacao(e));
    } else if (TemPadrao(e)) {
      e->selectAll();
    }
  }

  static bool Soltou(QLineEdit* e, QMouseEvent* m) {
    if (m->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !e->isReadOnly()) {
      // The X selection pasted by the middle button, checked like any paste.
      return Recusou(e, QGuiApplication::clipboard()->text(QClipboard::Selection));
    }
    if (m->button() != Qt::LeftButton) return false;
    const bool porClique = e->property(kPorClique).toBool();
    e->setProperty(kPorClique, QVariant());
    // A drag or a double click chose text: left as chosen.
    if (!TemFoco(e) || e->hasSelectedText()) return false;
    if (!e->inputMask().isEmpty()) {
      const int p = PosicaoDigitacao(e);
      if (e->cursorPosition() > p) e->setCursorPosition(p);
    } else if (porClique && TemPadrao(e)) {
      e->selectAll();
    }
    return false;
  }

  static bool Tecla(QLineEdit* e, QKeyEvent* k) {
    if (!e->inputMask().isEmpty()) return MascaraCheia(e, k);
    QString entra;
    if (k->matches(QKeySequence::Paste)) {
      entra = QGuiApplication::clipboard()->text();
    } else if (!(k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
      entra = k->text();
      if (entra.isEmpty() || !entra.at(0).isPrint()) return false;
    }
    return Recusou(e, entra);
  }

  static bool Menu(QLineEdit* e, QContextMenuEvent* c) {
    if (e->contextMenuPolicy() != Qt::DefaultContextMenu || e->isReadOnly() || !e->inputMask().isEmpty() ||
        (e->maxLength() >= kSemLimite && !Validador(e)))
      return false;
    // The box's own menu, with its "Colar" checked like the keys' paste.
    std::unique_ptr<QMenu> menu(e->createStandardContextMenu());
    for (QAction* a : menu->actions()) {
      // The paste entry is the one wired to the box's paste.
      const bool cola = QObject::disconnect(a, &QAction::triggered, e, &QLineEdit::paste) ||
                        QObject::disconnect(a, SIGNAL(triggered()), e, SLOT(paste()));
      if (cola) QObject::connect(a, &QAction::triggered, e, [e] { ColaConferindo(e, QClipboard::Clipboard); });
    }
    menu->exec(c->globalPos());
    return true;
  }
};

}  // namespace

void InstalaDigitacao(QApplication& app) {
  if (app.property("dunel.digitacao").toBool()) return;
  app.setProperty("dunel.digitacao", true);
  app.installEventFilter(new FiltroDigitacao(&app));
}

void ValorPadrao(QLineEdit* caixa, const QString& texto) {
  if (caixa->text() != texto) caixa->setText(texto);
  caixa->setModified(false);
  caixa->setProperty(kPadrao, texto);
}

void LimitaCaixa(QLineEdit* caixa, int maximo) {
  caixa->setMaxLength(maximo > 0 ? std::max(maximo, static_cast<int>(caixa->text().size())) : kSemLimite);
}

void RecusaTextoLongo(QWidget* caixa, int maximo) {
  // In place: a message box here would take the clerk's next keys.
  const QString campo = NomeDoCampo(caixa);
  RecusaNaCaixa(caixa, Avisos().textoLongo
                           ? QString::fromStdString(Avisos().textoLongo(campo.toStdString(), maximo))
                           : QStringLiteral("%1: no máximo %2 caracteres").arg(campo).arg(maximo));
}
void SemPadrao(QLineEdit* caixa) { caixa->setProperty(kPadrao, QVariant()); }

QString NomeDoCampo(const QWidget* caixa) {
  auto* w = const_cast<QWidget*>(caixa);
  if (const QVariant v = w->property("dunel.campo"); v.isValid()) return v.toString();
  if (!w->accessibleName().isEmpty()) return Limpa(w->accessibleName());
  if (QWidget* janela = w->window())
    for (QLabel* l : janela->findChildren<QLabel*>())
      if (l->buddy() == w) return Limpa(l->text());
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (QString r = RotuloNoLayout(p->layout(), w); !r.isEmpty()) return r;
    if (p->isWindow()) break;
  }
  return {};
}

int PosicaoDigitacao(const QLineEdit* caixa) {
  const TMascara m = LeMascara(caixa->inputMask());
  const QString visto = caixa->displayText();
  int primeira = -1, ultima = -1;
  for (int i = 0; i < static_cast<int>(m.editavel.size()) && i < visto.size(); ++i) {
    if (!m.editavel[static_cast<size_t>(i)]) continue;
    if (primeira < 0) primeira = i;
    if (visto[i] != m.branco) ultima = i;
  }
  if (ultima < 0) return primeira < 0 ? 0 : primeira;
  // A literal there (the "." of a CPF) takes no digit: the next blank does.
  int p = ultima + 1;
  while (p < static_cast<int>(m.editavel.size()) && !m.editavel[static_cast<size_t>(p)]) ++p;
  return p < static_cast<int>(m.editavel.size()) ? p : ultima + 1;
}

}  // namespace platform::ui
