/*
 * Adds to the TDFeWinCrypt provider a certificate object of its own, from which the holder's data
 * is read. Each load override runs the base load first, then finds the certificate again, in the
 * PFX bytes or in the open store, and keeps it in FCertificado with its key kind in FKind.
 * LerInfoCertificadoCarregado depends on that state and copies it into FDadosCertificado;
 * unloading resets it.
 */
#include "dfe/ssl/providers/crypt_capicom.h"

#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace cs = platform::certstore;
namespace util = platform::util;

namespace dfe {

TDFeCapicom::TDFeCapicom(TDFeSSL& ssl) : TDFeWinCrypt(ssl) {}

TDFeCapicom::~TDFeCapicom() {
  try {
    TDFeCapicom::DescarregarCertificado();
  } catch (...) {
    // Nothing may escape a destructor.
  }
}

void TDFeCapicom::CarregarCertificadoDeArquivoPFX() {
  // Taken first: loading replaces the facade's ArquivoPFX by DadosPFX.
  const std::string path = FpDFeSSL.ArquivoPFX();
  TDFeWinCrypt::CarregarCertificadoDeArquivoPFX();
  auto data = util::ReadFileBytes(path);
  if (!data) throw EVAZaDFeException("Arquivo: " + path + " não encontrado");
  try {
    cs::TMemoryStore m = cs::TMemoryStore::FromPFX(*data, FpDFeSSL.Senha());
    // There is no break, so when several certificates have a private key the last one is kept.
    for (auto& c : m.Certificates())
      if (m.PrivateKey(c)) {
        FCertificado = c;
        FKind = cs::TKeyKind::Software;
      }
  } catch (const cs::ECertStoreError& e) {
    throw EVAZaDFeException(e.what());
  }
}

void TDFeCapicom::CarregarCertificadoDeNumeroSerie() {
  TDFeWinCrypt::CarregarCertificadoDeNumeroSerie();
  // The first certificate with the configured serial number wins; without a match FCertificado
  // stays as it was.
  for (auto& c : FpStore->Enumerate())
    if (c.SerialNumber() == FpDFeSSL.NumeroSerie()) {
      FCertificado = c;
      FKind = FpStore->KeyKind(c);
      break;
    }
}

std::string TDFeCapicom::GetCNPJFromExtensions() {
  if (!FCertificado) return "";
  // The alternative-name entry as the certificate object formats it: "OID=hex bytes".
  for (auto& [oid, der] : FCertificado->OtherNames()) {
    std::string linha = oid + "=" + util::ToHex(der, false);
    if (linha.find("2.16.76.1.3.3") == std::string::npos) continue;
    std::string hex = util::ReplaceAll(linha.substr(linha.find('=') + 1), " ", "");
    std::string bytes;
    bool ok = hex.size() % 2 == 0;
    // Turns each hex pair into one byte, so "313233" becomes "123". An odd length or a bad pair
    // clears ok, and the entry then yields no digits and the loop moves on.
    for (size_t i = 0; ok && i < hex.size(); i += 2) {
      int v = 0;
      ok = std::sscanf(hex.substr(i, 2).c_str(), "%2x", &v) == 1;
      bytes += static_cast<char>(v);
    }
    std::string cnpj = util::OnlyNumber(ok ? bytes : " ");
    if (!cnpj.empty()) return cnpj;
  }
  return "";
}

void TDFeCapicom::LerInfoCertificadoCarregado() {
  if (!FCertificado) throw EVAZaDFeException("Certificado Digital não Carregado!");
  TDadosCertificado& d = *FDadosCertificado;
  d.Clear();
  d.NumeroSerie = FCertificado->SerialNumber();
  d.SetSubjectName(FCertificado->SubjectName());
  // The extensions are only a fallback, so this must follow SetSubjectName, which derives the CNPJ
  // from the name.
  if (d.CNPJ.empty()) d.CNPJ = GetCNPJFromExtensions();
  d.DataVenc = GetNotAfter(*FCertificado);
  d.DataInicioValidade = GetNotBefore(*FCertificado);
  d.SetIssuerName(FCertificado->IssuerName());
  // An unset FKind compares unequal to Hardware and so gives tpcA1.
  d.Tipo = FKind == cs::TKeyKind::Hardware ? TSSLTipoCertificado::tpcA3 : TSSLTipoCertificado::tpcA1;
  // Filled here too, so that a signer that writes the certificate into the XML finds it.
  d.ThumbPrint = FCertificado->Thumbprint();
  d.DERBase64 = CertToDERBase64(*FCertificado);
  // The flag keeps repeated reads from adding the certificate again until DescarregarCertificado
  // clears it.
  if (!FStoreMemCriado) {
    FCertStoreMem.push_back(*FCertificado);
    FStoreMemCriado = true;
  }
  FCertificadoLido = true;
}

void TDFeCapicom::DescarregarCertificado() {
  TDFeWinCrypt::DescarregarCertificado();
  FCertificado.reset();
  FKind.reset();
  FCertStoreMem.clear();
  FStoreMemCriado = false;
}

std::string TDFeCapicom::SelecionarCertificado() {
  AbrirStore();
  cs::TPickerRequest req;
  req.Title = "Certificado(s) Digital(is) disponível(is)";
  req.Text = "Selecione o Certificado Digital para uso no aplicativo";
  req.Certificates = FpStore->Enumerate();
  auto i = cs::Pick(req);
  // Without a loaded context the store was needed just for the list, so it is released, even on
  // cancel. The choice below reads from req.Certificates, not from the store.
  if (!FpCertContext) FpStore.reset();
  if (!i) return "";
  FpDFeSSL.SetNumeroSerie(req.Certificates[*i].SerialNumber());
  CarregarCertificado();
  return FDadosCertificado->NumeroSerie;
}

}  // namespace dfe
