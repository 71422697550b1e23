/*
 * Asks the authority for the situation of one manifest by its key and carries the answer over to
 * the loaded manifests. SetMDFeChave supplies the key; address, action and message are built from
 * it, and TratarResposta reads the answer into the public fields. When the status is accepted and
 * a loaded manifest has that key, its protocol data is updated, its XML is rebuilt as mdfeProc
 * and, if the settings say so, the files are written. Clear has to run before an answer is
 * handled, because it creates the result objects that TratarResposta fills.
 */
#include "mdfe/ws/consulta.h"

#include "dfe/util.h"
#include "dfe/ws/servicos_comuns.h"
#include "dfe/ssl/facade.h"
#include "dfe/xml/filters.h"
#include "mdfe/manifestos.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;

namespace {

constexpr const char* kCRLF = "\r\n";

}  // namespace

// ---- Situation query -----------------------------------------------------------------------------------

TMDFeConsulta::TMDFeConsulta(TVAZaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner), FManifestos(AManifestos) {}

// Stores the digits only, so a key with punctuation is accepted. An invalid key throws before the
// assignment and the former key stays. A value equal to the stored key returns at once, which also
// lets an empty value through while no key is set.
void TMDFeConsulta::SetMDFeChave(const std::string& AValue) {
  if (AValue == FMDFeChave) return;
  const std::string digitos = pu::OnlyNumber(AValue);
  if (!dfe::ValidarChave(digitos)) throw EVAZaMDFeException("Chave \"" + AValue + "\" inválida.");
  FMDFeChave = digitos;
}

// Resets the results but keeps the key and ExtrairEventos, which are the caller's input. The
// result objects are replaced, so references obtained earlier from protMDFe, procEventoMDFe or
// procInfraSA no longer point to live objects.
void TMDFeConsulta::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeConsulta;
  FPLayout = TLayOutMDFe::LayMDFeConsulta;
  FPArqEnv = "ped-sit";
  FPArqResp = "sit";
  verAplic.clear();
  cStat = 0;
  XMotivo.clear();
  Protocolo.clear();
  DhRecbto = {};
  versao.clear();
  RetMDFeDFe.clear();
  TpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
  FprotMDFe = std::make_unique<TProcMDFe>();
  FprocEventoMDFe = std::make_unique<TRetEventoMDFeCollection>();
  FprocInfraSA = std::make_unique<TProcInfraSA>();
}

void TMDFeConsulta::DefinirURL() {
  // The state in the key replaces the configured one that Clear had set, because the query must go
  // to the address for the manifest's own state. GerarUFSoap later sends this same value.
  cUF = dfe::ExtrairUFChaveAcesso(FMDFeChave);
  double versao = VersaoMDFeToDbl(ConfiguracoesMDFe().Geral().VersaoDF());
  // The first loaded manifest decides the environment; the configuration counts only when none is
  // loaded.
  TpAmb = FManifestos.Count() > 0 ? FManifestos.Items(0).MDFe().Ide.tpAmb : ConfiguracoesMDFe().WebServices().Ambiente();
  FPURL.clear();
  // Naming the class in the call picks that class's own LerServicoDeParams, without virtual
  // dispatch to an override.
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(Componente().GetNomeModeloDFe(), dfe::CUFtoUF(cUF), TpAmb,
                                                 LayOutToServico(FPLayout), versao, FPURL);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

std::string TMDFeConsulta::GerarUFSoap() { return "<cUF>" + std::to_string(cUF) + "</cUF>"; }

void TMDFeConsulta::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeConsulta";
  FPSoapAction = FPServico + "/mdfeConsultaMDF";
}

