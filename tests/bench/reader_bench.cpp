// Reading CT-e and MDF-e documents against writing them and against a plain
// libxml2 parse of the same text.
#include <libxml/parser.h>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Set only when the callgrind header is found. Both the collect toggles in Contar and main's
// search for valgrind depend on it, so a build without the header judges its goals on time.
#define DUNEL_CALLGRIND 1
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/medir.h"
#include "cte/support/writer_fixture.h"
#include "cte/xml/reader.h"
#include "cte/xml/writer.h"
#include "mdfe/xml/reader.h"
#include "mdfe/xml/writer.h"

namespace {

// Takes the document by non-const reference because the writer works on it directly. Each call
// makes a new writer, so the timing loop can write one document repeatedly.
std::string Escrever(cte::TCTe& c) {
  cte::TCTeW w(c);
  w.GerarXml();
  return w.Gerador.ArquivoFormatoXML;
}

// Document and reader are new on each call, so no list entry from one run carries over to the
// next. The figure therefore includes building and destroying both, not just the parsing.
void Ler(const std::string& xml) {
  cte::TCTe c;
  cte::TCTeR r(c);
  r.Leitor.Arquivo = xml;
  r.LerXml();
}

// The fixture's own keys are cleared first, so the list holds exactly `chaves` entries, numbered
// from 1. Zero leaves it empty.
void DocumentoComChaves(cte::TCTe& c, int chaves) {
  cte_test::PreencherCTeRodo(c);
  auto& lista = c.infCTeNorm.infDoc.infNFe;
  lista.Clear();
  for (int i = 1; i <= chaves; ++i) lista.New().chave = cte_test::Chave(55, i);
}

// The MDF-e twin of Ler, with the same cost included: a new document and reader for each run.
void LerMDFe(const std::string& xml) {
  mdfe::TMDFe m;
  mdfe::TMDFeR r(m);
  r.Leitor.Arquivo = xml;
  r.LerXml();
}

// Base64-looking text of `n` characters, for signature values and certificates
// of the sizes real ones have.
std::string Base64Ficticio(size_t n, unsigned semente) {
  static const char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r(n, 'A');
  for (auto& c : r) {
    // A linear congruential step; unsigned arithmetic wraps, so overflow is well defined. The
    // character comes from the higher bits because the lowest bits of such a generator repeat
    // quickly. With seed 1 the state becomes 1103527590, shifted right by 16 gives 16838, modulo
    // 64 gives 6, which is 'G'. The same seed yields the same text, so the documents don't vary
    // between runs.
    semente = semente * 1103515245u + 12345u;
    c = kAlfabeto[(semente >> 16) % 64];
  }
  // The last character becomes padding. Texts of zero or one character are left without it, which
  // also keeps the index in range when `n` is 0.
  if (n > 1) r[n - 1] = '=';
  return r;
}

// `id` is the complete Id of the signed element, prefix included, since only the "#" is added
// here. Nothing is computed from the document: the three values have fixed lengths and fixed
// seeds.
void AssinaturaFicticia(dfe::TSignature& s, const std::string& id) {
  s.URI = "#" + id;
  s.DigestValue = Base64Ficticio(28, 1);
  s.SignatureValue = Base64Ficticio(344, 2);
  s.X509Certificate = Base64Ficticio(2400, 3);
}

// A CT-e 4.00 as other issuers send one: every party, the delivery forecast,
// observations, service components, measures of the cargo (one of them zero),
// 20 NF-e, authorised readers (the taker among them), signed and authorised
// (about 10 KB).
void CTeReal(cte::TCTe& c) {
  using cte_test::Valor;
  // The fixture goes first: what follows overrides its fields or adds to its lists, and calling it
  // later could undo that.
  cte_test::PreencherCTeRodo(c);
  // The recipient is made the taker, which is why main later uses `c.dest.CNPJCPF` for the reader
  // entry it puts back into the text.
  c.ide.toma03.Toma = cte::TpcteTomador::tmDestinatario;
  auto& co = c.compl_;
  co.xCaracAd = "ENTREGA";
  co.xCaracSer = "RODOVIARIO";
  co.xEmi = "OPERADOR FATURAMENTO";
  co.origCalc = "SAO PAULO";
  co.destCalc = "RIO DE JANEIRO";
  co.Entrega.TipoData = cte::TpcteTipoDataPeriodo::tdNaData;
  co.Entrega.comData.tpPer = cte::TpcteTipoDataPeriodo::tdNaData;
  co.Entrega.comData.dProg = cte_test::pu::EncodeDate(2024, 3, 12);
  co.Entrega.TipoHora = cte::TpcteTipoHorarioIntervalo::thSemHorario;
  co.Entrega.semHora.tpHor = cte::TpcteTipoHorarioIntervalo::thSemHorario;
  for (int i = 1; i <= 4; ++i) {
    auto& o = co.ObsCont.New();
    o.xCampo = "CAMPO" + std::to_string(i);
    o.xTexto = "OBSERVACAO DE INTERESSE DO CONTRIBUINTE NUMERO " + std::to_string(i);
  }
  c.emit.xFant = "TESTE TRANSPORTES";
  c.emit.enderEmit.xCpl = "GALPAO 3";
  c.emit.enderEmit.CEP = 1310100;
  c.emit.enderEmit.fone = "1133334444";
  c.rem.xFant = "REMETENTE";
  c.rem.fone = "1122223333";
  c.rem.email = "fiscal@remetente.example.com.br";
  c.rem.enderReme.CEP = 1311000;
  c.exped.CNPJCPF = "33000167000101";
  c.exped.IE = "333333333333";
  c.exped.xNome = "EXPEDIDOR EXEMPLO LTDA";
  cte_test::Endereco(c.exped.enderExped, "RUA DA EXPEDICAO", 3550308, "SAO PAULO", "SP");
  c.receb.CNPJCPF = "60701190000104";
  c.receb.IE = "444444444444";
  c.receb.xNome = "RECEBEDOR EXEMPLO SA";
  cte_test::Endereco(c.receb.enderReceb, "AV DO RECEBIMENTO", 3304557, "RIO DE JANEIRO", "RJ");
  c.dest.fone = "2155556666";
  c.dest.email = "nfe@destinatario.example.com.br";
  c.dest.enderDest.CEP = 20000000;
  c.vPrest.vTPrest = Valor(1850.75);
  c.vPrest.vRec = Valor(1850.75);
  // Without this the fixture's components would stay in the list and the sum would no longer
  // match: 1450.75 plus four times 100 is 1850.75, the value given to vTPrest and vRec.
  c.vPrest.Comp.Clear();
  const char* componentes[] = {"FRETE PESO", "FRETE VALOR", "GRIS", "PEDAGIO", "TAXA DE ENTREGA"};
  for (int i = 0; i < 5; ++i) {
    auto& comp = c.vPrest.Comp.New();
    comp.xNome = componentes[i];
    comp.vComp = Valor(i == 0 ? 1450.75 : 100);
  }
  c.imp.ICMS.ICMS00.vBC = Valor(1850.75);
  c.imp.ICMS.ICMS00.vICMS = Valor(222.09);
  c.imp.vTotTrib = Valor(302.15);
  c.imp.infAdFisco = "ICMS RECOLHIDO CONFORME LEGISLACAO VIGENTE";
  auto& carga = c.infCTeNorm.infCarga;
  carga.vCarga = Valor(48750.30);
  carga.xOutCat = "CAIXAS";
  const char* medidas[] = {"PESO BRUTO", "PESO CUBADO", "VOLUMES"};
  for (int i = 0; i < 3; ++i) {
    // The first measure reuses the entry the fixture already made, so the fixture must supply at
    // least one; the other two are appended. The quantities come out as 1250.5, 0 and 1252.5.
    auto& q = i == 0 ? carga.infQ.Items(0) : carga.infQ.New();
    q.tpMed = medidas[i];
    q.qCarga = Valor(i == 1 ? 0 : 1250.5 + i);  // a cubage of zero, as many issuers send it
  }
  auto& nfes = c.infCTeNorm.infDoc.infNFe;
  nfes.Clear();
  // Document numbers 1001 to 1020, so the twenty keys are built from different numbers.
  for (int i = 1; i <= 20; ++i) nfes.New().chave = cte_test::Chave(55, 1000 + i);
  c.autXML.New().CNPJCPF = "11144477735";
  c.autXML.New().CNPJCPF = "45997418000153";
  cte_test::Processado(c);
  // The reference is built from the fixture's fixed key, so it matches the document only while the
  // fixture's key fields stay as they are.
  AssinaturaFicticia(c.signature, "CTe" + std::string(cte_test::kChaveRodo));
}

// A carrier's MDF-e 3.00 of a long road trip: 13 unloading municipalities of
// 200 CT-e each, every fourth in a transport unit with its seal and cargo
// unit (about 400 KB).
void MDFeReal(mdfe::TMDFe& m) {
  namespace pu = platform::util;
  m.infMDFe.versao = 3.0;
  auto& ide = m.Ide;
  ide.cUF = 35;
  ide.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  ide.tpEmit = mdfe::TTpEmitenteMDFe::teTransportadora;
  ide.modelo = "58";
  ide.serie = 1;
  ide.nMDF = 4321;
  ide.cMDF = 27182818;
  ide.modal = mdfe::TModalMDFe::moRodoviario;
  ide.dhEmi = pu::EncodeDateTime(2026, 12, 16, 10, 30, 15);
  ide.tpEmis = dfe::TpcnTipoEmissao::teNormal;
  ide.procEmi = dfe::TpcnProcessoEmissao::peAplicativoContribuinte;
  ide.verProc = "EMISSOR 2.1";
  ide.UFIni = "SP";
  ide.UFFim = "RS";
  auto& mc = ide.infMunCarrega.New();
  mc.cMunCarrega = 3550308;
  mc.xMunCarrega = "SAO PAULO";
  ide.infPercurso.New().UFPer = "PR";
  ide.infPercurso.New().UFPer = "SC";
  ide.dhIniViagem = pu::EncodeDateTime(2026, 12, 16, 12, 0, 0);
  auto& e = m.emit;
  e.CNPJCPF = "11222333000181";
  e.IE = "110042490114";
  e.xNome = "TRANSPORTADORA EXEMPLO LTDA";
  e.xFant = "EXEMPLO";
  e.enderEmit.xLgr = "AVENIDA DAS NACOES";
  e.enderEmit.nro = "1000";
  e.enderEmit.xBairro = "CENTRO";
  e.enderEmit.cMun = 3550308;
  e.enderEmit.xMun = "SAO PAULO";
  e.enderEmit.CEP = 1310100;
  e.enderEmit.UF = "SP";
  e.enderEmit.fone = "1133334444";
  e.enderEmit.email = "fiscal@exemplo.example.com.br";
  auto& antt = m.rodo.infANTT;
  antt.RNTRC = "12345678";
  auto& ciot = antt.infCIOT.New();
  ciot.CIOT = "123456789012";
  ciot.CNPJCPF = "11222333000181";
  auto& contratante = antt.infContratante.New();
  contratante.xNome = "INDUSTRIA CONTRATANTE SA";
  contratante.CNPJCPF = "60701190000104";
  auto& v = m.rodo.veicTracao;
  v.cInt = "001";
  v.placa = "ABC1D23";
  v.RENAVAM = "12345678901";
  v.tara = 8500;
  v.capKG = 27000;
  v.capM3 = 90;
  v.tpRod = dfe::TpcteTipoRodado::trCavaloMecanico;
  v.tpCar = dfe::TpcteTipoCarroceria::tcFechada;
  v.UF = "SP";
  auto& cond = v.condutor.New();
  cond.xNome = "MOTORISTA EXEMPLO";
  cond.CPF = "11144477735";
  auto& reb = m.rodo.veicReboque.New();
  reb.placa = "DEF4G56";
  reb.RENAVAM = "10987654321";
  reb.tara = 7000;
  reb.capKG = 30000;
  reb.capM3 = 100;
  reb.tpCar = dfe::TpcteTipoCarroceria::tcFechada;
  reb.UF = "SP";
  // Runs on across the municipalities instead of restarting in each, so the CT-e are numbered 1 to
  // 2600 and the final value serves as the total in `m.tot.qCTe`.
  int qCTe = 0;
  // The thirteen groups repeat one municipality code and name; what matters here is the number of
  // groups and their size.
  for (int municipio = 0; municipio < 13; ++municipio) {
    auto& mun = m.infDoc.infMunDescarga.New();
    mun.cMunDescarga = 4314902;
    mun.xMunDescarga = "PORTO ALEGRE";
    for (int i = 0; i < 200; ++i) {
      auto& d = mun.infCTe.New();
      // The counter advances inside this call, so the seal and pallet names below use the number
      // of the CT-e just added.
      d.chCTe = dfe::GerarChaveAcesso(35, pu::EncodeDate(2026, 12, 1), "33000167000101", 1, ++qCTe, 1, 10203040, 57);
      // Takes i = 0, 4, 8 up to 196: 50 CT-e in each municipality, 650 in the whole document.
      if (i % 4 == 0) {
        auto& u = d.infUnidTransp.New();
        u.tpUnidTransp = dfe::TpcnUnidTransp::utRodoReboque;
        u.idUnidTransp = "DEF4G56";
        u.lacUnidTransp.New().nLacre = "LAC" + std::to_string(qCTe);
        auto& uc = u.infUnidCarga.New();
        uc.tpUnidCarga = dfe::TpcnUnidCarga::ucPallet;
        uc.idUnidCarga = "PAL" + std::to_string(qCTe);
        uc.qtdRat = 1.5;
        u.qtdRat = 2.25;
      }
    }
  }
  auto& s = m.seg.New();
  s.respSeg = mdfe::TRspSegMDFe::rsEmitente;
  s.xSeg = "SEGURADORA EXEMPLO";
  s.CNPJ = "33000167000101";
  s.nApol = "AP-778899";
  s.aver.New().nAver = "AV-0001";
  m.prodPred.tpCarga = mdfe::TCarga::tcCargaGeral;
  m.prodPred.xProd = "MERCADORIAS DIVERSAS";
  m.tot.qCTe = qCTe;
  m.tot.vCarga = 1523050.5;
  m.tot.cUnid = dfe::TUnidMed::uKG;
  m.tot.qCarga = 26500.125;
  m.infAdic.infCpl = "ENTREGAS COM AGENDAMENTO";
  m.infRespTec.CNPJ = "33000167000101";
  m.infRespTec.xContato = "SUPORTE";
  m.infRespTec.email = "suporte@example.com.br";
  m.infRespTec.fone = "1133334444";
  // This first pass is run for the Id, which the QR code, the signature and the protocol below all
  // need. Its text is dropped; main writes the document again once those parts are filled in.
  mdfe::TMDFeW w(m);
  w.GerarXml();  // the key
  const std::string chave = pu::OnlyNumber(m.infMDFe.Id);
  m.infMDFeSupl.qrCodMDFe = "https://dfe-portal.example.gov.br/mdfe/qrCode?chMDFe=" + chave + "&tpAmb=2";
  AssinaturaFicticia(m.signature, m.infMDFe.Id);
  auto& p = m.procMDFe;
  p.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  p.verAplic = "SVRS202612";
  p.chMDFe = chave;
  p.dhRecbto = pu::EncodeDateTime(2026, 12, 16, 10, 31, 2);
  p.nProt = "935260000012345";
  p.digVal = Base64Ficticio(28, 1);
  p.cStat = 100;
  p.xMotivo = "Autorizado o uso do MDF-e";
}

// Builds the whole libxml2 tree and frees it, with network access off. On malformed text
// xmlReadMemory returns null, which xmlFreeDoc accepts. The length is passed as an int, so the
// text must stay below 2 GB.
void Parse(const std::string& xml) {
  xmlDocPtr d = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
  xmlFreeDoc(d);
}

// Sent to the child as its run count and used again by bench::Instrucoes as the divisor, so the
// result is per run.
constexpr int kVezes = 20;

// Under callgrind: `vezes` runs of one kind, the only code counted.
int Contar(const char* arquivo, const char* modo, int vezes) {
  const std::string xml = cte_test::LerArquivo(arquivo);
  // Any mode other than "ler" and "mdfe" falls through to the plain parse; "libxml" is not checked
  // by name.
  const bool ler = std::strcmp(modo, "ler") == 0, mdfe = std::strcmp(modo, "mdfe") == 0;
  auto uma = [&] { ler ? Ler(xml) : mdfe ? LerMDFe(xml) : Parse(xml); };
  uma();  // first-use costs out of the count
#ifdef DUNEL_CALLGRIND
  // The child starts with collection off, so this toggle turns it on and the one after the loop
  // turns it off. Reading the file and the warm-up run stay out of the count. An extra toggle
  // between them would invert what is counted.
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < vezes; ++i) uma();
  CALLGRIND_TOGGLE_COLLECT;
  return 0;
#else
  (void)vezes;
  // The non-zero exit makes bench::Instrucoes return no value, rather than a count that includes
  // start-up.
  return 1;  // no count without callgrind's requests
#endif
}

