/*
 * Turns a correction letter into an event in the component's queue, sends it, and later finds and
 * rereads the registered file. The component carries the state between the calls:
 * CarregaDocumentoCarta fills its document list, MontaEventoCarta fills its event queue, and
 * EnviaEventoCarta reads the protocol from the queue's first entry. A letter must therefore be
 * built before it is sent.
 */
#include "issuing/cte/carta/evento_carta.h"

#include <charconv>
#include <stdexcept>

#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/evento.h"
#include "data/login_context.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/ask_inform.h"

namespace app {

namespace pu = platform::util;

bool CarregaDocumentoCarta(cte::TVAZaCTe& comp, IAskInform& ai, const std::string& arquivo) {
  if (arquivo.empty() || !pu::FileExists(arquivo)) {
    ai.Inform("Arquivo não Encontrado", "Emissao de CTe", data::TDialogKind::Info2, DetalheArquivoNaoEncontrado(arquivo));
    return false;
  }
  comp.Conhecimentos().Clear();
  comp.Conhecimentos().LoadFromFile(arquivo);
  return true;
}

void MontaEventoCarta(cte::TVAZaCTe& comp, const std::string& chave, int32_t seq, const std::vector<TItemCarta>& itens) {
  // Checked first: a bad number leaves the queue as it was.
  std::vector<int32_t> numeros;
  for (const auto& i : itens) {
    const std::string n = pu::Trim(i.Numero);
    int32_t v = 0;
    if (!n.empty()) {
      // from_chars stops at the first character that cannot belong to the number, so the end check
      // refuses "12a" where the parse alone would give 12. An empty number skips the parse and
      // goes out as 0.
      const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
      if (r.ec != std::errc() || r.ptr != n.data() + n.size())
        throw std::runtime_error("'" + n + "' não é um valor inteiro válido.");
    }
    numeros.push_back(v);
  }
  comp.EventoCTe().Evento.Clear();
  auto& ev = comp.EventoCTe().Evento.New().InfEvento;
  ev.chCTe = chave;
  ev.CNPJ = pu::OnlyNumber(data::sCNPJEmpresa);
  ev.dhEvento = comp.DataHoraEmitente();
  ev.tpEvento = dfe::TpcnTpEvento::teCCe;
  ev.nSeqEvento = seq;
  // The fixed conditions of use every letter carries.
  ev.detEvento.SetxCondUso("");
  for (size_t k = 0; k < itens.size(); ++k) {
    auto& c = ev.detEvento.infCorrecao.New();
    c.grupoAlterado = itens[k].Grupo;
    c.campoAlterado = itens[k].Campo;
    c.valorAlterado = itens[k].Valor;
    c.nroItemAlterado = numeros[k];
  }
}

std::string EnviaEventoCarta(cte::TVAZaCTe& comp, const services::TRodaRede& roda) {
  services::RodaRede(roda, "Enviando Carta de Correção...", [&comp] { comp.EnviarEvento(1); });
  return comp.EventoCTe().Evento.Items(0).RetInfEvento.nProt;
}

std::string ArquivoEventoCarta(cte::TVAZaCTe& comp, const std::string& chave, int32_t seq, pu::TDateTime data) {
  const std::string pasta = comp.Configuracoes().Arquivos().GetPathEvento(
      dfe::TpcnTpEvento::teCCe, pu::OnlyNumber(data::sCNPJEmpresa), "", data);
  // Sequence 2 gives "110110", the key, "002" and the suffix; the name has to match the saved file
  // exactly.
  return pu::PathWithDelim(pasta) + "110110" + chave + pu::PadLeft(std::to_string(seq), 3, '0') +
         "-procEventoCTe.xml";
}

void CarregaEventoCarta(cte::TVAZaCTe& comp, const std::string& arquivo) {
  comp.EventoCTe().Evento.Clear();
  comp.EventoCTe().LerXML(arquivo);
}

}  // namespace app
