#pragma once
// The three numbered documents as the numbering tests see them: where their
// rows and parameters live, how a row is numbered through the document's own
// operation, and whether the parameter keeps the next number or the last.
#include <functional>
#include <string>

#include "data/dm.h"
#include "data/numeracao.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing/cte/funcoes_cte.h"
#include "issuing/cteos/dm_cteos.h"
#include "issuing/mdfe/funcoes_mdfe.h"

namespace issuing_test {

struct TDocNumerado {
  const char* nome;                     // as the worker's argument
  const char* tabela, *chave;           // rows
  const char* serie, *numero;           // PARAMETROS_CTE columns
  bool guardaUltimo;                    // the parameter keeps the last number given
  const char* noTexto, *naEmissao;      // the document in the messages
  const char* colunas;                  // of a row to number, beside its key and company
  const char* valores;
  std::function<data::TNumeracao(data::TDM&, int)> numerar;

  // The parameter's value when `proximo` is the next number to give.
  int Guardado(int proximo) const { return guardaUltimo ? proximo - 1 : proximo; }
  std::string NovaLinha(int cod) const {
    return std::string("insert into ") + tabela + " (" + chave + ", COD_EMP" + colunas + ") values (" +
           std::to_string(cod) + ", 1" + valores + ")";
  }
};

inline const TDocNumerado kDocumentosNumerados[] = {
    {"cte", "CTE", "COD", "SERIE", "NUMERO_INICIAL", false, "CTe", "Cte", "", "",
     [](data::TDM& dm, int cod) {
       app::TdmFuncoesCte funcoes(dm);
       return app::TEnviarCte(dm, funcoes).Numerar(cod);
     }},
    {"cteos", "CTE_OS", "COD", "CTEOS_SERIE", "CTEOS_NUMERO", false, "CTe-OS", "Cte-OS", ", TOMADOR", ", 1",
     [](data::TDM& dm, int cod) { return app::TDMCTeOS(dm).Numerar(cod); }},
    {"mdfe", "MDFE_NEW", "CODIGO", "MDFE_SERIE", "MDFE_NUMERO", true, "MDFe", "MDFe", ", MODULO", ", 1",
     [](data::TDM& dm, int cod) { return app::TDMFuncoesMDFe(dm).Numerar(cod); }},
};

}  // namespace issuing_test
