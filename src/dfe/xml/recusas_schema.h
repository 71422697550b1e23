#pragma once
// What a schema refuses in a document, each refusal in terms a clerk can act
// on: the element by its place, its value and why, in Portuguese. The
// security providers' check reports libxml2's last error only, in English;
// this reads them all, once a document was refused.
#include <string>
#include <vector>

#include "dfe/xml/writer.h"

namespace dfe {

struct TRecusaSchema {
  // The groups from the root down to the element, the element last.
  std::vector<std::string> Caminho;
  std::string Tag;     // the element refused, or the one missing
  std::string Valor;   // its value, for an element holding text
  std::string Motivo;  // why, e.g. "o valor \"abc1d23\" não está no formato exigido"
  // The field the writer put there: its identifier and description.
  std::string ID, Descricao;
};

// One refusal per element, in document order; empty when the schema cannot
// be read or the document is accepted.
std::vector<TRecusaSchema> RecusasDoSchema(const std::string& ConteudoXML, const std::string& ArqSchema);

// Each refusal named by the field of the same tag a writer noted (TGerador::
// Descricoes) whose groups end most like the refusal's path.
void DescreverRecusas(std::vector<TRecusaSchema>& recusas, const std::vector<TCampoDescrito>& campos);

}  // namespace dfe
