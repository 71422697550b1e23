#include "platform/ui/lista.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QWindow>

#include "platform/db/dataset.h"
#include "platform/ui/digitacao.h"
#include "platform/ui/recusa.h"
#include "platform/util/text/text.h"

namespace platform::ui {

namespace {

constexpr int kNenhum = -1, kVarios = -2;
constexpr int kNomes = Qt::UserRole + 1;   // the folded texts that name an entry
constexpr int kLinha = Qt::UserRole + 2;   // an offer's entry

// A text as it is compared: no accents, upper case, every run of blanks and
// punctuation one blank ("São Paulo / SP" and "sao paulo sp" are the same).
QString Dobra(const QString& s) {
  const QString t =
      QString::fromStdString(util::UpperCase(util::TiraAcentos(s.toStdString())));
  QString r;
  bool separa = false;
  for (const QChar c : t) {
    if (!c.isLetterOrNumber()) {
      separa = true;
      continue;
    }
    if (separa && !r.isEmpty()) r += QLatin1Char(' ');
    r += c;
    separa = false;
  }
  return r;
}

}  // namespace

std::vector<TItemLista> ItensDe(db::TDataSet& ds, const std::string& texto, const std::string& chave,
                                const std::vector<std::vector<std::string>>& nomes) {
  std::vector<TItemLista> r;
  if (!ds.Active()) return r;
  ds.FetchAll();
  const int it = ds.FieldIndex(texto), ic = ds.FieldIndex(chave);
  for (int i = 0; i < ds.RecordCount(); ++i) {
    TItemLista item{QString::fromStdString(ds.ValueAt(i, it).AsString()), ds.ValueAt(i, ic).AsVariant(), {}};
    for (const auto& grupo : nomes) {
      QStringList partes;
      for (const auto& coluna : grupo) partes << QString::fromStdString(ds.ValueAt(i, ds.FieldIndex(coluna)).AsString());
      item.nomes << partes.join(QLatin1Char(' '));
    }
    r.push_back(std::move(item));
  }
  return r;
}

QString MsgListaSemItem(const QString& campo, const QString& texto) {
  return QString("\"%1\" não está na lista do campo \"%2\".").arg(texto.trimmed(), campo.trimmed());
}

QString MsgListaAmbigua(const QString& campo, const QString& texto) {
  return QString("\"%1\" serve a mais de um item da lista do campo \"%2\": escolha um deles na lista.")
      .arg(texto.trimmed(), campo.trimmed());
}

QString MsgListaVazia(const QString& campo) {
  return QString("Escolha um item da lista do campo \"%1\".").arg(campo.trimmed());
}

TComboLista::TComboLista(QWidget* parent)
    : QComboBox(parent), ofertas_(new QCompleter(this)), modeloOfertas_(new QStandardItemModel(this)) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // The offers are ours: every entry that begins with the text, then every
  // one that contains it, whatever the case and accents.
  ofertas_->setModel(modeloOfertas_);
  ofertas_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  ofertas_->setCaseSensitivity(Qt::CaseInsensitive);
  setCompleter(ofertas_);
  disconnect(ofertas_, nullptr, this, nullptr);
  // Before the completer's own filter, which would eat a click elsewhere.
  ofertas_->popup()->installEventFilter(this);
  ofertas_->popup()->setAttribute(Qt::WA_NoMouseReplay);  // the filter gives the click itself
  connect(ofertas_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& i) { Escolhe(i.data(kLinha).toInt()); });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
    digitado_ = true;
    Desmarca();
    Oferece(t);
  });
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (!carregando_) Escolhe(i);
  });
  // Enter pressed in the box itself (the combo passes it on when it has no list open).
  connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { Toma(); });
  // Leaving the box, to another control of its window: the offers close (the
  // next keys belong to the box the caret went to) and the text is taken.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
    if ((antes != this && antes != lineEdit()) || !agora || agora == this || agora == lineEdit()) return;
    if (agora->window() != window()) return;
    FechaOfertas();
    Toma();
  });
}

void TComboLista::Enche(const std::vector<TItemLista>& itens, bool vazio) {
  const QVariant atual = Chave();
  const QString texto = currentText();
  carregando_ = true;
  clear();
  if (vazio) addItem(QString(), QVariant());
  for (const auto& item : itens) {
    QStringList nomes{Dobra(item.texto)};
    for (const auto& n : item.nomes) nomes << Dobra(n);
    addItem(item.texto, item.chave);
    setItemData(count() - 1, nomes, kNomes);
  }
  setCurrentIndex(IndiceDe(atual));
  if (digitado_ || currentIndex() < 0) setEditText(texto);
  carregando_ = false;
}

int TComboLista::IndiceDe(const QVariant& chave) const {
  const bool nula = chave.isNull() || !chave.isValid();
  const QString k = nula ? QString() : chave.toString().trimmed();
  for (int i = 0; i < count(); ++i) {
    const QVariant d = itemData(i);
    if (d.isNull() || !d.isValid() ? nula : (!nula && d.toString().trimmed() == k)) return i;
  }
  return -1;
}

void TComboLista::Mostra(const QVariant& chave, const QString& semItem) {
  carregando_ = true;
  digitado_ = false;
  Desmarca();
  FechaOfertas();
  const int i = IndiceDe(chave);
  setCurrentIndex(i);
  setEditText(i >= 0 ? itemText(i) : semItem);
  carregando_ = false;
}

