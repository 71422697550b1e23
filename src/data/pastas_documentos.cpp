/*
 * Works out a company's document folders as path text, from the base folder through the company
 * folder to the document kind; it creates no directories.
 */
#include "data/pastas_documentos.h"

#include <filesystem>

#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace data {

namespace u = platform::util;

std::string PastaEmpresa(const std::string& cnpj) {
  // Trimming comes first, so only inner blanks become "_": " 12 345 " turns into "12_345".
  std::string nome = u::TiraAcentos(u::Trim(cnpj));
  for (char& c : nome)
    if (c == ' ') c = '_';
  return u::SafeFileName(nome);
}

TPastasDocumentos PastasDocumentos(const std::string& pastaBase, const std::string& pastaPrograma,
                                   const std::string& cnpj) {
  TPastasDocumentos p;
  const std::string base = u::Trim(pastaBase);
  std::filesystem::path raiz = base.empty() ? std::filesystem::path(pastaPrograma) : std::filesystem::path(base);
  // With the program in "/app", a base of "docs" gives "/app/docs/"; an absolute base is kept.
  if (raiz.is_relative()) raiz = std::filesystem::path(pastaPrograma) / raiz;
  p.base = u::PathWithDelim(raiz.lexically_normal().string());
  const std::string empresa = PastaEmpresa(cnpj);
  p.cte = p.base + empresa + "/" + kPastaCTe;
  p.mdfe = p.base + empresa + "/" + kPastaMDFe;
  return p;
}

}  // namespace data
