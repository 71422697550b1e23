#pragma once
// The CT-e list's actions on stored documents, added to the CT-e window:
// "Consulta CT-e", "Cancelar", "Inutilizar" (kept hidden), "Consulta WS",
// "Imprimir", "Email", "Download XML" (kept hidden), "Carta Correçao" and the
// grid's pop-up "Copiar Chave do CTe", over TAcoesCte.
namespace data {
class TDM;
}

namespace app {

class IAskInform;
class TAcoesCte;
class TfrmEmissao;

// Adds the buttons and the pop-up to the window and gives the actions, which
// live as long as the window.
TAcoesCte& AdicionaAcoesLista(TfrmEmissao& janela, data::TDM& dm, IAskInform& ai);

}  // namespace app
