#include "platform/ui/ligacoes.h"

#include <cmath>

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

#include "platform/ui/campos.h"
#include "platform/ui/lista.h"
#include "platform/ui/recusa.h"
#include "platform/ui/digitacao.h"

namespace platform::ui {

namespace {

bool Igual(const QVariant& a, const QVariant& b) {
  if (a.isNull() || !a.isValid() || b.isNull() || !b.isValid())
    return (a.isNull() || !a.isValid()) == (b.isNull() || !b.isValid());
  return a.toString() == b.toString();
}

// The places of a mask and what fills them: '0', '9', 'A', ... are places;
// '\' escapes a literal; '>', '<', '!' change case and take no place.
struct TMascara {
  int lugares = 0, preenchidos = 0;
};

TMascara LeMascara(const QLineEdit& e) {
  QString m = e.inputMask();
  QChar branco = ' ';
  if (const qsizetype p = m.lastIndexOf(';'); p >= 0 && p == m.size() - 2) {
    branco = m.back();
    m.chop(2);
  }
  static const QString lugar = "AaNnXx90Dd#HhBb";
  const QString mostrado = e.displayText();
  TMascara r;
  qsizetype i = 0;
  for (qsizetype k = 0; k < m.size(); ++k) {
    const QChar c = m[k];
    if (c == '>' || c == '<' || c == '!') continue;
    if (c == '\\') {
      ++k;
      ++i;
      continue;
    }
    if (lugar.contains(c)) {
      ++r.lugares;
      if (i < mostrado.size() && mostrado[i] != branco) ++r.preenchidos;
    }
    ++i;
  }
  return r;
}

// A field shown in a text box: a date, a time or both as a Brazilian reads
// them ("18/12/2026 02:15:18"), never in the machine's ISO form.
QString TextoDoCampo(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  switch (v.typeId()) {
    case QMetaType::QDate: return MostraData(v.toDate());
    case QMetaType::QDateTime: return MostraDataHora(v.toDateTime());
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return v.toString();
  }
}

// Only what the clerk typed is written back: a value merely shown (rounded
// to the box's decimals, put into its mask) stays as the field holds it.
bool Digitado(const QLineEdit& e) { return e.isModified() && !e.isReadOnly(); }

bool SemTexto(const QLineEdit& e) {
  if (e.inputMask().isEmpty()) return Vazio(e.text());
  return LeMascara(e).preenchidos == 0;
}

}  // namespace

void MostraCaixa(QWidget* w) {
  for (QWidget* p = w; p && p->parentWidget(); p = p->parentWidget()) {
    auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget());
    if (!pilha || pilha->currentWidget() == p) continue;
    if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget())) abas->setCurrentWidget(p);
    else pilha->setCurrentWidget(p);
  }
}

bool MascaraIncompleta(const QLineEdit& e) {
  if (e.inputMask().isEmpty()) return false;
  const TMascara m = LeMascara(e);
  return m.preenchidos > 0 && m.preenchidos < m.lugares;
}

TLigacoes::TLigacoes(QObject* pai) : QObject(pai) {}

void TLigacoes::Grava(QWidget* w, const std::function<void()>& escreve) {
  if (carregando_) return;
  QWidget* antes = escrevendo_;
  escrevendo_ = w;
  try {
    escreve();
  } catch (...) {
    escrevendo_ = antes;
    throw;
  }
  escrevendo_ = antes;
}

void TLigacoes::Texto(QLineEdit* e, const QString& nome, TCampo c) {
  auto valor = [e] { return SemTexto(*e) ? QVariant() : QVariant(e->text()); };
  connect(e, &QLineEdit::textEdited, this, [this, e, c, valor](const QString&) {
    if (c.gravavel && !c.gravavel()) return;
    Grava(e, [&] { c.grava(valor()); });
  });
  TLigacao l;
  l.w = e;
  l.campo = c.nome;
  l.proposto = c.proposto;
  l.novo = c.novo;
  l.mostra = [e, c] {
    const QString t = TextoDoCampo(c.le());
    if (e->text() != t) e->setText(t);
  };
  l.recusa = [e, nome]() -> std::optional<QString> {
    if (!e->isReadOnly() && MascaraIncompleta(*e))
      return MsgIncompleto(nome.isEmpty() ? NomeDoCampo(e) : nome, e->text());
    return std::nullopt;
  };
  l.grava = [this, e, c, valor] {
    if (!Digitado(*e)) return;
    const QVariant v = valor();
    if (!Igual(v, c.le())) Grava(e, [&] { c.grava(v); });
  };
  ligacoes_.push_back(std::move(l));
}

template <class Caixa>
void TLigacoes::LigaLida(Caixa* e, TCampo c, std::function<std::optional<QVariant>()> valor,
                         std::function<void()> mostra,
                         std::function<bool(const QVariant& lido, const QVariant& atual)> igual) {
  // What cannot be read is not written: the field keeps what it held, and
  // the box keeps the text for the save to refuse.
  connect(e, &QLineEdit::textEdited, this, [this, e, c, valor](const QString&) {
    if (c.gravavel && !c.gravavel()) return;
    if (const auto v = valor()) Grava(e, [&] { c.grava(*v); });
  });
  TLigacao l;
  l.w = e;
  l.campo = c.nome;
  l.proposto = c.proposto;
  l.novo = c.novo;
  l.mostra = std::move(mostra);
  l.recusa = [e]() -> std::optional<QString> {
    if (e->isReadOnly() || e->Valido()) return std::nullopt;
    return e->Mensagem();
  };
  l.grava = [this, e, c, valor, igual] {
    if (!Digitado(*e)) return;
    const auto v = valor();
    if (!v) return;
    const QVariant atual = c.le();
    const bool nulo = v->isNull(), atualNulo = atual.isNull() || !atual.isValid();
    if (nulo == atualNulo && (nulo || igual(*v, atual))) return;
    Grava(e, [&] { c.grava(*v); });
  };
  ligacoes_.push_back(std::move(l));
}

