/*
 * Turns schema refusals into text a clerk can act on and into the tree of the errors window.
 * AlertasDasRecusas writes one line of five parts per refusal, and TErrosValidacao splits such
 * lines again, so the order of the parts must stay the same on both sides. Without alert lines,
 * the raw error text is searched for two known groups instead. Entries are kept once per
 * description, and the tree is built from that list.
 */
#include "issuing/cte/erros_validacao.h"

#include <initializer_list>
#include <sstream>

namespace app {

namespace {

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> out;
  std::string linha;
  std::istringstream in(texto);
  while (std::getline(in, linha)) {
    // AlertasDasRecusas ends its lines with CR LF and getline removes only the LF.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!linha.empty()) out.push_back(linha);
  }
  return out;
}

// Strict split at "|": blanks are kept; a sixth part and beyond are dropped.
std::vector<std::string> Campos(const std::string& linha) {
  // Sized to five from the start, so the caller may index c[0] to c[4] on a short line: "a|b"
  // gives "a", "b" and three empty strings.
  std::vector<std::string> out(5);
  size_t i = 0, k = 0;
  while (k < 5) {
    const size_t f = linha.find('|', i);
    out[k++] = linha.substr(i, f == std::string::npos ? std::string::npos : f - i);
    if (f == std::string::npos) break;
    i = f + 1;
  }
  return out;
}

// The two groups the clerk most often leaves out, in plain words.
constexpr const char* kCarga = "Inf.Carga/Quantidades da Carga";
constexpr const char* kDocumentos = "Inf. Documentos";

bool Um(const std::string& nome, std::initializer_list<const char*> nomes) {
  for (const char* n : nomes)
    if (nome == n) return true;
  return false;
}

// Where the clerk mends the element: the innermost group that says it.
std::string OndeCorrigir(const std::vector<std::string>& caminho, TTelaDocumento tela) {
  const bool cte = tela == TTelaDocumento::CTe;
  auto aba = [](const char* a) { return std::string("na aba \"") + a + "\" do CT-e"; };
  // Walks from the innermost group outwards. On a CT-e, the path infCTeNorm, infModal, rodo meets
  // rodo first and names "Rodoviário"; a wider group such as infCTeNorm decides only when nothing
  // inside it matched.
  for (auto g = caminho.rbegin(); g != caminho.rend(); ++g) {
    if (Um(*g, {"veic", "veicTracao", "veicReboque"})) return "no cadastro do veículo";
    if (Um(*g, {"rem", "dest", "exped", "receb", "toma", "toma3", "toma4"})) return "no cadastro do cliente";
    if (*g == "emit") return "no cadastro da empresa";
    if (tela == TTelaDocumento::MDFe && Um(*g, {"infDoc", "infMunDescarga"}))
      return "na aba \"Documentos\" do MDF-e";
    // The groups below belong to tabs of the CT-e window; for the other documents the walk goes
    // on, still looking for a registry group.
    if (!cte) continue;
    if (Um(*g, {"infDoc", "infNF", "infNFe", "infOutros"})) return aba(kDocumentos);
    if (*g == "docAnt") return aba("Doc. Anteriores");
    if (*g == "seg") return aba("Inf Seguro");
    if (*g == "peri") return aba("Produtos Perigosos");
    if (*g == "veicNovos") return aba("Veiculos Novos");
    if (Um(*g, {"compl", "ObsCont", "ObsFisco"})) return aba("Obs");
    if (Um(*g, {"rodo", "valePed", "moto"})) return aba("Rodoviário");
    if (Um(*g, {"infCTeNorm", "infCarga", "infQ"})) return aba("CT-e Normal");
  }
  // Reached when no group of the path is known, or when the path is empty.
  switch (tela) {
    case TTelaDocumento::CTe: return aba("Dados Gerais");
    case TTelaDocumento::CTeOS: return "na tela do CT-e OS";
    case TTelaDocumento::MDFe: return "na tela do MDF-e";
  }
  return {};
}

std::string Descricao(const dfe::TRecusaSchema& r) {
  if (!r.Descricao.empty()) return r.Descricao;
  if (r.Tag == "infCarga") return kCarga;
  if (r.Tag == "infDoc" || r.Tag == "infMunDescarga") return kDocumentos;
  return "Grupo <" + r.Tag + ">";
}

std::string Mensagem(const dfe::TRecusaSchema& r, TTelaDocumento tela) {
  std::string m = r.Motivo;
  // Raises only a plain ASCII letter, 32 below its lower case ('a' 97, 'A' 65); an accented first
  // letter stays as it is. With the motive "valor inválido" under rem the result is "Valor
  // inválido. Corrija no cadastro do cliente."
  if (!m.empty() && m[0] >= 'a' && m[0] <= 'z') m[0] = static_cast<char>(m[0] - 32);
  return m + ". Corrija " + OndeCorrigir(r.Caminho, tela) + ".";
}

}  // namespace