// Instructions per run of one kind under callgrind.
std::optional<double> Instrucoes(const std::string& arquivo, const char* modo) {
  // The path is quoted for the shell. File, mode and then the appended run count must keep this
  // order, as main reads them from argv[2] to argv[4].
  return bench::Instrucoes("'" + arquivo + "' " + modo, kVezes);
}

}  // namespace

// Usage: reader_bench [largest-list]  (a smaller bound spares a slow reader the long lists)
//        reader_bench [largest-list] --documentos <folder>   (the real-size documents are left there)
//        reader_bench --instrucoes <file> ler|mdfe|libxml <runs>   (the child run under callgrind)
int main(int argc, char** argv) {
  // Handled before anything else, so a child never starts the full benchmark or launches children
  // of its own.
  if (argc == 5 && std::strcmp(argv[1], "--instrucoes") == 0) {
    xmlInitParser();
    return Contar(argv[2], argv[3], std::atoi(argv[4]));
  }
  std::string pastaDocumentos;
  // The option is recognised only as the last pair of arguments. Taking it off argc lets the bound
  // be read as if it weren't there: "3000 --documentos out" goes from argc 4 to 2 and the bound is
  // 3000; without a bound argc drops to 1 and the default applies.
  if (argc >= 3 && std::strcmp(argv[argc - 2], "--documentos") == 0) {
    pastaDocumentos = argv[argc - 1];
    argc -= 2;
  }
  // Text that is not a number gives 0, which skips all the key lists and leaves just the
  // comparison with libxml2.
  const int maior = argc > 1 ? std::atoi(argv[1]) : 10000;
  bool ok = true;
  std::printf("== DFe reader: CT-e with N NF-e keys, read beside written\n");
  for (int n : {100, 1000, 3000, 10000}) {
    // The sizes are in ascending order, so the first one above the bound ends the loop. A bound of
    // 1000 runs 100 and 1000.
    if (n > maior) break;
    cte::TCTe c;
    DocumentoComChaves(c, n);
    const std::string xml = Escrever(c);
    const double escrita = bench::Mediana([&] { Escrever(c); }, 3, 0.3);
    const double leitura = bench::Mediana([&] { Ler(xml); }, 3, 0.3);
    const std::string nome = "read " + std::to_string(n) + " keys (" + std::to_string(xml.size() / 1024) + " KB)";
    // Only the 3000-key list has a goal: reading may take at most twice as long as writing. A goal
    // of 0 makes Linha return true, so the other sizes are printed but cannot fail the run.
    ok &= bench::Linha(nome, leitura, "write of the same", escrita, n == 3000 ? 2.0 : 0);
  }
  if (maior >= 4700) {
    // Well over 300 KB of repeated groups.
    cte::TCTe c;
    DocumentoComChaves(c, 4700);
    const std::string xml = Escrever(c);
    const double leitura = bench::Mediana([&] { Ler(xml); }, 3, 0.3);
    // The reference is a fixed second, not a measurement, so a highest ratio of 0.1 means the read
    // must finish within 100 ms.
    ok &= bench::Linha("read " + std::to_string(xml.size() / 1024) + " KB of repeated groups", leitura,
                       "one second", 1.0, 0.1);
  }

  std::printf("== DFe reader: base cost per document beside a plain libxml2 parse\n");
  // Done before the timings, so that libxml2's global set-up isn't charged to the first parse.
  xmlInitParser();
  // The goal is judged on instructions (callgrind) when valgrind is at hand,
  // on time otherwise.
#ifdef DUNEL_CALLGRIND
  const bool valgrind = std::system("valgrind --version >/dev/null 2>&1") == 0;
#else
  const bool valgrind = false;
#endif
  if (!valgrind) std::printf("(valgrind not found: the goal is judged on time)\n");
  // Documents of real size, made here and kept in a folder of this run
  // (or in the folder asked for, and left there to look at).
  const bool guardar = !pastaDocumentos.empty();
  // The process id keeps simultaneous runs from sharing a temporary folder, which matters because
  // each run deletes its own at the end.
  const auto pasta = guardar ? std::filesystem::path(pastaDocumentos)
                             : std::filesystem::temp_directory_path() /
                                   ("dunel_reader_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  auto gravar = [&](const char* nome, const std::string& xml) {
    const auto arquivo = (pasta / nome).string();
    // The stream is a temporary that closes at the end of this statement, so the file is
    // completely written before its path is handed to a reader or a child process.
    std::ofstream(arquivo, std::ios::binary) << xml;
    return arquivo;
  };
  std::string real, espacado, manifesto;
  {
    cte::TCTe c;
    CTeReal(c);
    // Other issuers list the taker among the authorised readers too, which
    // our writer leaves out: put back into the text.
    std::string texto = Escrever(c);
    // The text must contain <infRespTec>: if it isn't found, the position is npos and insert
    // throws std::out_of_range.
    texto.insert(texto.find("<infRespTec>"), "<autXML><CNPJ>" + c.dest.CNPJCPF + "</CNPJ></autXML>");
    real = gravar("cte_real_v400.xml", texto);
    // The same with white space before every ">" of its tags, as some issuers
    // write: read through the parse into the plain form, shown without a goal.
    std::string comEspacos;
    // Only a ">" directly followed by "<" gets the break, so a tag that opens text and the last
    // tag of the file stay as they are. In <a><b>x</b></a> the break goes into <a> and </b> only.
    // Characters are only added, never dropped.
    for (size_t i = 0; i < texto.size(); ++i) {
      // not inside "/>" nor the "]]>" of a CDATA section
      if (texto[i] == '>' && i + 1 < texto.size() && texto[i + 1] == '<' && texto[i - 1] != '/' &&
          texto.compare(i - 2, 2, "]]") != 0)
        comEspacos += "\n  ";
      comEspacos += texto[i];
    }
    espacado = gravar("cte_real_espacado_v400.xml", comEspacos);
    mdfe::TMDFe m;
    MDFeReal(m);
    mdfe::TMDFeW w(m);
    // The second pass over this document, now with signature, QR code and protocol set.
    w.GerarXml();
    manifesto = gravar("mdfe_real_v300.xml", w.Gerador.ArquivoFormatoXML);
  }
  struct TDocumento {
    std::string arquivo;
    const char* modo;
    // Highest ratio to the libxml2 parse; 0 shows the document without judging it, as for the
    // spaced-out CT-e.
    double meta = 3.0;
  };
  const std::string fixtures = bench::FonteDir() + "/tests/fixtures/cte/";
  const TDocumento documentos[] = {{fixtures + "cte_rodo_v400.xml", "ler"},
                                   {fixtures + "cte_rodo_proc_v400.xml", "ler"},
                                   {fixtures + "cteos_rodo_v400.xml", "ler"},
                                   {real, "ler"},
                                   {espacado, "ler", 0},
                                   {manifesto, "mdfe"}};
  for (const auto& d : documentos) {
    const std::string& arquivo = d.arquivo;
    const std::string xml = cte_test::LerArquivo(arquivo);
    const bool mdfe = std::strcmp(d.modo, "mdfe") == 0;
    // Minimum runs: 5 for texts over 100000 bytes, such as the manifest, where 200 would take
    // long. Small documents get 200 for a steadier median.
    const int vezes = xml.size() > 100000 ? 5 : 200;
    const double leitura = bench::Mediana([&] { mdfe ? LerMDFe(xml) : Ler(xml); }, vezes, 0.3);
    const double libxml = bench::Mediana([&] { Parse(xml); }, vezes, 0.3);
    const std::string nome = "read " + std::filesystem::path(arquivo).filename().string() + " (" +
                             std::to_string(xml.size()) + " B)";
    // With valgrind at hand the time line gets no goal and cannot fail; the instruction line below
    // carries the verdict instead. Only one of the two is ever judged.
    ok &= bench::Linha(nome, leitura, "libxml2 parse", libxml, valgrind ? 0 : d.meta);
    if (!valgrind) continue;
    const auto irLer = Instrucoes(arquivo, d.modo), irLibxml = Instrucoes(arquivo, "libxml");
    // A missing count is treated as a failed goal, since otherwise the run could report success
    // without having judged this document.
    if (!irLer || !irLibxml) {
      std::printf("%-44s callgrind gave no count\n", nome.c_str());
      ok = false;
      continue;
    }
    ok &= bench::LinhaInstrucoes(nome, *irLer, "libxml2 parse", *irLibxml, d.meta);
  }
  std::error_code ec;
  // The error_code overload doesn't throw, so a folder that can't be removed changes neither the
  // verdict nor the exit code.
  if (!guardar) std::filesystem::remove_all(pasta, ec);
  std::printf("%s\n", ok ? "reader goals: all met" : "reader goals: NOT all met");
  return ok ? 0 : 1;
}
