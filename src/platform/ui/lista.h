#pragma once
// TComboLista, the list box every screen types into (municipalities, CFOP,
// vehicles, customers...). A text typed whole chooses the one entry it names
// on Tab, Enter, a click elsewhere or the check before a save: the entry's
// name in any case and with or without accents, the name with its state, its
// code, or the text it is shown by. A text that names none, or several, is
// never replaced by the earlier choice nor emptied: on leaving, the box keeps
// it and is marked in place (a beep, a red frame, a tip naming the field and
// why); the save refuses it with the same words. As the clerk types, the list
// below the box offers the entries whose text begins with what was typed,
// then those that contain it; it closes as soon as the caret leaves the box,
// and a click beside it (on the next box, whose top it covers) lands there.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QStringList>
#include <QVariant>

class QCompleter;
class QStandardItemModel;

namespace platform::db {
class TDataSet;
}

namespace platform::ui {

struct TItemLista {
  QString texto;      // as the list shows it
  QVariant chave;     // the value stored
  QStringList nomes;  // other texts that name it whole: its name, its name and state, its code
};

// The entries of a dataset's rows: shown by the column `texto`, keyed by
// `chave`, and named also by each group of `nomes` (a group's columns joined:
// {"DESCRICAO", "UF"} is the name with its state).
std::vector<TItemLista> ItensDe(db::TDataSet& ds, const std::string& texto, const std::string& chave,
                                const std::vector<std::vector<std::string>>& nomes = {});

// Why a typed text was refused, naming the field.
QString MsgListaSemItem(const QString& campo, const QString& texto);
QString MsgListaAmbigua(const QString& campo, const QString& texto);
QString MsgListaVazia(const QString& campo);

class TComboLista : public QComboBox {
  Q_OBJECT
public:
  explicit TComboLista(QWidget* parent = nullptr);

  // Run before the list drops down (a list read again each time).
  std::function<void()> AntesDeDescer;

  // The entries; with `vazio` an empty entry (no value) comes first. The
  // entry shown, or the text being typed, stays.
  void Enche(const std::vector<TItemLista>& itens, bool vazio);
  // Shows the entry keyed `chave` (a null key: the empty entry), or
  // `semItem` when the list has none; what was typed is dropped.
  void Mostra(const QVariant& chave, const QString& semItem = {});
  // The key of the entry shown; null for the empty entry or none.
  QVariant Chave() const;

  // The clerk typed since the box last showed an entry.
  bool Digitado() const { return digitado_; }
  // Why the typed text cannot be taken; nothing when it names one entry or
  // nothing was typed.
  std::optional<QString> Recusa() const;
  // Takes the typed text: the entry it names is chosen (Escolhido), or the
  // box is marked in place. False when refused.
  bool Toma();
  // Marks the box in place with `aviso` (a beep, a red frame, a tip); the
  // mark goes when the clerk types again or an entry is chosen or shown.
  void Marca(const QString& aviso);
  // The refusal the box is marked with; empty when none.
  QString Aviso() const;

  void showPopup() override;

Q_SIGNALS:
  // The clerk chose an entry: from the list, from the offers, or typed whole.
  void Escolhido(const QVariant& chave);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  // A click beside the offers, which hold the mouse while shown.
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  // The entry the text names: its index, or kNenhum / kVarios.
  int Nomeia(const QString& texto) const;
  int IndiceDe(const QVariant& chave) const;
  void Escolhe(int i);
  void Oferece(const QString& texto);
  void FechaOfertas();
  void Desmarca();
  QString Campo() const;

  QCompleter* ofertas_;
  QStandardItemModel* modeloOfertas_;
  bool digitado_ = false;
  bool carregando_ = false;
};

}  // namespace platform::ui
