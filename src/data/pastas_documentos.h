#pragma once
// Where a company's document files lie: the one answer that the parameter
// load (the writers: the components and their printers) and every reader
// (print, e-mail, events, the monthly archives) take. An empty base folder is
// the program folder and a relative one lies below it, never below the
// directory the program happened to be started from.
#include <string>

namespace data {

struct TPastasDocumentos {
  std::string base;  // the base folder as resolved, ending with "/"
  std::string cte;   // base + company folder + "/CTe"
  std::string mdfe;  // base + company folder + "/MDFe"
};

// The company's folder name: the CNPJ with every blank as "_" and no accents,
// reduced to one safe folder name so it never leaves the base folder.
std::string PastaEmpresa(const std::string& cnpj);

// The folders of the company `cnpj` under the stored `PASTA_BASE`, with
// `pastaPrograma` standing in for an empty base and anchoring a relative one.
TPastasDocumentos PastasDocumentos(const std::string& pastaBase, const std::string& pastaPrograma,
                                   const std::string& cnpj);

}  // namespace data
