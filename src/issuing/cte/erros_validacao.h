#pragma once
// The validation error viewer's logic: the writer's alert lines
// ("%TAGNIVEL%|%ID%|%TAG%|%DESCRICAO%|%MSG%") as a small tree per field,
// the plain-word explanations of two well-known failures, and the raw text.
#include <string>
#include <vector>

#include "dfe/xml/recusas_schema.h"

namespace app {

// The screens a document's refusals are mended in.
enum class TTelaDocumento { CTe, CTeOS, MDFe };

// The schema's refusals as the viewer's alert lines, one per refusal: the
// field by its description, its value and where to mend it (the vehicle,
// the customer or the company registration, or the document's tab).
std::string AlertasDasRecusas(const std::vector<dfe::TRecusaSchema>& Recusas, TTelaDocumento Tela);
// The same as plain lines, "Descrição: mensagem", for a message box.
std::string TextoDasRecusas(const std::vector<dfe::TRecusaSchema>& Recusas, TTelaDocumento Tela);

struct TfrmErrosValidacaoErro {
  std::string NomeCampo, TagNivel, TagID, Tag, Mensagem;
};

// One node of the tree: two texts, its children, and whether it starts open.
struct TNoErro {
  std::string Campo, Detalhes;
  bool Expandido = false;
  bool Imagem = false;  // top nodes show the first picture of the list
  std::vector<TNoErro> Filhos;
};

class TErrosValidacao {
public:
  // `Alertas`: one alert per line; `ErroCompleto`: the complete error text.
  TErrosValidacao(const std::string& Alertas, const std::string& ErroCompleto);

  // One entry per field name, in the order the names first appear; a later
  // line with the same name replaces the entry's contents.
  const std::vector<TfrmErrosValidacaoErro>& Lista() const { return lista_; }
  const std::vector<TNoErro>& Arvore() const { return arvore_; }
  const std::string& Memo() const { return memo_; }
  // The tree is shown unless there was nothing to put in it.
  bool ArvoreVisivel() const { return arvoreVisivel_; }
  // F10: the tree and the memo swap places.
  void AlternarVisao() { arvoreVisivel_ = !arvoreVisivel_; }

  // The explanations for a raw error text (no alert lines given).
  void TraduzErro(const std::string& Erro);

private:
  void Adicionar(TfrmErrosValidacaoErro e);
  void MontarArvore();

  std::vector<TfrmErrosValidacaoErro> lista_;
  std::vector<TNoErro> arvore_;
  std::string memo_;
  bool arvoreVisivel_ = true;
};

}  // namespace app