QVariant TComboLista::Chave() const {
  const int i = currentIndex();
  return i >= 0 && itemText(i) == currentText() ? itemData(i) : QVariant();
}

int TComboLista::Nomeia(const QString& texto) const {
  const QString t = Dobra(texto);
  int achado = kNenhum;
  for (int i = 0; i < count(); ++i) {
    const bool vazia = !itemData(i).isValid() || itemData(i).isNull();
    const bool nomeia = t.isEmpty() ? vazia && itemText(i).isEmpty() : itemData(i, kNomes).toStringList().contains(t);
    if (!nomeia) continue;
    if (achado != kNenhum) return kVarios;
    achado = i;
  }
  return achado;
}

std::optional<QString> TComboLista::Recusa() const {
  if (!digitado_) return std::nullopt;
  const QString t = currentText();
  switch (Nomeia(t)) {
    case kNenhum: return t.trimmed().isEmpty() ? MsgListaVazia(Campo()) : MsgListaSemItem(Campo(), t);
    case kVarios: return MsgListaAmbigua(Campo(), t);
    default: return std::nullopt;
  }
}

bool TComboLista::Toma() {
  if (!digitado_) return true;
  if (const auto m = Recusa()) {
    if (*m != Aviso()) Marca(*m);
    return false;
  }
  Escolhe(Nomeia(currentText()));
  return true;
}

void TComboLista::Escolhe(int i) {
  if (i < 0 || i >= count()) return;
  carregando_ = true;
  digitado_ = false;
  Desmarca();
  FechaOfertas();
  setCurrentIndex(i);
  setEditText(itemText(i));
  carregando_ = false;
  Q_EMIT Escolhido(itemData(i));
}

void TComboLista::Oferece(const QString& texto) {
  const QString t = Dobra(texto);
  modeloOfertas_->clear();
  if (t.isEmpty()) return;
  std::vector<int> comeca, contem;
  for (int i = 0; i < count(); ++i) {
    const QString nome = itemData(i, kNomes).toStringList().value(0);
    if (nome.startsWith(t)) comeca.push_back(i);
    else if (nome.contains(t)) contem.push_back(i);
  }
  for (const auto* grupo : {&comeca, &contem})
    for (int i : *grupo) {
      auto* item = new QStandardItem(itemText(i));
      item->setData(i, kLinha);
      modeloOfertas_->appendRow(item);
    }
}

void TComboLista::FechaOfertas() {
  if (ofertas_->popup() && ofertas_->popup()->isVisible()) ofertas_->popup()->hide();
}

bool TComboLista::eventFilter(QObject* o, QEvent* e) {
  // The offers hold the mouse while shown: a click anywhere but on an offer
  // (or their scroll bar) would only close them, and the keys that follow
  // would go on into this box. Closed, the click is given where it landed,
  // the caret to the box there (the next box, whose top the offers cover).
  QAbstractItemView* popup = ofertas_->popup();
  if (o != popup || e->type() != QEvent::MouseButtonPress) return QComboBox::eventFilter(o, e);
  const auto* m = static_cast<QMouseEvent*>(e);
  const QPoint onde = m->globalPosition().toPoint();
  const QScrollBar* barra = popup->verticalScrollBar();
  if (popup->indexAt(popup->viewport()->mapFromGlobal(onde)).isValid() ||
      (barra->isVisible() && barra->rect().contains(barra->mapFromGlobal(onde))))
    return QComboBox::eventFilter(o, e);
  FechaOfertas();
  // Found within this window: the window system may still show the offers.
  QWidget* janela = window();
  const QPoint local = janela->mapFromGlobal(onde);
  if (!janela->rect().contains(local) || !janela->windowHandle()) return true;
  QWidget* alvo = janela->childAt(local);
  for (QWidget* w = alvo; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      w->setFocus(Qt::MouseFocusReason);
      break;
    }
  }
  const QPointF ponto = janela->windowHandle()->mapFromGlobal(m->globalPosition());
  QMouseEvent clique(QEvent::MouseButtonPress, ponto, ponto, m->globalPosition(), m->button(), m->buttons(),
                     m->modifiers(), m->pointingDevice());
  QCoreApplication::sendEvent(janela->windowHandle(), &clique);
  return true;
}

void TComboLista::showPopup() {
  FechaOfertas();
  if (AntesDeDescer) AntesDeDescer();
  QComboBox::showPopup();
}

void TComboLista::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // An offer chosen with the arrows is the choice; else the text typed.
    QAbstractItemView* oferta = ofertas_->popup();
    const QModelIndex atual = oferta && oferta->isVisible() ? oferta->currentIndex() : QModelIndex();
    if (atual.isValid() && Nomeia(currentText()) < 0) {
      Escolhe(atual.data(kLinha).toInt());
      e->accept();
      return;
    }
    FechaOfertas();
    if (!Toma()) {
      e->accept();
      return;
    }
  }
  QComboBox::keyPressEvent(e);
}

QString TComboLista::Campo() const { return NomeDoCampo(this); }

void TComboLista::Marca(const QString& aviso) { RecusaNaCaixa(this, aviso); }

void TComboLista::Desmarca() { DesmarcaCaixa(this); }

QString TComboLista::Aviso() const { return MotivoRecusa(this); }

}  // namespace platform::ui