std::string AlertasDasRecusas(const std::vector<dfe::TRecusaSchema>& Recusas, TTelaDocumento Tela) {
  std::string r;
  for (const auto& x : Recusas) {
    std::string nivel;
    for (const auto& g : x.Caminho) nivel += "<" + g + ">";
    r += nivel + "|" + x.ID + "|" + x.Tag + "|" + Descricao(x) + "|" + Mensagem(x, Tela) + "\r\n";
  }
  return r;
}

std::string TextoDasRecusas(const std::vector<dfe::TRecusaSchema>& Recusas, TTelaDocumento Tela) {
  std::string r;
  // The line break goes before each entry but the first, so the text has none at its end.
  for (const auto& x : Recusas) r += (r.empty() ? "" : "\r\n") + Descricao(x) + ": " + Mensagem(x, Tela);
  return r;
}

TErrosValidacao::TErrosValidacao(const std::string& Alertas, const std::string& ErroCompleto) {
  memo_ = ErroCompleto;
  const auto linhas = Linhas(Alertas);
  if (linhas.empty()) {
    // TraduzErro fills the list only if it recognises a group. Otherwise the tree is hidden and
    // the memo alone shows the error.
    TraduzErro(ErroCompleto);
    if (lista_.empty()) {
      arvoreVisivel_ = false;
      return;
    }
  }
  memo_ += "\n" + ErroCompleto + "\n" + Alertas;
  for (const auto& l : linhas) {
    const auto c = Campos(l);
    // The description, fourth in the line, comes first here because it is the name Adicionar
    // compares.
    Adicionar({c[3], c[0], c[1], c[2], c[4]});
  }
  MontarArvore();
}

void TErrosValidacao::TraduzErro(const std::string& Erro) {
  // A plain substring search, so the group's name counts wherever it stands in the text; both
  // tests may add an entry.
  if (Erro.find("infCarga") != std::string::npos)
    Adicionar({kCarga, "", "", "infCarga", "Preencha as Quantidades da Carga Em (Inf. Carga)"});
  if (Erro.find("infDoc") != std::string::npos)
    Adicionar({kDocumentos, "", "", "infDoc", "Informe ao menos um documento em (Inf. Documentos)"});
  MontarArvore();
}

void TErrosValidacao::Adicionar(TfrmErrosValidacaoErro e) {
  // An entry with a known name replaces the earlier one in its place, so the last message wins and
  // the order of first appearance stays.
  for (auto& x : lista_)
    if (x.NomeCampo == e.NomeCampo) {
      x = std::move(e);
      return;
    }
  lista_.push_back(std::move(e));
}

void TErrosValidacao::MontarArvore() {
  // Started afresh each time, since the constructor builds the tree again after TraduzErro has
  // already done so.
  arvore_.clear();
  for (const auto& e : lista_) {
    TNoErro topo{e.NomeCampo, "", true, true, {}};
    topo.Filhos.push_back({"Mensagem", e.Mensagem, false, false, {}});
    // The element's identifiers go one level deeper, apart from the message meant for the clerk.
    TNoErro tecnicos{"Dados Técnicos", "", false, false, {}};
    tecnicos.Filhos.push_back({"TagID", e.TagID, false, false, {}});
    tecnicos.Filhos.push_back({"Tag", e.Tag, false, false, {}});
    topo.Filhos.push_back(std::move(tecnicos));
    arvore_.push_back(std::move(topo));
  }
}

}  // namespace app
