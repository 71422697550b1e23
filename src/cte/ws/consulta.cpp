/*
 * Asks the authority for the situation of one document by its access key and carries the answer
 * into the loaded documents. SetCTeChave must come first, because model, state and service address
 * are all cut out of the key. TratarResposta parses the answer, lets a cancellation take
 * precedence over the authorisation when it fills Protocolo, DhRecbto and FPMsg, and then attaches
 * the protocol to the loaded document with the same key. SalvarEventos works on the event list
 * that TratarResposta filled, so it runs only after that.
 */
#include "cte/ws/consulta.h"

#include "cte/conhecimentos.h"
#include "cte/xml/protcte.h"
#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;

namespace {

constexpr const char* kCRLF = "\r\n";

// The content of the first element `tag` (its own tags left out); empty when absent.
std::string Conteudo(const std::string& s, const std::string& tag) {
  // The form without attributes is tried first, then the one with a space. Either way the name has
  // to end there, so a longer element name that starts with tag is not taken.
  size_t ini = s.find("<" + tag + ">");
  if (ini == std::string::npos) ini = s.find("<" + tag + " ");
  if (ini == std::string::npos) return {};
  const size_t gt = s.find('>', ini);
  // Searches for the last closing tag, so nested elements of the same name stay whole and siblings
  // come back as one run: <a>1</a><a>2</a> gives 1</a><a>2.
  const size_t fim = s.rfind("</" + tag + ">");
  // Also covers a closing tag that stands before the opening one, where the length below would
  // wrap around.
  if (gt == std::string::npos || fim == std::string::npos || fim < gt) return {};
  return s.substr(gt + 1, fim - gt - 1);
}

// The value of the first Id attribute, either quote.
std::string PrimeiroId(const std::string& s) {
  const auto p = s.find("Id=");
  // Makes sure a character exists at p + 3 before it is read as the quote: text that ends right
  // after Id= gives an empty result.
  if (p == std::string::npos || p + 4 > s.size()) return {};
  const char aspas = s[p + 3];
  if (aspas != '"' && aspas != '\'') return {};
  // The value has to close with the quote that opened it, so Id="a'b" gives a'b.
  const auto f = s.find(aspas, p + 4);
  return f == std::string::npos ? std::string() : s.substr(p + 4, f - p - 4);
}

}  // namespace

// ---- Request ------------------------------------------------------------------------------------

bool TConsSitCTe::GerarXML() {
  auto& g = Gerador;
  // Text and alerts are emptied first, so the object can build several requests and the result
  // speaks only for the latest one.
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  g.wGrupo("consSitCTe xmlns=\"" + std::string(kNameSpaceCTe) + "\" versao=\"" + Versao + "\"");
  g.wCampo(TpcnTipoCampo::tcStr, "EP03", "tpAmb", 1, 1, 1, dfe::TpAmbToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(TpcnTipoCampo::tcStr, "EP04", "xServ", 9, 9, 1, "CONSULTAR");
  const std::string chave = pu::OnlyNumber(chCTe);
  g.wCampo(TpcnTipoCampo::tcEsp, "EP05", "chCTe", 44, 44, 1, chave, "Chave do DFe");
  // An invalid key raises an alert and does not stop the build: the XML is completed and only the
  // return value tells.
  if (!dfe::ValidarChave(chave)) g.wAlerta("EP05", "chCTe", "", "Chave do CTe inválida");
  g.wGrupo("/consSitCTe");
  return g.ListaDeAlertas.empty();
}

// ---- Service ------------------------------------------------------------------------------------

TCTeConsulta::TCTeConsulta(TVAZaCTe& AOwner, TConhecimentos& AConhecimentos)
    : TCTeWebService(AOwner), FConhecimentos(AConhecimentos) {
  // Creates the three result objects that TratarResposta dereferences without a check.
  // FConhecimentos is only a reference, so the list has to outlive this object.
  Clear();
}

void TCTeConsulta::SetCTeChave(const std::string& AValue) {
  if (AValue == FCTeChave) return;
  const std::string digitos = pu::OnlyNumber(AValue);
  // Thrown before the assignment, so a rejected key leaves the previous one in force. Separators
  // are allowed on input, since only the digits are tested and stored.
  if (!dfe::ValidarChave(digitos)) throw EVAZaCTeException("Chave \"" + AValue + "\" inválida.");
  FCTeChave = digitos;
}

// FCTeChave is not reset here: the key survives, and the next call queries the same document
// unless another is set.
void TCTeConsulta::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeConsulta;
  FPLayout = TLayOutCTe::LayCTeConsulta;
  FPArqEnv = "ped-sit";
  FPArqResp = "sit";
  verAplic.clear();
  cStat = 0;
  XMotivo.clear();
  Protocolo.clear();
  DhRecbto = {};
  versao.clear();
  RetCTeDFe.clear();
  TpAmb = FPConfiguracoesCTe.WebServices().Ambiente();
  cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
  // New objects each time, so pointers or references to the earlier protocol, cancellation or
  // events are no longer valid after Clear.
  FprotCTe = std::make_unique<TProcCTe>();
  FretCancCTe = std::make_unique<TRetCancCTe>();
  FprocEventoCTe = std::make_unique<TProcEventoCTeCollection>();
}