// Relies on DefinirURL having run: TpAmb and FPVersaoServico are both settled there.
void TMDFeConsulta::DefinirDadosMsg() {
  TConsSitMDFe cons;
  cons.tpAmb = TpAmb;
  cons.chMDFe = FMDFeChave;
  cons.Versao = FPVersaoServico;
  AjustarOpcoes(cons.Gerador.Opcoes);
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

// Copies the answer into the public fields before judging the status, so a caller can read cStat
// and XMotivo even when the result is false. Also returns true when no loaded manifest has the
// key.
bool TMDFeConsulta::TratarResposta() {
  using dfe::TpcnTpEvento;
  FPRetWS = ConteudoResposta("mdfeConsultaMDFResult");
  TRetConsSitMDFe ret;
  ret.Leitor.Arquivo = FPRetWS;
  ret.LerXml();
  versao = ret.versao;
  TpAmb = ret.tpAmb;
  verAplic = ret.verAplic;
  cStat = ret.cStat;
  XMotivo = ret.xMotivo;
  cUF = ret.cUF;
  FPMsg = XMotivo;
  *FprocInfraSA = ret.procInfraSA;
  auto& p = *FprotMDFe;
  const auto& rp = ret.protMDFe;
  p.PathMDFe = rp.PathMDFe;
  p.PathRetConsReciMDFe = rp.PathRetConsReciMDFe;
  p.PathRetConsSitMDFe = rp.PathRetConsSitMDFe;
  p.tpAmb = rp.tpAmb;
  p.verAplic = rp.verAplic;
  p.chMDFe = rp.chMDFe;
  p.dhRecbto = rp.dhRecbto;
  p.nProt = rp.nProt;
  p.digVal = rp.digVal;
  p.cStat = rp.cStat;
  p.xMotivo = rp.xMotivo;

  bool achou = false;
  // The collection is refilled on each answer; without this, the events of an earlier answer would
  // stay in front of the new ones.
  FprocEventoMDFe->Clear();
  for (auto& origem : ret.procEventoMDFe) {
    auto& destino = FprocEventoMDFe->New().RetEventoMDFe;
    const auto& o = origem.RetEventoMDFe;
    destino.idLote = o.idLote;
    destino.tpAmb = o.tpAmb;
    destino.verAplic = o.verAplic;
    destino.cOrgao = o.cOrgao;
    destino.cStat = o.cStat;
    destino.xMotivo = o.xMotivo;
    destino.XML = o.XML;
    auto& di = destino.InfEvento;
    const auto& oi = o.InfEvento;
    di.Id = oi.Id;
    di.tpAmb = oi.tpAmb;
    di.CNPJCPF = oi.CNPJCPF;
    di.chMDFe = oi.chMDFe;
    di.dhEvento = oi.dhEvento;
    di.tpEvento = oi.tpEvento;
    di.nSeqEvento = oi.nSeqEvento;
    di.versaoEvento = oi.versaoEvento;
    di.detEvento.nProt = oi.detEvento.nProt;
    di.detEvento.xJust = oi.detEvento.xJust;
    di.detEvento.xNome = oi.detEvento.xNome;
    di.detEvento.CPF = oi.detEvento.CPF;
    di.detEvento.cUF = oi.detEvento.cUF;
    di.detEvento.cMun = oi.detEvento.cMun;
    di.detEvento.dtEnc = oi.detEvento.dtEnc;
    for (const auto& it : o.retEvento) {
      destino.retEvento.New().RetInfEvento = it.RetInfEvento;
      const auto& r = it.RetInfEvento;
      // A cancellation or closing supersedes the authorisation, so its protocol, date and message
      // become the result. With several such events the last one in the answer wins.
      if (r.tpEvento == TpcnTpEvento::teCancelamento || r.tpEvento == TpcnTpEvento::teEncerramento) {
        achou = true;
        Protocolo = r.nProt;
        DhRecbto = r.dhRegEvento;
        FPMsg = r.xMotivo;
      }
    }
  }
  // The authorisation protocol is used only when no cancellation or closing was found and it has a
  // number; otherwise the message stays the general XMotivo.
  if (!achou && !p.nProt.empty()) {
    Protocolo = p.nProt;
    DhRecbto = p.dhRecbto;
    FPMsg = p.xMotivo;
  }

  // Any other status ends here, before a manifest or a file is touched.
  const bool ok = TVAZaMDFe::cStatProcessado(cStat) || TVAZaMDFe::cStatCancelado(cStat) || cStat == 132;
  if (!ok) return false;

  std::string eventos;
  {
    // Takes the raw text from the first event up to the end of the answer element, so all events
    // that follow one another are in one string. SalvarEventos later splits it again.
    const auto ini = FPRetWS.find("<procEventoMDFe");
    if (ini != std::string::npos) {
      const auto fim = FPRetWS.find("</retConsSitMDFe", ini);
      eventos = FPRetWS.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
    }
  }

  // With nothing loaded there is no manifest to update; the events can still be filed when they
  // were asked for and saving is on.
  if (FManifestos.Count() == 0) {
    if (ExtrairEventos && ConfiguracoesMDFe().Arquivos().Salvar && !eventos.empty()) SalvarEventos(eventos);
    return true;
  }
  for (int i = 0; i < FManifestos.Count(); ++i) {
    auto& m = FManifestos.Items(i);
    if (m.NumID() != FMDFeChave) continue;
    // A cancelled manifest, or an answer without a protocol element, gets only its new cStat; its
    // XML and the files stay as they are.
    const bool atualizar = !ret.XMLprotMDFe.empty() && !TVAZaMDFe::cStatCancelado(cStat);
    const std::string& dig = m.MDFe().signature.DigestValue;
    // Compared only when the option is on and both digests are present. The exception comes before
    // the first change to the manifest, so a mismatch leaves it as it was loaded.
    if (ConfiguracoesMDFe().Geral().ValidarDigest && !p.digVal.empty() && !dig.empty() &&
        pu::UpperCase(p.digVal) != pu::UpperCase(dig))
      throw EVAZaMDFeException("DigestValue do documento " + m.NumID() + " não confere.");
    m.MDFe().procMDFe.cStat = cStat;
    if (atualizar) {
      auto& mp = m.MDFe().procMDFe;
      mp.tpAmb = TpAmb;
      mp.verAplic = verAplic;
      mp.chMDFe = p.chMDFe;
      mp.dhRecbto = DhRecbto;
      mp.nProt = Protocolo;
      mp.digVal = p.digVal;
      mp.cStat = cStat;
      mp.xMotivo = XMotivo;
      // The protocol text is known to be filled at this point, so GerarXML uses the two texts as
      // given and does not go to the path fields.
      TProcMDFe proc;
      proc.XML_MDFe = pu::RemoverDeclaracaoXML(m.XMLOriginal());
      proc.XML_Prot = ret.XMLprotMDFe;
      proc.Versao = FPVersaoServico;
      proc.GerarXML();
      m.SetXMLOriginal(proc.Gerador.ArquivoFormatoXML);
      RetMDFeDFe.clear();
      // The combined text puts the inside of the new mdfeProc next to the events, so it can only
      // be made after SetXMLOriginal.
      if (!eventos.empty()) {
        const std::string& x = m.XMLOriginal();
        auto a = x.find("<mdfeProc");
        // When the opening tag is absent, npos is passed on instead of being used as a start
        // position; conteudo is then empty.
        a = a == std::string::npos ? a : x.find('>', a);
        const auto b = x.rfind("</mdfeProc>");
        const std::string conteudo = a != std::string::npos && b != std::string::npos ? x.substr(a + 1, b - a - 1) : "";
        RetMDFeDFe = "<MDFeDFe><procMDFe versao=\"" + versao + "\">" + conteudo +
                     "</procMDFe><procEventoMDFe versao=\"" + versao + "\">" + eventos + "</procEventoMDFe></MDFeDFe>";
      }
      auto& arq = ConfiguracoesMDFe().Arquivos();
      if (arq.Salvar && (!arq.SalvarApenasMDFeProcessados || m.Processado())) {
        // The folder follows the emission date or today's date, depending on the setting.
        const auto data = arq.EmissaoPathMDFe ? m.MDFe().Ide.dhEmi : pu::Now();
        const std::string pasta = pu::PathWithDelim(arq.GetPathMDFe(data, m.MDFe().emit.CNPJCPF, m.MDFe().emit.IE));
        if (!RetMDFeDFe.empty()) Componente().Gravar(FMDFeChave + "-MDFeDFe.xml", RetMDFeDFe, pasta, true);
        // A file that already exists under the manifest's name is refreshed in place. If the
        // computed name differs from that one, GravarXML is called as well.
        if (!m.NomeArq().empty() && pu::FileExists(m.NomeArq()))
          Componente().Gravar(m.NomeArq(), m.XMLOriginal(), "", true);
        if (m.NomeArq() != m.CalcularNomeArquivoCompleto()) m.GravarXML();
        if (ExtrairEventos && !eventos.empty()) SalvarEventos(eventos);
      }
    }
    // The key identifies one manifest, so the search stops at the first match.
    break;
  }
  return true;
}

// Cuts the text into its procEventoMDFe elements and writes each to a file of its own. An element
// without a closing tag ends the loop, and those before it are already written.
void TMDFeConsulta::SalvarEventos(const std::string& eventos) {
  const std::string abre = "<procEventoMDFe", fecha = "</procEventoMDFe>";
  size_t pos = 0;
  while (true) {
    const auto ini = eventos.find(abre, pos);
    if (ini == std::string::npos) break;
    const auto fim = eventos.find(fecha, ini);
    if (fim == std::string::npos) break;
    const std::string elemento = eventos.substr(ini, fim + fecha.size() - ini);
    pos = fim + fecha.size();
    // The opening tag is replaced by one with the version of the answer and the namespace, so the
    // element can stand alone as a document. Only what lies between the first closing bracket and
    // the end tag is kept.
    const auto gt = elemento.find('>');
    const std::string conteudo = elemento.substr(gt + 1, elemento.size() - fecha.size() - gt - 1);
    const std::string texto = "<procEventoMDFe versao=\"" + versao + "\" xmlns=\"" + kNameSpaceMDFe + "\">" +
                              conteudo + fecha;
    // The identifier comes from the answer: its digits, whatever the
    // sequence's width, and only safe characters make the name.
    std::string nome;
    const auto id = elemento.find("Id=");
    // The character after the equals sign is the quote, single or double, and the value ends at
    // the next one like it. For Id="ID12" the quote is at id + 3, the value starts at id + 4 and
    // the name becomes 12.
    if (id != std::string::npos && id + 4 < elemento.size()) {
      const char aspas = elemento[id + 3];
      const auto fimId = elemento.find(aspas, id + 4);
      if (fimId != std::string::npos) nome = pu::OnlyNumber(elemento.substr(id + 4, fimId - id - 4));
    }
    // An event without a usable identifier is still filed, under the current time.
    if (nome.empty()) nome = pu::FormatDateTime("yyyymmddhhnnss", pu::Now());
    bool ok = false;
    const auto tp = StrToTpEventoMDFe(ok, pu::Trim(pu::RetornarConteudoEntre(elemento, "<tpEvento>", "</tpEvento>")));
    const std::string cnpj = pu::OnlyNumber(pu::RetornarConteudoEntre(elemento, "<CNPJ>", "</CNPJ>"));
    const std::string pasta = pu::PathWithDelim(ConfiguracoesMDFe().Arquivos().GetPathEvento(tp, cnpj));
    Componente().Gravar(pu::SafeFileName(nome + "-procEventoMDFe.xml"), texto, pasta, true);
  }
}

// The digest is guarded because the protocol object exists only after Clear; the other values are
// plain fields.
std::string TMDFeConsulta::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Identificador: " + FMDFeChave + " " + kCRLF + "Ambiente: " +
         dfe::TpAmbToStr(TpAmb) + " " + kCRLF + "Versão Aplicativo: " + verAplic + " " + kCRLF +
         "Status Código: " + std::to_string(cStat) + " " + kCRLF + "Status Descrição: " + XMotivo + " " + kCRLF +
         "UF: " + dfe::CUFtoUF(cUF) + " " + kCRLF + "Chave Acesso: " + FMDFeChave + " " + kCRLF +
         "Recebimento: " + DataHoraBr(DhRecbto) + " " + kCRLF + "Protocolo: " + Protocolo + " " + kCRLF +
         "Digest Value: " + (FprotMDFe ? FprotMDFe->digVal : std::string()) + " " + kCRLF;
}

std::string TMDFeConsulta::GerarPrefixoArquivo() { return pu::Trim(FMDFeChave); }

}  // namespace mdfe
