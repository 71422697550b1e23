// One workstation of the documents' numbering test: once the file `go`
// exists, numbers the rows `first` to `first + count - 1` of company 1 of
// one document (cte, cteos or mdfe) through the document's own operation,
// on the database at `address` (credentials from ISC_USER / ISC_PASSWORD),
// and prints each number given.
#include <cstring>
#include <filesystem>
#include <iostream>

#include "data/login_context.h"
#include "estacoes.h"
#include "numeracao_documentos.h"
#include "platform/db/query.h"

int main(int argc, char** argv) {
  const issuing_test::TDocNumerado* doc = nullptr;
  for (const auto& d : issuing_test::kDocumentosNumerados)
    if (argc == 6 && std::strcmp(argv[2], d.nome) == 0) doc = &d;
  if (!doc) {
    std::cerr << "usage: issuing_numeracao_documentos_worker <address> cte|cteos|mdfe <first> <count> <go file>\n";
    return 2;
  }
  data_test::ScriptedUI ui;
  int rc = 0;
  try {
    data::TDM dm(std::filesystem::temp_directory_path().string(), ui);
    dm.Conectar(platform::db::TConnectionParams::FromAddress(argv[1]));
    data::iEmp = 1;
    const int first = std::stoi(argv[3]), count = std::stoi(argv[4]);
    issuing_test::EsperaLargada(argv[5]);
    for (int cod = first; cod < first + count; ++cod) {
      if (doc->numerar(dm, cod) != data::TNumeracao::Numerada) {
        std::cerr << "error: " << doc->nome << " " << cod << " not numbered\n";
        rc = 1;
        continue;
      }
      platform::db::TQuery q(dm.TRAux(), std::string("select NUMERO from ") + doc->tabela + " where COD_EMP = 1 and " +
                                             doc->chave + " = :cod");
      q.ParamByName("cod") = cod;
      q.Open();
      std::cout << q.FieldByName("NUMERO").AsInteger() << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    rc = 1;
  }
  rc = issuing_test::FimDaEstacao(ui, rc);
  platform::db::ShutdownEngine();
  return rc;
}
