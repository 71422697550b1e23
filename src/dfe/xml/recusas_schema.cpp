/*
 * Validates an XML text against an XSD with libxml2 and turns the errors reported into refusals
 * worded in Portuguese. RecusasDoSchema parses the document and the schema, gathers the errors
 * through a callback, and then reads path, value and reason from the nodes while the document tree
 * is still alive. The reasons depend on the English wording of libxml2's messages, which the
 * helpers search for names and limits. DescreverRecusas is a separate, later pass that names each
 * refusal by the fields noted while the document was written.
 */
#include "dfe/xml/recusas_schema.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <memory>

#include "dfe/ssl/providers/xmlsign_libxml2.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace {

// The node is borrowed from the document tree, so an entry is good only while that document lives.
struct TErro {
  xmlNode* no;
  int codigo;
  std::string mensagem;
};

// Receives the vector through ctx. The message is copied because libxml2 owns the error and its
// text only lasts for the callback.
void Coleta(void* ctx, xmlErrorPtr e) {
  if (!e) return;
  static_cast<std::vector<TErro>*>(ctx)->push_back({static_cast<xmlNode*>(e->node), e->code, e->message ? e->message : ""});
}

// Keeps schema parsing errors off stderr; a schema that fails to parse still shows as a null
// result.
void Silencio(void*, xmlErrorPtr) {}

std::vector<std::string> Caminho(xmlNode* n) {
  std::vector<std::string> r;
  // Inserting at the front puts the root first. The climb ends at the document node, which is not
  // an element.
  for (; n && n->type == XML_ELEMENT_NODE; n = n->parent) r.insert(r.begin(), reinterpret_cast<const char*>(n->name));
  return r;
}

std::string Valor(xmlNode* n) {
  // A group gives no value: its content would be the text of all its descendants run together.
  for (xmlNode* c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return {};
  xmlChar* v = xmlNodeGetContent(n);
  std::string r = v ? platform::util::Trim(reinterpret_cast<const char*>(v)) : std::string();
  xmlFree(v);
  return r;
}

// The first name of "Expected is ( {ns}a )" or "Expected is one of ( {ns}a, {ns}b )".
std::string Esperado(const std::string& msg) {
  const size_t p = msg.find("Expected is");
  const size_t a = p == std::string::npos ? p : msg.find('(', p);
  if (a == std::string::npos) return {};
  // For "( {ns}a, {ns}b )" the cut ends at the comma and gives "{ns}a", and dropping all up to the
  // brace leaves "a".
  const size_t f = msg.find_first_of(",)", a);
  std::string nome = platform::util::Trim(msg.substr(a + 1, f - a - 1));
  if (const size_t ns = nome.rfind('}'); ns != std::string::npos) nome.erase(0, ns + 1);
  return nome;
}

// The limit a facet names last, "... maximum length of '60'."
std::string Limite(const std::string& msg) {
  const size_t f = msg.rfind('\'');
  // Searches back from the closing quote, so "'60'." gives 60. The test for zero keeps f - 1 from
  // wrapping round.
  const size_t i = f == std::string::npos || f == 0 ? std::string::npos : msg.rfind('\'', f - 1);
  return i == std::string::npos ? std::string() : msg.substr(i + 1, f - i - 1);
}

std::string Motivo(int codigo, const std::string& valor, const std::string& msg) {
  // An empty value is told as missing whatever facet refused it.
  if (valor.empty()) return "não foi informado";
  const std::string v = "o valor \"" + valor + "\" ";
  switch (codigo) {
    case XML_SCHEMAV_CVC_PATTERN_VALID: return v + "não está no formato exigido";
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID: return v + "passa de " + Limite(msg) + " caracteres";
    case XML_SCHEMAV_CVC_MINLENGTH_VALID: return v + "tem menos de " + Limite(msg) + " caracteres";
    case XML_SCHEMAV_CVC_LENGTH_VALID: return v + "deve ter " + Limite(msg) + " caracteres";
    case XML_SCHEMAV_CVC_ENUMERATION_VALID: return v + "não é um dos aceitos";
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID: return v + "está fora dos limites aceitos";
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID: return v + "tem dígitos demais";
    default: return v + "não é aceito";
  }
}

// The group names of a writer's TagNivel, outermost first.
std::vector<std::string> Grupos(const std::string& tagNivel) {
  std::vector<std::string> r;
  for (size_t p = tagNivel.find('<'); p != std::string::npos; p = tagNivel.find('<', p + 1))
    r.push_back(tagNivel.substr(p + 1, tagNivel.find_first_of(" >", p) - p - 1));
  return r;
}

}  // namespace