void TCTeConsulta::DefinirURL() {
  AplicarRegraCabecalho();
  FPVersaoServico.clear();
  FPURL.clear();
  bool ok = false;
  const TModeloCTe modelo = StrToModeloCTe(ok, dfe::ExtrairModeloChaveAcesso(FCTeChave));
  // The state comes from the key, not from the configuration, so a document issued elsewhere is
  // asked about at the service for its own state.
  cUF = dfe::ExtrairUFChaveAcesso(FCTeChave);
  // The first loaded document decides the environment even when the key belongs to another one, so
  // the list should not mix environments.
  TpAmb = FConhecimentos.Count() > 0 ? FConhecimentos.Items(0).CTe().ide.tpAmb
                                     : FPConfiguracoesCTe.WebServices().Ambiente();
  double versao = VersaoCTeToDbl(FPConfiguracoesCTe.Geral().VersaoDF());
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(ModeloCTeToPrefixo(modelo), UFServicoCTe(FPConfiguracoesCTe, cUF),
                                                 TpAmb, LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TCTeConsulta::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + (Layout400() ? "CTeConsultaV4" : "CteConsulta");
  FPSoapAction = FPServico + "/cteConsultaCT";
}

// Reads the key again instead of using cUF, which TratarResposta replaces with the value in the
// answer.
std::string TCTeConsulta::GerarUFSoap() {
  return "<cUF>" + std::to_string(dfe::ExtrairUFChaveAcesso(FCTeChave)) + "</cUF>";
}

// Depends on DefinirURL for TpAmb and FPVersaoServico; run before it, the request would carry the
// values of the previous call.
void TCTeConsulta::DefinirDadosMsg() {
  TConsSitCTe cons;
  cons.tpAmb = TpAmb;
  cons.chCTe = FCTeChave;
  cons.Versao = FPVersaoServico;
  AjustarOpcoes(cons.Gerador.Opcoes);
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

std::string TCTeConsulta::GerarPrefixoArquivo() { return pu::Trim(FCTeChave); }

bool TCTeConsulta::TratarResposta() {
  using dfe::TpcnTpEvento;
  FPRetWS = ConteudoResposta("cteConsultaCTResult");
  TRetConsSitCTe ret;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();

  versao = ret.versao;
  TpAmb = ret.tpAmb;
  verAplic = ret.verAplic;
  cStat = ret.cStat;
  XMotivo = ret.xMotivo;
  cUF = ret.cUF;
  FPMsg = XMotivo;

  // Remembers that a cancellation has supplied Protocolo, DhRecbto and FPMsg, so that the
  // authorisation protocol further down does not overwrite them.
  bool achou = false;
  if (ret.retCancCTe.cStat > 0) {
    *FretCancCTe = ret.retCancCTe;
    Protocolo = ret.retCancCTe.nProt;
    DhRecbto = ret.retCancCTe.dhRecbto;
    FPMsg = ret.xMotivo;
    achou = true;
  }

  auto& p = *FprotCTe;
  const auto& rp = ret.protCTe;
  // Copied field by field: Id, Versao, the fiscal message and the XML texts of FprotCTe are not
  // taken over. The Id goes straight to the document further down.
  p.PathCTe = rp.PathCTe;
  p.PathRetConsReciCTe = rp.PathRetConsReciCTe;
  p.PathRetConsSitCTe = rp.PathRetConsSitCTe;
  p.tpAmb = rp.tpAmb;
  p.verAplic = rp.verAplic;
  p.chCTe = rp.chCTe;
  p.dhRecbto = rp.dhRecbto;
  p.nProt = rp.nProt;
  p.digVal = rp.digVal;
  p.cStat = rp.cStat;
  p.xMotivo = rp.xMotivo;

  if (ret.procEventoCTe && ret.procEventoCTe->Count() > 0) {
    // Emptied only when the new answer has events; with none, the list stays as Clear or an
    // earlier answer left it.
    FprocEventoCTe->Clear();
    for (const auto& origem : *ret.procEventoCTe) {
      // Each event is parsed again from its own XML, and the stored item is filled from that
      // reading and not from origem's fields.
      evento::TRetEventoCTe lido;
      lido.Leitor.Arquivo = origem.XML;
      lido.LerXml();
      auto& d = FprocEventoCTe->New().RetEventoCTe;
      d.idLote = lido.idLote;
      d.tpAmb = lido.tpAmb;
      d.verAplic = lido.verAplic;
      d.cOrgao = lido.cOrgao;
      d.cStat = lido.cStat;
      d.xMotivo = lido.xMotivo;
      d.XML = origem.XML;
      evento::CopiarInfEvento(lido.InfEvento, d.InfEvento);
      for (const auto& r : lido.retEvento) {
        d.retEvento.New().RetInfEvento = r.RetInfEvento;
        // A cancellation event replaces what was found so far: if the authorisation has protocol A
        // and the event B, Protocolo ends as B. With several such events the last one stands.
        if (r.RetInfEvento.tpEvento == TpcnTpEvento::teCancelamento) {
          Protocolo = r.RetInfEvento.nProt;
          DhRecbto = r.RetInfEvento.dhRegEvento;
          FPMsg = r.RetInfEvento.xMotivo;
          achou = true;
        }
      }
    }
  }

  if (!achou && !p.nProt.empty()) {
    Protocolo = p.nProt;
    DhRecbto = p.dhRecbto;
    FPMsg = p.xMotivo;
  }

  // For any other status the loaded documents stay untouched and no events are saved, though the
  // fields of this object already show the answer.
  if (!cStatProcessado(cStat) && !cStatCancelado(cStat)) return false;

  // The events as the answer lists them, for the document-and-events file.
  std::string eventos;
  {
    const auto ini = FPRetWS.find("<procEventoCTe");
    if (ini != std::string::npos) {
      // Cuts up to the end of the answer's root, so all events are kept in one piece; if that
      // closing tag is absent, the rest of the text is taken.
      const auto fim = FPRetWS.find("</retConsSitCTe", ini);
      eventos = FPRetWS.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
    }
  }

  auto& arq = FPConfiguracoesCTe.Arquivos();
  if (FConhecimentos.Count() == 0) {
    // A query by key alone has no document to update, so saving the events is all that remains.
    if (ExtrairEventos && arq.Salvar && !eventos.empty()) SalvarEventos();
    return true;
  }

  for (int i = 0; i < FConhecimentos.Count(); ++i) {
    auto& doc = FConhecimentos.Items(i);
    if (doc.NumID() != FCTeChave) continue;

    // p.cStat is the status inside the protocol, cStat that of the whole answer. The first case
    // needs a protocol that is not a cancelled one; the second updates even without protocol XML.
    const bool atualizar = (!ret.XMLprotCTe.empty() && !cStatCancelado(p.cStat)) || (cUF == 51 && cStat == 101);
    // A digest is Base64, where letter case is part of the value.
    const std::string& digest = doc.CTe().signature.DigestValue;
    // Compared only when both digests are present. It throws before the document is changed, so a
    // protocol for different content is never attached to it.
    if (FPConfiguracoesCTe.Geral().ValidarDigest && !p.digVal.empty() && !digest.empty() && p.digVal != digest)
      throw EVAZaCTeException("DigestValue do documento " + doc.NumID() + " não confere.");
    doc.CTe().procCTe.cStat = p.cStat;

    if (atualizar) {
      TProcCTe dados;
      dados.tpAmb = TpAmb;
      dados.verAplic = verAplic;
      dados.chCTe = ret.chCTe;
      dados.dhRecbto = DhRecbto;
      // Takes the number and date chosen above, which may be those of a cancellation, while
      // digest, status and reason below come from the protocol itself.
      dados.nProt = Protocolo;
      dados.digVal = p.digVal;
      dados.cStat = p.cStat;
      dados.xMotivo = p.xMotivo;
      AnexarProtocoloEGravar(Componente(), doc, dados, ret.XMLprotCTe, FPVersaoServico);
      doc.CTe().procCTe.Id = rp.Id;

      // Emptied first so that an answer without events cannot write the combined text of an
      // earlier query under this key.
      RetCTeDFe.clear();
      if (!pu::Trim(Conteudo(eventos, "procEventoCTe")).empty()) {
        std::string proc;
        // Read after the protocol was attached. Only one of the three roots is expected, depending
        // on the model; if none is found, procCTe is written empty.
        for (const char* raiz : {"cteProc", "cteOSProc", "GTVeProc"}) {
          proc = Conteudo(doc.XMLOriginal(), raiz);
          if (!proc.empty()) break;
        }
        RetCTeDFe = "<CTeDFe><procCTe versao=\"" + versao + "\">" + proc + "</procCTe><procEventoCTe versao=\"" +
                    versao + "\">" + eventos + "</procEventoCTe></CTeDFe>";
      }
      if (arq.Salvar && (!arq.SalvarApenasCTeProcessados || doc.Processado()) && !RetCTeDFe.empty()) {
        const auto& c = doc.CTe();
        // Decides which date the folder path is built from: the issue date files the text by the
        // document's own period, otherwise the moment of the query counts.
        const auto data = arq.EmissaoPathCTe ? c.ide.dhEmi : pu::Now();
        const std::string pasta = pu::PathWithDelim(arq.GetPathCTe(data, c.emit.CNPJ, c.emit.IE));
        Componente().Gravar(FCTeChave + "-CTeDFe.xml", RetCTeDFe, pasta, true);
      }
    }
    if (ExtrairEventos) SalvarEventos();
    // Only the first document with this key is updated. If none matches, the loop ends by itself
    // and the method still returns true.
    break;
  }
  return true;
}

void TCTeConsulta::SalvarEventos() {
  auto& arq = FPConfiguracoesCTe.Arquivos();
  for (auto& item : *FprocEventoCTe) {
    auto& ev = item.RetEventoCTe;
    // Rebuilds the root with the answer's version and the namespace, since Conteudo drops the
    // original opening tag and its attributes.
    const std::string texto = "<procEventoCTe versao=\"" + versao + "\" xmlns=\"" + std::string(kNameSpaceCTe) +
                              "\">" + Conteudo(ev.XML, "procEventoCTe") + "</procEventoCTe>";
    // The identifier comes from the answer: only its digits make the name.
    std::string nome = pu::OnlyNumber(PrimeiroId(texto));
    // A file name is needed even without an identifier, so the current time to the second stands
    // in.
    if (nome.empty()) nome = pu::FormatDateTime("yyyymmddhhnnss", pu::Now());
    bool ok = false;
    const auto tipo = StrToTpEventoCTe(ok, pu::Trim(pu::RetornarConteudoEntre(texto, "<tpEvento>", "</tpEvento>")));
    const std::string cnpj = pu::OnlyNumber(pu::RetornarConteudoEntre(texto, "<CNPJ>", "</CNPJ>"));
    const std::string pasta = pu::PathWithDelim(arq.GetPathEvento(tipo, cnpj));
    // The event in memory is rewritten even when saving is off, so later readers of FprocEventoCTe
    // see the rebuilt text without the ds: prefixes.
    ev.XML = pu::ReplaceAll(texto, "ds:", "");
    if (arq.Salvar) Componente().Gravar(nome + "-procEventoCTe.xml", ev.XML, pasta, true);
  }
}

// The key appears twice, under both labels. After an answer with a cancellation, the date and
// protocol printed are the cancellation's, while the digest is still that of the authorisation.
std::string TCTeConsulta::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Identificador: " + FCTeChave + " " + kCRLF + "Ambiente: " +
         dfe::TpAmbToStr(TpAmb) + " " + kCRLF + "Versão Aplicativo: " + verAplic + " " + kCRLF +
         "Status Código: " + std::to_string(cStat) + " " + kCRLF + "Status Descrição: " + XMotivo + " " + kCRLF +
         "UF: " + dfe::CUFtoUF(cUF) + " " + kCRLF + "Chave Acesso: " + FCTeChave + " " + kCRLF +
         "Recebimento: " + DataHoraLogCTe(DhRecbto) + " " + kCRLF + "Protocolo: " + Protocolo + " " + kCRLF +
         "Digest Value: " + (FprotCTe ? FprotCTe->digVal : std::string()) + " " + kCRLF;
}

}  // namespace cte
