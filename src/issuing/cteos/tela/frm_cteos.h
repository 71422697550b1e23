#pragma once
// TfrmCTeOS, the CT-e OS window ("CTe-OS"): the list of the company's CT-e OS
// with the document buttons and the edit page with "Dados CTe-OS",
// "ICMS / INSS" and "Percurso", over TCTeOSLogic.
#include <QColor>
#include <functional>
#include <vector>

#include "issuing/cteos/tela/cteos_tela.h"
#include "registry/frm_cad_novo.h"
#include "registry/internal/dono.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyleOptionViewItem;
class QModelIndex;
class QTabWidget;

namespace app {

// The colour of a status text in the list.
QColor CorStatus(TCorStatusCTeOS cor, const QColor& sistema);

class TfrmCTeOS : private registry::internal::TDonoLogica<TCTeOSLogic>, public registry::TfrmCadNovo {
public:
  TfrmCTeOS(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  ~TfrmCTeOS() override;
  TCTeOSLogic& CTeOS() { return *logica_; }
  QTabWidget* Paginas2() const { return paginas2_; }

  // Runs the network step of a send on a worker thread; the window keeps
  // painting, takes no input and shows "Enviando CTe-OS..." until it ends.
  // The work's exception is raised again here.
  void Transmitir(const std::function<void()>& rede);

  // The list's status cell as painted: text, bold, colour.
  void EstiloStatus(QStyleOptionViewItem& o, const QModelIndex& i) const;

protected:
  void Atualizado() override;
  void showEvent(QShowEvent* e) override;

private:
  // The columns that name an entry besides its shown text (see platform::ui::ItensDe).
  using TNomes = std::vector<std::vector<std::string>>;
  QComboBox* ListaCodigo(const std::string& campo, const QString& caption, platform::db::TDataSet& lista,
                         const std::string& chave, const std::string& texto, const TNomes& nomes, bool releDescendo);
  // A code column of the row, written through the logic's choice of a code.
  platform::ui::TCampo CampoCodigo(const std::string& campo);
  QLineEdit* CampoNumero(const std::string& campo, const QString& caption);
  void Tomador();
  void ConsultaTomador();
  void EncheDescricoes();
  QWidget* PaginaPercurso();

  app::IAskInform& ai_;
  data::TDM& dm_;
  QTabWidget* paginas2_ = nullptr;
  QComboBox* descricao_ = nullptr;
  std::vector<std::pair<QPushButton*, std::function<bool()>>> botoes_;
  std::vector<std::function<void()>> carrega_;
};

}  // namespace app