void DescreverRecusas(std::vector<TRecusaSchema>& recusas, const std::vector<TCampoDescrito>& campos) {
  for (auto& rec : recusas) {
    const TCampoDescrito* melhor = nullptr;
    size_t melhorFim = 0;
    for (const auto& c : campos) {
      if (c.Tag != rec.Tag || platform::util::Trim(c.Descricao).empty()) continue;
      // The groups "<CTe><infCte versao=...><ide>" come back as CTe, infCte, ide.
      const auto g = Grupos(c.TagNivel);
      size_t fim = 0;
      // Counts equal groups from the innermost outwards. For the path CTe, infCte, ide, cUF, size
      // - 2 is ide, compared with the last group noted. The bound fim + 1 keeps that index from
      // going below zero.
      while (fim < g.size() && fim + 1 < rec.Caminho.size() &&
             g[g.size() - 1 - fim] == rec.Caminho[rec.Caminho.size() - 2 - fim])
        ++fim;
      // Only a longer match replaces the choice, so the first field noted wins a tie, even one
      // where no group matches.
      if (!melhor || fim > melhorFim) melhor = &c, melhorFim = fim;
    }
    if (!melhor) continue;
    rec.ID = melhor->ID;
    rec.Descricao = platform::util::Trim(melhor->Descricao);
  }
}

std::vector<TRecusaSchema> RecusasDoSchema(const std::string& ConteudoXML, const std::string& ArqSchema) {
  std::vector<TRecusaSchema> r;
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(libxml2_detail::LerXml(ConteudoXML), xmlFreeDoc);
  xmlSchemaParserCtxtPtr pctx = doc ? xmlSchemaNewParserCtxt(ArqSchema.c_str()) : nullptr;
  if (!pctx) return r;
  xmlSchemaSetParserStructuredErrors(pctx, Silencio, nullptr);
  std::unique_ptr<xmlSchema, void (*)(xmlSchemaPtr)> schema(xmlSchemaParse(pctx), xmlSchemaFree);
  xmlSchemaFreeParserCtxt(pctx);
  xmlSchemaValidCtxtPtr vctx = schema ? xmlSchemaNewValidCtxt(schema.get()) : nullptr;
  if (!vctx) return r;
  std::vector<TErro> erros;
  xmlSchemaSetValidStructuredErrors(vctx, Coleta, &erros);
  xmlSchemaValidateDoc(vctx, doc.get());
  xmlSchemaFreeValidCtxt(vctx);
  // Clears libxml2's last error, so later code that reads it does not find one of these refusals.
  xmlResetLastError();

  // Runs parallel to r: nos[i] is the node that r[i] came from.
  std::vector<xmlNode*> nos;
  for (const auto& e : erros) {
    // Past this test the node is an element, so its path holds at least one name and back() and
    // pop_back() are valid.
    if (!e.no || e.no->type != XML_ELEMENT_NODE) continue;
    TRecusaSchema rec;
    rec.Caminho = Caminho(e.no);
    // With "Missing child" the node is the group itself and its path stays whole. Otherwise it is
    // the element met too early, whose name gives way to the expected one: ide, cCT becomes ide,
    // cUF.
    const bool falta = e.mensagem.find("Missing child") != std::string::npos;
    const std::string esperado = Esperado(e.mensagem);
    if (e.codigo == XML_SCHEMAV_ELEMENT_CONTENT && !esperado.empty()) {
      // A group lacking an element, or an element met where another one was
      // still due: the one missing is what the clerk has to give.
      if (!falta) rec.Caminho.pop_back();
      rec.Caminho.push_back(esperado);
      rec.Tag = esperado;
      rec.Motivo = "não foi informado";
    } else {
      rec.Tag = rec.Caminho.back();
      rec.Valor = Valor(e.no);
      rec.Motivo = e.codigo == XML_SCHEMAV_ELEMENT_CONTENT ? "não cabe neste lugar do documento"
                                                           : Motivo(e.codigo, rec.Valor, e.mensagem);
    }
    // A facet and then the type it belongs to refuse the same value: told once.
    bool visto = false;
    // The tag is compared too, since a missing child is reported on its group's node and must not
    // hide a refusal of the group itself.
    for (size_t i = 0; i < r.size(); ++i) visto = visto || (nos[i] == e.no && r[i].Tag == rec.Tag);
    if (visto) continue;
    nos.push_back(e.no);
    r.push_back(std::move(rec));
  }
  return r;
}

}  // namespace dfe
