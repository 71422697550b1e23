/*
 * Turns the text of two authority answers, the situation of one document and the receipt of a
 * batch, into model fields. Both readers cut a group out of the shared Leitor and then look fields
 * up by tag inside it, so the order of the cuts decides where a value comes from. LerCabecalho
 * runs before the rest because the status code steers what the situation reader looks for next.
 */
#include "cte/xml/retornos.h"

#include <exception>

#include "cte/xml/protcte.h"
#include "dfe/util.h"

namespace cte {

using dfe::TpcnTipoCampo;

using namespace dfe::retorno;

bool TRetConsSitCTe::LerXml() {
  // The codes are zeroed first so that a failed read shows no status of an earlier answer; other
  // fields may still hold old values.
  cStat = 0;
  protCTe.cStat = 0;
  retCancCTe.cStat = 0;
  // The envelope is built from XMLprotCTe: a protocol of an earlier answer
  // must not stay behind for an answer that brings none.
  XMLprotCTe.clear();
  try {
    if (Leitor.rExtrai(1, "retConsSitCTe").empty()) return false;
    // An answer of another namespace is no CT-e situation answer, whatever its root is called.
    const std::string ns = dfe::NamespaceDoElemento(Leitor.Texto(), "retConsSitCTe");
    if (!ns.empty() && ns != kNameSpaceCTe) {
      xMotivo = "Resposta recusada: namespace " + ns + " não é o do CT-e";
      return false;
    }
    versao = Leitor.rAtributo("versao", "retConsSitCTe");
    LerCabecalho();

    switch (cStat) {
      // With a code outside this list no protocol is looked for.
      case 100: case 101: case 104: case 110: case 129: case 150: case 301: {
        std::string prot = Leitor.rExtrai(1, "protCTe");
        if (!prot.empty()) {
          XMLprotCTe = prot;
          if (!Leitor.rExtrai(2, "infProt").empty()) {
            protCTe.Id = Leitor.rAtributo("Id=", "infProt");
            protCTe.tpAmb = Ambiente(Leitor);
            protCTe.verAplic = Texto(Leitor, "verAplic");
            protCTe.chCTe = Texto(Leitor, "chCTe");
            protCTe.dhRecbto = DataHora(Leitor, "dhRecbto");
            protCTe.nProt = Texto(Leitor, "nProt");
            protCTe.digVal = Texto(Leitor, "digVal");
            protCTe.cStat = Inteiro(Leitor, "cStat");
            protCTe.xMotivo = Texto(Leitor, "xMotivo");
            // The fiscal message (infFisco) follows infProt inside protCTe.
            Leitor.Grupo = prot;
            protCTe.cMsg = Inteiro(Leitor, "cMsg");
            protCTe.xMsg = Texto(Leitor, "xMsg");
            chCTe = protCTe.chCTe;
          }
        }
        break;
      }
      default:
        break;
    }

    // On cStat 101 both groups may be present; this one runs last, so chCTe ends with the key of
    // the cancellation.
    if (cStat == 101 && !Leitor.rExtrai(1, "infCanc").empty()) {
      retCancCTe.Id = Leitor.rAtributo("Id=", "infCanc");
      retCancCTe.tpAmb = Ambiente(Leitor);
      retCancCTe.verAplic = Texto(Leitor, "verAplic");
      retCancCTe.cStat = Inteiro(Leitor, "cStat");
      retCancCTe.xMotivo = Texto(Leitor, "xMotivo");
      retCancCTe.cUF = Inteiro(Leitor, "cUF");
      retCancCTe.chCTe = Texto(Leitor, "chCTe");
      retCancCTe.dhRecbto = DataHora(Leitor, "dhRecbto");
      retCancCTe.nProt = Texto(Leitor, "nProt");
      chCTe = retCancCTe.chCTe;
    }

    // A fresh list drops the events of an earlier read. Occurrences count from 1 and the first
    // empty cut ends the loop.
    procEventoCTe = std::make_unique<TRetEventoCTeCollection>();
    for (int i = 1;; ++i) {
      std::string evento = Leitor.rExtrai(1, "procEventoCTe", "", i);
      if (evento.empty()) break;
      procEventoCTe->New().XML = evento;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TretEnvCTe::LerXml() {
  try {
    Leitor.Grupo = Leitor.Texto();
    bool minusculo = !Leitor.rExtrai(1, "retEnviCte").empty();
    // The root comes in two spellings. The second is tried only when the first found nothing, so
    // it cannot replace a group already cut.
    if (!minusculo && Leitor.rExtrai(1, "retEnviCTe").empty()) return false;
    versao = Leitor.rAtributo("versao", "retEnviCte");
    if (versao.empty()) versao = Leitor.rAtributo("versao", "retEnviCTe");
    LerCabecalho();
    infRec.nRec = Texto(Leitor, "nRec");
    infRec.dhRecbto = DataHora(Leitor, "dhRecbto");
    infRec.tMed = Inteiro(Leitor, "tMed");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace cte
