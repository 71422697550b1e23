#pragma once
// Where a company's document files lie: the one answer that the parameter
// load (the writers: the components and their printers) and every reader
// (print, e-mail, events, the monthly archives) take. An empty base folder is
// the program folder and a relative one lies below it, never below the
// directory the program happened to be started from.
#include <array>
#include <string>

namespace data {

// The folder of each document kind below the company's folder, and the
// folders below those; named here alone.
inline constexpr const char* kPastaCTe = "CTe";
inline constexpr const char* kPastaMDFe = "MDFe";
inline constexpr const char* kPastaTransmitidas = "Transmitidas";  // what was signed to be sent
inline constexpr const char* kPastaEventos = "Eventos";
inline constexpr const char* kPastaInutilizados = "Inutilizados";  // the CT-e's number voidings
inline constexpr const char* kPastaLogs = "Logs";
inline constexpr const char* kPastaPDFs = "PDFs";
// The folders the parameter load makes below each kind's folder.
inline constexpr std::array kSubpastasCTe = {kPastaEventos, kPastaInutilizados, kPastaTransmitidas, kPastaLogs,
                                             kPastaPDFs};
inline constexpr std::array kSubpastasMDFe = {kPastaTransmitidas, kPastaEventos, kPastaLogs, kPastaPDFs};

struct TPastasDocumentos {
  std::string base;  // the base folder as resolved, ending with "/"
  std::string cte;   // base + company folder + "/" + kPastaCTe
  std::string mdfe;  // base + company folder + "/" + kPastaMDFe
};

// The company's folder name: the CNPJ with every blank as "_" and no accents,
// reduced to one safe folder name so it never leaves the base folder.
std::string PastaEmpresa(const std::string& cnpj);

// The folders of the company `cnpj` under the stored `PASTA_BASE`, with
// `pastaPrograma` standing in for an empty base and anchoring a relative one.
TPastasDocumentos PastasDocumentos(const std::string& pastaBase, const std::string& pastaPrograma,
                                   const std::string& cnpj);

}  // namespace data
