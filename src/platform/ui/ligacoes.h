#pragma once
// The one way every screen binds its controls to the fields they show.
// While the clerk types, a box writes what it reads into its field and is
// not re-set by the change it caused; a text it cannot read is never written
// (not as empty, not as its last readable part). The controls are shown
// again from the fields when the row changes. Before any save, Confere reads
// every bound box of the window: a value still in its box is written, and a
// text that cannot be (no number, no date, a mask half filled) refuses the
// save with a message naming the field, and that box takes the focus: the
// one refusal that opens a message. While the clerk types, a box refuses in
// place (recusa.h).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;

namespace platform::ui {

class TComboLista;
class TEditData;
class TEditNumero;

// Where a box's value lives: a column of a dataset, a member of the logic.
struct TCampo {
  std::string nome;                            // the field, for a reload of that field alone
  std::function<QVariant()> le;                // its value; a null QVariant when empty
  std::function<void(const QVariant&)> grava;  // writes a value read from the box
  std::function<bool()> gravavel;              // whether it may be written now (the row is being edited)
  // Values proposed to the clerk, typed over whole when he enters the box
  // (ValorPadrao): with `novo` true (a row being inserted) every value the
  // box shows, its defaults; with `proposto` true (a row being inserted or
  // edited) a value the program changes in it (a lookup, a calculation).
  std::function<bool()> proposto = {};
  std::function<bool()> novo = {};
};

// Brings a box into sight: each tab and stacked page that holds it becomes
// the current one, so the box refused can take the focus.
void MostraCaixa(QWidget* w);

// A masked box (an inputMask) with some of its places filled and some not.
bool MascaraIncompleta(const QLineEdit& e);

class TLigacoes : public QObject {
  Q_OBJECT
public:
  explicit TLigacoes(QObject* pai = nullptr);

  // Tells the clerk why a box's text was refused at a save (through the
  // screen's ask/inform service) and gives the box the focus.
  std::function<void(const QString& mensagem, QWidget* caixa)> Recusa;

  // A text box, masked or not: blank, or a mask with nothing typed, is empty.
  // `nome` names it in a refusal; empty, the label beside it does.
  void Texto(QLineEdit* e, const QString& nome, TCampo c);
  // A number read the Brazilian way.
  void Numero(TEditNumero* e, TCampo c);
  // A date, or a date and time (a QDateTime field).
  void Data(TEditData* e, TCampo c);
  // A list box: the entry the clerk chooses writes its key (a null QVariant
  // for the empty entry); a text typed that names no entry is kept in the
  // box and refused at the save. `semItem`, when given, is shown for a key
  // that is not in the list.
  void Lista(TComboLista* c, TCampo campo, std::function<QString()> semItem = {});
  // Any other control. `mostra` shows its field; `confere`, before a save,
  // writes what the control still holds and says why it cannot (nullopt:
  // written or nothing to write; an empty text: refused, the control has said
  // why itself). The control writes as it changes through Grava.
  void Controle(QWidget* w, std::string campo, std::function<void()> mostra,
                std::function<std::optional<QString>()> confere = {});

  // Runs `escreve` on behalf of `w`: the reload its change causes leaves `w` alone.
  void Grava(QWidget* w, const std::function<void()>& escreve);

  // The row changed (moved, inserted, posted, cancelled): every control shows its field again.
  void Carrega();
  // Fields changed within the row (a calculation, a lookup): their controls
  // show them again, except the one being typed into and any box holding a
  // text that cannot be written, which is kept for the save to refuse. With a
  // name, only the controls of that field.
  void Atualiza(const std::string& campo = {});
  // Before any save; false when a box was refused.
  bool Confere();

  std::vector<QWidget*> Controles() const;
  bool Carregando() const { return carregando_; }
  QWidget* Escrevendo() const { return escrevendo_; }

private:
  struct TLigacao {
    QWidget* w;
    std::string campo;
    std::function<void()> mostra;
    // What the box's text cannot be written as: nullopt when it can.
    std::function<std::optional<QString>()> recusa;
    // Writes what the box holds when it differs from the field.
    std::function<void()> grava;
    // A control of the caller's: its own check and write.
    std::function<std::optional<QString>()> confere;
    std::function<bool()> proposto, novo;
  };
  // `carga`: the row changed, not a field within it.
  void Mostra(TLigacao& l, bool carga = false);
  // A number or date box: what it reads is written as typed and again before
  // a save when it differs from the field (`igual`); what it cannot read is
  // kept in the box and refused at the save.
  template <class Caixa>
  void LigaLida(Caixa* e, TCampo c, std::function<std::optional<QVariant>()> valor, std::function<void()> mostra,
                std::function<bool(const QVariant& lido, const QVariant& atual)> igual);
  std::vector<TLigacao> ligacoes_;
  QWidget* escrevendo_ = nullptr;
  bool carregando_ = false;
};

}  // namespace platform::ui
