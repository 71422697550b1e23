/*
 * Shows the certificates of a picker request in a table, lets the user choose one or import a PFX,
 * and installs that dialog as the picker of the certificate stores. Table rows and certificados_
 * grow together, so a row number is also an index into the vector. On OK the row becomes either an
 * index into the request or the serial number of an import. In the second case the picker answers
 * with nothing and leaves the serial and a flag in two globals. The caller reads the flag through
 * PedeReabrirSeletor() and asks again, and the serial then answers the new request.
 */
#include "shell/empresa/frm_sel_certificado.h"

#include <utility>

#include <QApplication>
#include <QBrush>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dfe/ssl/facade.h"
#include "dfe/ssl/providers/crypt_wincrypt.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"

namespace app {

namespace cs = platform::certstore;

// The tax number comes from the subject name, and the certificate's extensions are read only when
// the subject gave none.
TLinhaCertificado DescreveCertificado(const cs::TCertificate& c, int64_t agoraUtc) {
  dfe::TDadosCertificado d;
  d.SetSubjectName(dfe::GetSubjectName(c));
  if (d.CNPJ.empty()) d.CNPJ = dfe::GetTaxIDFromExtensions(c);
  d.SetIssuerName(dfe::GetIssuerName(c));
  TLinhaCertificado l;
  l.titular = d.RazaoSocial;
  l.documento = d.CNPJ;
  l.serie = dfe::GetSerialNumber(c);
  l.emissor = d.Certificadora.empty() ? d.IssuerName() : d.Certificadora;
  // The comparison is strict: with NotAfter 1000, a certificate is still valid at 1000 and expired
  // at 1001. The constructor's choice of the first valid row uses the same boundary.
  l.vencido = c.NotAfter() < agoraUtc;
  l.validade = platform::util::FormatDateTime("dd/mm/yyyy", dfe::GetNotBefore(c)) + " a " +
               platform::util::FormatDateTime("dd/mm/yyyy", dfe::GetNotAfter(c)) + (l.vencido ? " (Vencido)" : "");
  return l;
}

// doPedido_ keeps the size of the request before any import. With 3 certificates requested, rows 0
// to 2 belong to the request and row 3 is the first import.
TfrmSelCertificado::TfrmSelCertificado(const cs::TPickerRequest& pedido, std::string pastaStore,
                                       data::TAskInform& ai, QWidget* parent)
    : QDialog(parent), certificados_(pedido.Certificates), doPedido_(pedido.Certificates.size()),
      pastaStore_(std::move(pastaStore)), ai_(ai) {
  setObjectName(QStringLiteral("frmSelCertificado"));
  setWindowTitle(QString::fromStdString(pedido.Title.empty() ? "Selecione um Certificado" : pedido.Title));
  auto* v = new QVBoxLayout(this);
  auto* texto = new QLabel(QString::fromStdString(pedido.Text), this);
  v->addWidget(texto);
  lista_ = new QTableWidget(0, 5, this);
  lista_->setObjectName(QStringLiteral("lstCertificados"));
  lista_->setHorizontalHeaderLabels({"Titular", "CNPJ/CPF", "Número de Série", "Emissor", "Validade"});
  lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista_->setSelectionMode(QAbstractItemView::SingleSelection);
  lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lista_->verticalHeader()->hide();
  lista_->horizontalHeader()->setStretchLastSection(true);
  v->addWidget(lista_, 1);
  auto* botoes = new QHBoxLayout;
  auto* importar = new QPushButton(QStringLiteral("&Importar PFX..."), this);
  importar->setObjectName(QStringLiteral("btnImportar"));
  ok_ = new QPushButton(QStringLiteral("&OK"), this);
  ok_->setObjectName(QStringLiteral("btnOK"));
  ok_->setDefault(true);
  auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  cancelar->setObjectName(QStringLiteral("btnCancelar"));
  botoes->addWidget(importar);
  botoes->addStretch(1);
  botoes->addWidget(ok_);
  botoes->addWidget(cancelar);
  v->addLayout(botoes);
  connect(importar, &QPushButton::clicked, this, &TfrmSelCertificado::ImportaClick);
  connect(ok_, &QPushButton::clicked, this, &TfrmSelCertificado::accept);
  connect(cancelar, &QPushButton::clicked, this, &TfrmSelCertificado::reject);
  connect(lista_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { accept(); });
  connect(lista_, &QTableWidget::itemSelectionChanged, this,
          [this] { ok_->setEnabled(!lista_->selectedItems().isEmpty()); });

  // Adiciona() appends to certificados_, so the initial certificates are copied and the vector
  // emptied first. Looping over the member itself would grow it during the loop and list entries
  // twice.
  const std::vector<cs::TCertificate> iniciais = certificados_;
  certificados_.clear();
  for (const cs::TCertificate& c : iniciais) Adiciona(c);
  lista_->resizeColumnsToContents();
  // The first certificate still valid comes chosen.
  const int64_t agora = QDateTime::currentSecsSinceEpoch();
  // When all are expired row 0 stays chosen, and -1 means there is nothing to select. Expired,
  // expired, valid gives row 2.
  int primeira = certificados_.empty() ? -1 : 0;
  for (size_t i = 0; i < certificados_.size(); ++i) {
    if (certificados_[i].NotAfter() >= agora) {
      primeira = static_cast<int>(i);
      break;
    }
  }
  if (primeira >= 0) lista_->selectRow(primeira);
  // An empty list never signals a selection change, so the button has to be disabled here.
  ok_->setEnabled(lista_->rowCount() > 0);
  resize(900, 360);
}

// Appends to the vector and to the end of the table in one step. accept() relies on both having
// the same order, so sorting the table would break the choice.
void TfrmSelCertificado::Adiciona(const cs::TCertificate& c) {
  certificados_.push_back(c);
  const TLinhaCertificado l = DescreveCertificado(c, QDateTime::currentSecsSinceEpoch());
  const int r = lista_->rowCount();
  lista_->insertRow(r);
  const std::string colunas[] = {l.titular, l.documento, l.serie, l.emissor, l.validade};
  for (int i = 0; i < 5; ++i) {
    auto* item = new QTableWidgetItem(QString::fromStdString(colunas[i]));
    if (l.vencido) item->setForeground(QBrush(Qt::red));
    lista_->setItem(r, i, item);
  }
  // An imported certificate widens the columns as the first ones did.
  lista_->resizeColumnsToContents();
}

// Column 2 holds the serial number. An unknown serial leaves the selection as it was, and with
// equal serials the last row wins because the table allows one selected row.
void TfrmSelCertificado::Seleciona(const std::string& serie) {
  for (int r = 0; r < lista_->rowCount(); ++r)
    if (lista_->item(r, 2)->text().toStdString() == serie) lista_->selectRow(r);
}

// Returns false when the file can't be read, the password prompt is cancelled or the store raises
// an error. Cancelling is the one case that shows no message.
bool TfrmSelCertificado::Importa(const std::string& arquivo) {
  const std::optional<std::string> pfx = platform::util::ReadFileBytes(arquivo);
  if (!pfx) {
    ai_.Inform("Não foi possível ler o arquivo " + arquivo, kTituloImportarCertificado, data::TDialogKind::Erro);
    return false;
  }
  const std::optional<std::string> senha =
      ai_.AskText("Senha do certificado:", kTituloImportarCertificado, true);
  if (!senha) return false;
  try {
    cs::TStore store = cs::TStore::OpenOrCreate(pastaStore_);
    const cs::TCertificate c = store.ImportPFX(*pfx, *senha);
    const std::string serie = dfe::GetSerialNumber(c);
    // A certificate already in the list gets no second row, only the selection. Importing the one
    // at row 1 of 3 therefore leaves 3 rows, and OK returns plain index 1 with no second request.
    bool listado = false;
    for (const cs::TCertificate& ja : certificados_) listado = listado || ja.SameAs(c);
    if (!listado) Adiciona(c);
    Seleciona(serie);
    return true;
  } catch (const cs::ECertStoreError& e) {
    const char* texto = e.Code() == cs::err::kWrongPassword ? "Senha do certificado inválida"
                        : e.Code() == cs::err::kBadData     ? "O arquivo não é um certificado PFX válido"
                                                            : "Não foi possível importar o certificado";
    ai_.Inform(texto, kTituloImportarCertificado, data::TDialogKind::Erro, e.what());
  } catch (const std::exception& e) {
    ai_.Inform("Não foi possível importar o certificado", kTituloImportarCertificado, data::TDialogKind::Erro,
               e.what());
  }
  return false;
}

void TfrmSelCertificado::ImportaClick() {
  const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Importar Certificado"), QString(),
                                                       QStringLiteral("Certificados (*.pfx *.p12);;Todos (*)"));
  if (!arquivo.isEmpty()) Importa(arquivo.toStdString());
}

