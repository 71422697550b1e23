/*
 * Decides the colours, icon, buttons and size of the message dialog as plain values, with no
 * window involved.
 */
#include "shell/dialogos/dialogo.h"

#include <algorithm>

#include "platform/util/text/text.h"

namespace app {

AparenciaDialogo AparenciaPara(std::string_view icone, bool temDetalhes) {
  const std::string k = platform::util::Trim(icone);
  if (k == "ERRO") return {"Erro", kVermelhoCabecalho, IconeDialogo::Erro, false, temDetalhes};
  if (k == "INFO") return {"Informação", kAzulCabecalho, IconeDialogo::Informacao, false, false};
  if (k == "INFO2") return {"Informação", kAzulCabecalho, IconeDialogo::Informacao, false, temDetalhes};
  return {"Confirmação", kAzulCabecalho, IconeDialogo::Pergunta, true, false};
}

TamanhoDialogo TamanhoPara(int larguraMensagem, int alturaMensagem, bool detalhesAbertos) {
  // A 200 by 50 message gives 280 by 117; opening the details makes it 430 by 243. Narrow messages
  // stop at a width of 270.
  TamanhoDialogo t{std::max(270, larguraMensagem + 80), alturaMensagem + 67};
  if (detalhesAbertos) {
    t.altura += 126;
    t.largura = std::max(t.largura, 430);
  }
  return t;
}

}  // namespace app
