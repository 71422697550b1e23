#pragma once
// The next number of a document (CT-e, CT-e OS, MDF-e) from the company's
// PARAMETROS_CTE row: one way of taking it for every document, so that two
// workstations on one server never receive the same number and a failure
// skips none. Each document describes itself in a TDocumentoNumerado; its
// own numbering operation calls Numera.
#include <cstdint>
#include <functional>
#include <string>

namespace data {

class TDM;

// Numerada: the row got its series and number. JaNumerada: it had them
// already (another workstation was first). Parada: the clerk was told why
// not, or declined the gap. Erro: the database refused or the row is
// missing; nothing was taken.
enum class TNumeracao { Numerada, JaNumerada, Parada, Erro };

struct TDocumentoNumerado {
  std::string Transacao;      // the named transaction the numbering runs in
  std::string Tabela;         // the document rows
  std::string Chave;          // their key within the company
  std::string Marca;          // the row's column that stays null until numbered
  std::string ColunaSerie;    // PARAMETROS_CTE: the series
  std::string ColunaNumero;   // PARAMETROS_CTE: the number
  bool GuardaUltimo = false;  // ColunaNumero holds the last number given, not the next
  // The row's numeric code, drawn once with the number (none when empty).
  std::string ColunaCodigo;
  std::function<int32_t()> Codigo;
  // The document as the messages name it ("Já existe CTe com o número …")
  // and as the gap question's last line does ("… emissão de Cte?").
  std::string Nome, NomeEmissao;
};

// Gives the row `cod` of the current company its series and number. The
// gap question is asked while the parameter row is held; every other
// message after it is let go.
TNumeracao Numera(TDM& dm, const TDocumentoNumerado& doc, int32_t cod);

}  // namespace data
