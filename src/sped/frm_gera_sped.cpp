#include "sped/frm_gera_sped.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <memory>

#include "platform/db/query.h"
#include "platform/ui/campos.h"
#include "platform/ui/ligacoes.h"
#include "sped/frm_resultado_sped.h"
#include "ui_frm_gera_sped.h"

namespace sped {

namespace {

QDateTime ParaQt(TDateTime dt) { return platform::db::ToVariant(dt).toDateTime(); }

TDateTime DeQt(const QDateTime& q) {
  return platform::db::TValue(QVariant(q)).AsTDateTime();
}

// The status label and the progress bar as the data module drives them.
class ProgressoTela : public IProgressoSped {
public:
  ProgressoTela(QLabel* status, QProgressBar* barra) : status_(status), barra_(barra) {}
  void Status(const std::string& texto) override { status_->setText(QString::fromStdString(texto)); }
  void Maximo(int maximo) override { barra_->setMaximum(maximo); }
  void Posicao(int posicao) override { barra_->setValue(posicao); }
  void Avanca() override { barra_->setValue(barra_->value() + 1); }
  void ProcessaEventos() override { QCoreApplication::processEvents(); }

private:
  QLabel* status_;
  QProgressBar* barra_;
};

}  // namespace

TfrmGeraSped::TfrmGeraSped(TGeraSpedLogic& logic, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmGeraSped>()), logic_(logic), abrePasta_(AbrePastaNoSistema) {
  ui_->setupUi(this);
  setFixedSize(480, 204);
  // Each box takes the whole date typed over it; a date typed alone keeps
  // the box's time (the month's first instant, its last second).
  ui_->edtIni->Configura("Data Inicial", true);
  ui_->edtFim->Configura("Data Final", true);
  ligacoes_ = new platform::ui::TLigacoes(this);
  ligacoes_->Recusa = [this](const QString& m, QWidget* w) {
    logic_.AI().Inform(m.toStdString(), "Geração de Sped", data::TDialogKind::Info);
    w->setFocus(Qt::OtherFocusReason);
  };
  for (auto [e, valor] : {std::pair{ui_->edtIni, &ini_}, std::pair{ui_->edtFim, &fim_}})
    ligacoes_->Data(e, {{}, [valor] { return QVariant(*valor); }, [valor](const QVariant& v) { *valor = v.toDateTime(); },
                        {}});
  connect(ui_->btnGeraSpedEFD, &QPushButton::clicked, this, &TfrmGeraSped::btnGeraSpedEFDClick);
}

TfrmGeraSped::~TfrmGeraSped() = default;

platform::ui::TEditData* TfrmGeraSped::EdtIni() const { return ui_->edtIni; }
platform::ui::TEditData* TfrmGeraSped::EdtFim() const { return ui_->edtFim; }
QPushButton* TfrmGeraSped::BtnGeraSpedEFD() const { return ui_->btnGeraSpedEFD; }
QLabel* TfrmGeraSped::LblStatus() const { return ui_->lblStatus; }
QProgressBar* TfrmGeraSped::PgStatus() const { return ui_->pgStatus; }

void TfrmGeraSped::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (mostrado_) return;
  mostrado_ = true;
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  FormShow();
}

void TfrmGeraSped::FormShow() {
  const auto [ini, fim] = logic_.PeriodoInicial();
  ini_ = ParaQt(ini);
  fim_ = ParaQt(fim);
  ligacoes_->Carrega();
}

void TfrmGeraSped::btnGeraSpedEFDClick() {
  if (logic_.Gerando()) return;
  // A date still being typed is the period's; one that cannot be read stops
  // the generation with a word, never a file of another month.
  if (!ligacoes_->Confere()) return;
  ProgressoTela progresso(ui_->lblStatus, ui_->pgStatus);
  ui_->btnGeraSpedEFD->setEnabled(false);
  QDateTime fim = fim_;
  // The edit shows seconds; the period's end keeps its last millisecond.
  if (fim.time().msec() == 0 && fim.time().second() == 59) fim = fim.addMSecs(999);
  const bool gerou = logic_.GeraSpedEFD(DeQt(ini_), DeQt(fim), progresso);
  ui_->btnGeraSpedEFD->setEnabled(true);
  if (gerou && logic_.Resultado()) {
    TfrmResultadoSped fimGeracao(*logic_.Resultado(), abrePasta_, this);
    fimGeracao.exec();
  }
}

// While the file is written the screen stays: closing it would pull the
// status label and the progress bar from under the generation.
void TfrmGeraSped::closeEvent(QCloseEvent* event) {
  if (logic_.Gerando()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmGeraSped::reject() {
  if (!logic_.Gerando()) QDialog::reject();
}

void TfrmGeraSped::ShowForm(TDMSped& dm, app::IAskInform& ai, const std::filesystem::path& pastaPrograma,
                            const std::string& cnpjEmpresa, QWidget* pai) {
  TGeraSpedLogic logic(dm, ai, pastaPrograma, cnpjEmpresa);
  TfrmGeraSped tela(logic, pai);
  tela.exec();
}

}  // namespace sped
