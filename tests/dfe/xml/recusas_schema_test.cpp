// The schema's refusals read one by one: the element, its place, its value
// and why, in Portuguese; each named by the field a writer noted there.
#include "dfe/xml/recusas_schema.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// One rule for each kind of refusal: a pattern on placa, a length limit on nome, a list of values
// on tipo, and a required child in infDoc. Elements are qualified, so a document must declare
// urn:t to match.
const char* kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="urn:t" targetNamespace="urn:t" elementFormDefault="qualified">
  <xs:element name="doc"><xs:complexType><xs:sequence>
    <xs:element name="veic" maxOccurs="2"><xs:complexType><xs:sequence>
      <xs:element name="placa"><xs:simpleType><xs:restriction base="xs:string">
        <xs:pattern value="[A-Z]{3}[0-9][A-Z0-9][0-9]{2}"/></xs:restriction></xs:simpleType></xs:element>
    </xs:sequence></xs:complexType></xs:element>
    <xs:element name="nome"><xs:simpleType><xs:restriction base="xs:string"><xs:maxLength value="5"/></xs:restriction></xs:simpleType></xs:element>
    <xs:element name="infDoc"><xs:complexType><xs:sequence><xs:element name="chave" type="xs:string"/></xs:sequence></xs:complexType></xs:element>
    <xs:element name="tipo"><xs:simpleType><xs:restriction base="xs:string"><xs:enumeration value="0"/><xs:enumeration value="1"/></xs:restriction></xs:simpleType></xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>)";

struct Caso {
  const char* nome;
  const char* corpo;  // inside <doc>
  // An empty list means the schema accepts the document.
  std::vector<std::string> esperado;  // "path|tag|valor|motivo|descrição"
};

// Joins a refusal into one line so that a failed comparison shows all of it. An empty value or
// description leaves nothing between its bars, as in "/doc/infDoc|infDoc||não foi informado|".
std::string Texto(const dfe::TRecusaSchema& r) {
  std::string c;
  for (const auto& g : r.Caminho) c += "/" + g;
  return c + "|" + r.Tag + "|" + r.Valor + "|" + r.Motivo + "|" + r.Descricao;
}

TEST(RecusasDoSchema, UmaPorElementoEmPortugues) {
  test_support::TempDir tmp;
  const std::string xsd = tmp.Write("t.xsd", kSchema);
  // The last row has the same tag and the same nearest parent as the first, but under another
  // root: a description must be chosen by the whole path, or placa could get the wrong one.
  const std::vector<dfe::TCampoDescrito> campos = {
      {"<doc><veic>", "#06", "placa", "Placa do Veículo"},
      {"<doc>", "#07", "nome", "Nome do Emitente"},
      {"<doc>", "#08", "tipo", "Tipo do Documento"},
      {"<outro><veic>", "#99", "placa", "Placa de outro grupo"},
  };
  // A missing element is reported under its own name, not under the one found in its place:
  // without infDoc, the refusal is for infDoc although tipo is what comes next. Two faults in one
  // document give two refusals.
  const Caso casos[] = {
      {"tudo certo", "<veic><placa>ABC1D23</placa></veic><nome>JOSE</nome><infDoc><chave>1</chave></infDoc><tipo>0</tipo>", {}},
      {"placa em minúsculas no segundo veículo",
       "<veic><placa>ABC1D23</placa></veic><veic><placa>abc1d23</placa></veic><nome>JOSE</nome><infDoc><chave>1</chave>"
       "</infDoc><tipo>0</tipo>",
       {"/doc/veic/placa|placa|abc1d23|o valor \"abc1d23\" não está no formato exigido|Placa do Veículo"}},
      {"longo demais e fora da lista",
       "<veic><placa>ABC1D23</placa></veic><nome>JOSEFINA</nome><infDoc><chave>1</chave></infDoc><tipo>7</tipo>",
       {"/doc/nome|nome|JOSEFINA|o valor \"JOSEFINA\" passa de 5 caracteres|Nome do Emitente",
        "/doc/tipo|tipo|7|o valor \"7\" não é um dos aceitos|Tipo do Documento"}},
      {"grupo que falta", "<veic><placa>ABC1D23</placa></veic><nome>JOSE</nome><tipo>0</tipo>",
       {"/doc/infDoc|infDoc||não foi informado|"}},
      {"filho que falta", "<veic><placa>ABC1D23</placa></veic><nome>JOSE</nome><infDoc></infDoc><tipo>0</tipo>",
       {"/doc/infDoc/chave|chave||não foi informado|"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto recusas = dfe::RecusasDoSchema(std::string("<doc xmlns=\"urn:t\">") + c.corpo + "</doc>", xsd);
    // Fills in the descriptions after validation. infDoc and chave have no row in campos, so
    // theirs stay empty.
    dfe::DescreverRecusas(recusas, campos);
    std::vector<std::string> textos;
    for (const auto& r : recusas) textos.push_back(Texto(r));
    // Compares the whole list, so an extra refusal for the same element or a change of order fails
    // too.
    EXPECT_EQ(textos, c.esperado);
  }
}

}  // namespace
