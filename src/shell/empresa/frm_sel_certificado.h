#pragma once
// The certificate picker of the certificate stores: the certificates of the
// store folder with holder, CNPJ/CPF, serial number, issuer and validity
// (expired ones marked), and the import of a PFX file into the store with its
// password. The issuer installs it as the stores' picker
// (InstalaSeletorCertificado); the security facade opens it.
#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/user_prompts.h"
#include "platform/certstore/certstore.h"

class QTableWidget;
class QPushButton;

namespace app {

inline constexpr const char* kTituloImportarCertificado = "Importar Certificado";

// A certificate as the list shows it.
struct TLinhaCertificado {
  std::string titular, documento, serie, emissor, validade;
  bool vencido = false;
};
TLinhaCertificado DescreveCertificado(const platform::certstore::TCertificate& c, int64_t agoraUtc);

class TfrmSelCertificado : public QDialog {
  Q_OBJECT
public:
  // `pastaStore`: the store folder a PFX is imported into.
  TfrmSelCertificado(const platform::certstore::TPickerRequest& pedido, std::string pastaStore,
                     data::TAskInform& ai, QWidget* parent = nullptr);

  // The chosen row of the request's certificates; nothing when cancelled or
  // when the choice is a certificate imported now (see Importado()).
  std::optional<size_t> Escolhido() const { return escolhido_; }
  // The serial number of a certificate imported and chosen in this window.
  const std::string& Importado() const { return importado_; }
  // Selects the row of this serial number, when listed.
  void Seleciona(const std::string& serie);

  // Imports the PFX file, asking its password; true when stored and listed.
  bool Importa(const std::string& arquivo);

  QTableWidget* Lista() const { return lista_; }
  // OK: the selected row is the choice.
  void accept() override;

private:
  void Adiciona(const platform::certstore::TCertificate& c);
  void ImportaClick();

  std::vector<platform::certstore::TCertificate> certificados_;  // the request's, then the imported ones
  size_t doPedido_;
  std::string pastaStore_;
  data::TAskInform& ai_;
  QTableWidget* lista_;
  QPushButton* ok_;
  std::optional<size_t> escolhido_;
  std::string importado_;
};

// Installs the dialog as the stores' picker. A certificate imported and
// chosen there cannot be returned to the facade's list: the caller asks the
// facade again after PedeReabrirSeletor(), and the new list gives it back as
// the choice without showing the dialog a second time.
void InstalaSeletorCertificado(data::TAskInform& ai);
bool PedeReabrirSeletor();

}  // namespace app