void TLigacoes::Numero(TEditNumero* e, TCampo c) {
  LigaLida(
      e, c,
      [e]() -> std::optional<QVariant> {
        if (Vazio(e->text())) return QVariant();
        if (const auto v = e->Valor()) return QVariant(*v);
        return std::nullopt;
      },
      [e, c] {
        const QVariant v = c.le();
        e->SetValor(v.isNull() || !v.isValid() ? std::nullopt : std::optional<double>(v.toDouble()));
      },
      [](const QVariant& lido, const QVariant& atual) { return std::fabs(lido.toDouble() - atual.toDouble()) < 1e-9; });
}

void TLigacoes::Data(TEditData* e, TCampo c) {
  const bool hora = e->maxLength() > 10;
  LigaLida(
      e, c,
      [e, hora]() -> std::optional<QVariant> {
        if (Vazio(e->text())) return QVariant();
        if (hora) {
          if (const auto d = e->ValorHora()) return QVariant(*d);
        } else if (const auto d = e->Valor()) {
          return QVariant(*d);
        }
        return std::nullopt;
      },
      [e, c, hora] {
        const QVariant v = c.le();
        const bool nulo = v.isNull() || !v.isValid();
        if (hora) e->SetValorHora(nulo ? QDateTime() : v.toDateTime());
        else e->SetValor(nulo ? QDate() : v.toDate());
      },
      [hora](const QVariant& lido, const QVariant& atual) {
        return hora ? lido.toDateTime() == atual.toDateTime() : lido.toDate() == atual.toDate();
      });
}

void TLigacoes::Lista(TComboLista* c, TCampo campo, std::function<QString()> semItem) {
  connect(c, &TComboLista::Escolhido, this, [this, c, campo](const QVariant& chave) {
    if (campo.gravavel && !campo.gravavel()) return;
    Grava(c, [&] { campo.grava(chave); });
  });
  TLigacao l;
  l.w = c;
  l.campo = campo.nome;
  l.mostra = [c, campo, semItem] { c->Mostra(campo.le(), semItem ? semItem() : QString()); };
  l.recusa = [c] { return c->Recusa(); };
  l.grava = [c] { c->Toma(); };
  ligacoes_.push_back(std::move(l));
}

void TLigacoes::Controle(QWidget* w, std::string campo, std::function<void()> mostra,
                         std::function<std::optional<QString>()> confere) {
  TLigacao l;
  l.w = w;
  l.campo = std::move(campo);
  l.mostra = std::move(mostra);
  l.confere = std::move(confere);
  ligacoes_.push_back(std::move(l));
}

void TLigacoes::Mostra(TLigacao& l, bool carga) {
  if (!l.mostra) return;
  auto* e = l.proposto || l.novo ? qobject_cast<QLineEdit*>(l.w) : nullptr;
  const QString tinha = e ? e->text() : QString();
  const bool antes = carregando_;
  carregando_ = true;
  l.mostra();
  carregando_ = antes;
  // A row shown afresh (another row, or the one just saved as the database
  // holds it): what a box refused of the last one no longer stands.
  if (carga) DesmarcaCaixa(l.w);
  if (!e) return;
  const bool mudou = e->text() != tinha;
  if (l.novo && l.novo()) {
    if (carga || mudou) ValorPadrao(e, e->text());
  } else if (l.proposto && l.proposto()) {
    if (mudou) ValorPadrao(e, e->text());
    else if (carga) SemPadrao(e);  // a row opened to be changed shows its own values
  } else {
    SemPadrao(e);
  }
}

void TLigacoes::Carrega() {
  for (auto& l : ligacoes_)
    if (l.w != escrevendo_) Mostra(l, true);
}

void TLigacoes::Atualiza(const std::string& campo) {
  for (auto& l : ligacoes_) {
    if (l.w == escrevendo_) continue;
    if (!campo.empty() && l.campo != campo) continue;
    // A box whose text is no value keeps it: shown over, it would be saved
    // as the field's old value without a word.
    if (l.recusa && l.recusa()) continue;
    // A code box checked on leaving it keeps what was typed until then.
    if (auto* e = qobject_cast<QLineEdit*>(l.w); e && l.confere && e->isModified()) continue;
    // So does a list box typed into and not yet left.
    if (auto* c = qobject_cast<TComboLista*>(l.w); c && c->Digitado()) continue;
    Mostra(l);
  }
}

bool TLigacoes::Confere() {
  for (auto& l : ligacoes_) {
    if (!l.w->isEnabled() && !l.confere) continue;
    // A list box is taken as if left: named, its entry is chosen; not, it
    // stays marked in its box as well as refused by the save.
    if (auto* c = qobject_cast<TComboLista*>(l.w); c && c->isEnabled()) c->Toma();
    std::optional<QString> m;
    if (l.recusa) m = l.recusa();
    if (!m && l.grava && l.w->isEnabled()) l.grava();
    if (!m && l.confere) m = l.confere();
    if (!m) continue;
    if (!m->isEmpty() && Recusa) {
      Recusa(*m, l.w);
    } else {
      MostraCaixa(l.w);
      if (l.w->isVisible()) l.w->setFocus(Qt::OtherFocusReason);
    }
    return false;
  }
  return true;
}

std::vector<QWidget*> TLigacoes::Controles() const {
  std::vector<QWidget*> r;
  for (const auto& l : ligacoes_) r.push_back(l.w);
  return r;
}

}  // namespace platform::ui
