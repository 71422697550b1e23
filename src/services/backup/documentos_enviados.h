#pragma once
// What the document folders say was sent: every CT-e, CT-e OS and MDF-e XML
// that the issuer saved under a company's folder ("<key>-cte.xml",
// "<key>-mdfe.xml"), read back by its access key. A restore uses it twice:
// before, to name the documents authorised after the backup that the
// database will no longer hold; after, so that the next numbers never go
// back to a number already sent.
#include <QDateTime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace services {

struct TDocumentoEnviado {
  std::string chave;
  std::string cnpj;   // of the key
  int modelo = 0;     // 57 CT-e, 67 CT-e OS, 58 MDF-e
  int serie = 0;
  int numero = 0;
  bool autorizado = false;  // the file holds the authority's protocol of authorisation
  int tpAmb = 0;            // 1 production, 2 homologation, as the document says; 0 when it says none
  QDateTime gravado;        // when the file was last written
  std::filesystem::path arquivo;
};

// One company's row of PARAMETROS_CTE with its CNPJ and its document folder
// (PASTA_BASE, the program folder when empty).
struct TNumeracaoEmpresa {
  int codEmp = 0;
  std::string cnpj;
  std::filesystem::path pasta;  // the base folder joined with the company's folder
  int serieCTe = 0, proximoCTe = 0;
  int serieCTeOS = 0, proximoCTeOS = 0;
  int serieMDFe = 0, ultimoMDFe = 0;
  // Its environments (AMBIENTE, MDFE_HAMBIENTE) as a document's tpAmb; 0 when unknown.
  int tpAmbCTe = 0, tpAmbMDFe = 0;
};

std::vector<TNumeracaoEmpresa> LeNumeracao(platform::db::TDatabase& db, const std::filesystem::path& pastaPrograma);

// The document XMLs under each company's folder whose key carries that
// company's CNPJ.
std::vector<TDocumentoEnviado> DocumentosNasPastas(const std::vector<TNumeracaoEmpresa>& empresas);

// Whether the document is of the company's CNPJ and environment (an unknown
// environment on either side counts as the company's).
bool DaEmpresa(const TDocumentoEnviado& d, const TNumeracaoEmpresa& e);
// Takes out of `enviados` and returns the documents of no company's
// environment (a homologation test in a production company's folder): they
// are neither listed nor counted, only named apart.
std::vector<TDocumentoEnviado> SeparaOutroAmbiente(std::vector<TDocumentoEnviado>& enviados,
                                                   const std::vector<TNumeracaoEmpresa>& empresas);

// "CT-e série 1 nº 7 (chave …)".
std::string DescreveDocumento(const TDocumentoEnviado& d);

// Raises each company's next CT-e and CT-e OS numbers past the highest sent
// in their series and environment, and its last MDF-e number to the highest
// sent; returns a line per number raised ("CT-e série 1: próximo número 8
// (era 7)").
std::vector<std::string> ElevaNumeracao(platform::db::TDatabase& db, const std::vector<TDocumentoEnviado>& enviados);

}  // namespace services
