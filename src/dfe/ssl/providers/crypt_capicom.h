#pragma once
// The alternative certificate provider that keeps a second certificate object
// beside the main road's context (digests and signatures stay the main road's).
#include <optional>
#include <string>
#include <vector>

#include "dfe/ssl/providers/crypt_wincrypt.h"

namespace dfe {

class TDFeCapicom : public TDFeWinCrypt {
public:
  explicit TDFeCapicom(TDFeSSL& ssl);
  ~TDFeCapicom() override;
  const char* ClassName() const override { return "TDFeCapicom"; }

  void CarregarCertificadoDeArquivoPFX() override;
  void CarregarCertificadoDeNumeroSerie() override;
  void LerInfoCertificadoCarregado() override;
  void DescarregarCertificado() override;
  std::string SelecionarCertificado() override;

  std::string GetCNPJFromExtensions();
  // The memory store ("VAZaStore") holding the certificate, for the signature object.
  const std::vector<platform::certstore::TCertificate>& CertStoreMem() const { return FCertStoreMem; }
  const platform::certstore::TCertificate* Certificado() const { return FCertificado ? &*FCertificado : nullptr; }

private:
  std::optional<platform::certstore::TCertificate> FCertificado;
  std::optional<platform::certstore::TKeyKind> FKind;
  std::vector<platform::certstore::TCertificate> FCertStoreMem;
  bool FStoreMemCriado = false;
};

}  // namespace dfe