// Reached from the OK button and from a double click. Without a selection the window stays open.
void TfrmSelCertificado::accept() {
  const QList<QTableWidgetItem*> sel = lista_->selectedItems();
  if (sel.isEmpty()) return;
  const size_t linha = static_cast<size_t>(sel.front()->row());
  // Both results are cleared first, so exactly one of them is set when the dialog closes.
  escolhido_.reset();
  importado_.clear();
  // With doPedido_ 3, row 2 is returned as index 2, while row 3 has no place in the request and is
  // returned by its serial number.
  if (linha < doPedido_) escolhido_ = linha;
  else importado_ = dfe::GetSerialNumber(certificados_[linha]);
  QDialog::accept();
}

namespace {
std::string g_reabrirCom;  // serial imported and chosen, to show chosen in the next list
// Set together with g_reabrirCom but cleared apart from it: the flag by PedeReabrirSeletor(), the
// serial by the next picker call.
bool g_reabrir = false;
}  // namespace

// The picker keeps a reference to `ai`, which must outlive the installed function.
void InstalaSeletorCertificado(data::TAskInform& ai) {
  cs::SetPicker([&ai](const cs::TPickerRequest& pedido) -> std::optional<size_t> {
    // The list asked again after an import: the clerk already chose the
    // imported certificate with "OK", so it is taken without asking twice.
    const std::string reaberto = std::exchange(g_reabrirCom, {});
    // The serial was already taken out of the global, so an import answers one request at most. If
    // the new list lacks it, the dialog opens as usual.
    for (size_t i = 0; !reaberto.empty() && i < pedido.Certificates.size(); ++i)
      if (dfe::GetSerialNumber(pedido.Certificates[i]) == reaberto) return i;
    TfrmSelCertificado janela(pedido, cs::StorePath(cs::TStoreLocation::CurrentUser, "My"), ai,
                              QApplication::activeWindow());
    if (!reaberto.empty()) janela.Seleciona(reaberto);
    if (janela.exec() != QDialog::Accepted) return std::nullopt;
    // The result can only index pedido.Certificates, which lacks the import. The caller sees the
    // same empty answer as for a cancel, and the flag tells the two apart.
    if (!janela.Importado().empty()) {
      g_reabrirCom = janela.Importado();
      g_reabrir = true;
      return std::nullopt;
    }
    return janela.Escolhido();
  });
}

// Reading clears the flag, so a caller that repeats its request while this is true stops after one
// repeat per import.
bool PedeReabrirSeletor() {
  const bool r = g_reabrir;
  g_reabrir = false;
  return r;
}

}  // namespace app
