/*
 * Lays out the CT-e's auxiliary document in two templates, A4 and A5 landscape, and sends it to
 * the printer or to PDF. A form adds its bands in its constructor and copies most texts from the
 * document at that moment; the documents table is filled when the report starts and printed row by
 * row by the bands' callbacks. Those callbacks share the form's row and page counters, so the
 * order of the bands and the resets matters. The printer class picks the template by paper size
 * and takes the documents from its argument or from the attached component.
 */
#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/model/document.h"
#include "print/dacte.h"

#include <algorithm>
#include <optional>
#include <string>

#include "cte/model/chave_contingencia.h"
#include "cte/model/conversions.h"
#include "cte/model/document.h"
#include "dfe/util.h"
#include "dfe/exceptions.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"
#include "print/print_format.h"

namespace print {

namespace util = platform::util;
using cte::TCTe;

namespace {

// Leaves just the digits, so that an Id such as "CTe3512" and a key typed with blanks, "35 12",
// can be compared and printed alike.
std::string Digitos(const std::string& s) { return util::OnlyNumber(s); }

// The number fills nine places with zeros in front, in groups of three: 1234 becomes the groups
// 000, 001 and 234.
std::string Numero9(int n) { return FormatarMascara(n, "000,000,000"); }
std::string Valor2(util::Currency v) { return FormatarMascara(v.ToDouble(), "###,###,###,###,##0.00"); }
std::string Valor4(double v) { return FormatarMascara(v, ",0.0000"); }
using fmt::DataHora;
std::string Data(util::TDateTime dt) { return util::FormatDateTime("dd/mm/yyyy", dt); }

// Characters 26 to 34 of a key: the document number inside it.
std::string NumeroNaChave(const std::string& chave) { return util::Utf8Copy(chave, 25, 9); }

using fmt::QuebrasDeLinha;
// ";" becomes a line break too.
std::string PontoEVirgula(const std::string& s) { return util::ReplaceAll(s, ";", "\n"); }

// A municipality code with at least three digits: short codes get zeros in
// front, the seven-digit IBGE codes print whole.
std::string CodigoMunicipio(int codigo) {
  std::string s = std::to_string(codigo);
  // 7 becomes "007" and 3550308 stays as it is. A negative code is left alone, since zeros would
  // land in front of its sign.
  if (codigo >= 0 && s.size() < 3) s.insert(0, 3 - s.size(), '0');
  return s;
}

// True for the three answers that EscreverProtocolo has a caption for: authorised, cancelled and
// denied. It is wider than its name: what matters to the callers is that the authority has settled
// the document, so a contingency print can show the protocol in place of the contingency data.
bool Autorizado(int cStat) { return cStat == 100 || cStat == 101 || cStat == 110; }

// Sizes are doubles because the captions use half points, such as 5.5.
rpt::TFont Fonte(double size, bool bold = false, const std::string& name = "Times New Roman") {
  rpt::TFont f;
  f.Name = name;
  f.Size = size;
  f.Bold = bold;
  return f;
}

// Every band of both layouts is as wide as the page's printable width.
constexpr int kLarguraBanda = 742;

// A block of a layout: its place and size in its band, in the report's
// pixels. Blocks that stack or stand side by side are derived from one
// another, and what a block holds is placed from the block's own corner, so
// that moving a block is changing one constant.
struct TBloco {
  // Left, top, width and height. Direita and Base give the first pixel past the block, so a
  // neighbour that starts there leaves no gap: a block at 0 that is 160 wide has its neighbour at
  // 160.
  int l, t, w, h;
  constexpr int Direita() const { return l + w; }
  constexpr int Base() const { return t + h; }
  // The block at this one's right, `largura` wide, on the same row.
  constexpr TBloco AoLado(int largura) const { return {l + w, t, largura, h}; }
  // The block below this one, `altura` high and as wide.
  constexpr TBloco Abaixo(int altura) const { return {l, t + h, w, altura}; }
  // The same block with another width or height.
  constexpr TBloco ComLargura(int largura) const { return {l, t, largura, h}; }
  constexpr TBloco ComAltura(int altura) const { return {l, t, w, altura}; }
  // The same block `dy` lower.
  constexpr TBloco Descido(int dy) const { return {l, t + dy, w, h}; }
};

// One box of a row drawn by a loop. The caption points at a literal and is not owned; the value is
// the struct's own copy, so it may come from a temporary string.
struct Col5 { const char* cap; std::string val; };

constexpr double kCaption = 5.5;  // the 7-pixel field captions
constexpr double kValor = 7.0;
constexpr double kValorCaixa = kValor - 0.5;  // values of the smaller boxes

// Adds a one-line label and returns it, so that the caller can fill or restyle it. TParte and
// TTomador keep the addresses of such labels, which relies on the band not moving its controls
// when more are added.
rpt::TRLLabel& Rotulo(rpt::TBand& b, int l, int t, int w, const std::string& text, double size = kCaption,
                      bool bold = false, rpt::TAlignment a = rpt::TAlignment::taLeftJustify) {
  // The height follows the font: 5.5 points give int(8.8) + 2 = 10 pixels, 7 points give int(11.2)
  // + 2 = 13, and 12 points give 21. Rows closer together than that overlap.
  auto& lb = b.AddLabel(l, t, w, static_cast<int>(size * 1.6) + 2, text);
  lb.Font = Fonte(size, bold);
  lb.Alignment = a;
  lb.ShrinkToFit = true;  // a long value never runs into its neighbour
  return lb;
}

rpt::TRLDraw& Quadro(rpt::TBand& b, int l, int t, int w, int h) { return b.AddDraw(l, t, w, h); }
rpt::TRLDraw& LinhaH(rpt::TBand& b, int l, int t, int w) {
  return b.AddDraw(l, t, w, 1, rpt::TDrawKind::dkHorizontalLine);
}
rpt::TRLDraw& LinhaV(rpt::TBand& b, int l, int t, int h) { return b.AddDraw(l, t, 1, h, rpt::TDrawKind::dkVerticalLine); }

// A captioned box: the caption on top, the value returned to be filled.
rpt::TRLLabel& Caixa(rpt::TBand& b, int l, int t, int w, int h, const std::string& caption, double size = kValor,
                     bool bold = false) {
  // The caption takes the first 11 pixels and the value starts below it, both 2 pixels clear of
  // the frame at the sides. The height given reaches the frame alone: a 7-point value ends 11 + 13
  // = 24 pixels below the top, so a lower box would not contain it.
  Quadro(b, l, t, w, h);
  Rotulo(b, l + 2, t + 1, w - 4, caption);
  return Rotulo(b, l + 2, t + 11, w - 4, "", size, bold);
}

rpt::TRLDraw& Quadro(rpt::TBand& b, const TBloco& k) { return Quadro(b, k.l, k.t, k.w, k.h); }
rpt::TRLLabel& Caixa(rpt::TBand& b, const TBloco& k, const std::string& caption, double size = kValor,
                     bool bold = false) {
  return Caixa(b, k.l, k.t, k.w, k.h, caption, size, bold);
}

// With autoSize the memo grows with its lines, for bands that grow too. Passing false keeps the
// height given here, for texts inside a frame of fixed size.
rpt::TRLMemo& Memo(rpt::TBand& b, int l, int t, int w, int h, double size = kValor, bool autoSize = true) {
  auto& m = b.AddMemo(l, t, w, h);
  m.Font = Fonte(size);
  m.AutoSize = autoSize;
  return m;
}

// The issuer's name (two lines at most) with its details below it, from `topo`
// down to `fundo`: what does not fit is printed smaller, never over the next line.
rpt::TRLMemo& NomeEmitente(rpt::TBand& b, int l, int topo, int w, double tamanho, const std::string& nome) {
  // Height 1 is a placeholder, replaced below once the name is in and can be measured. AutoSize is
  // off so that the height set there stays.
  auto& m = Memo(b, l, topo, w, 1, tamanho, false);
  m.Font.Bold = true;
  m.ShrinkToFit = true;
  m.Add(nome);
  // A memo outside the band, with the same font and width and one letter in it, tells how high a
  // single line is. The name gets its own height or two such lines, whichever is less: a short
  // name takes one line, and one that would need four is held to two and shrunk. The lower bound
  // of 1 keeps the height positive for an empty name.
  rpt::TRLMemo linha;
  linha.Font = m.Font;
  linha.Width = w;
  linha.Add("X");
  m.Height = std::max(1, std::min(m.MeasuredHeight(), 2 * linha.MeasuredHeight()));
  return m;
}
rpt::TRLMemo& DadosEmitente(rpt::TBand& b, const rpt::TRLMemo& nome, int fundo, double tamanho) {
  // The details start 2 pixels under the name's measured height, so NomeEmitente has to have run
  // with its text first. On A5, where fundo is 74, a name at 3 that is 24 high puts them at 29
  // with 45 pixels to fill. The caller adds the lines afterwards and ShrinkToFit makes them fit.
  const int topo = nome.Top + nome.Height + 2;
  auto& m = Memo(b, nome.Left, topo, nome.Width, std::max(1, fundo - topo), tamanho, false);
  m.ShrinkToFit = true;
  return m;
}

// A party block of the model-57 parties band.
struct TParte {
  // The value labels BlocoParte added; the band owns them, and PreencherParte writes their texts.
  // A block left unfilled shows its captions with blank values.
  rpt::TRLLabel *nome, *end1, *end2, *mun, *cep, *doc, *ie, *pais, *fone;
};

// Six lines `passo` apart: name, two address lines, municipality, documents, country.
TParte BlocoParte(rpt::TBand& b, int l, int t, int w, const std::string& titulo, const std::string& pais,
                  int passo = 10, double valor = kValor - 0.5, int altura = 0) {
  // A zero altura means six lines, 60 pixels with a passo of 10. A5 gives its own height: six
  // lines of 9 need 54 and its block has 56.
  Quadro(b, l, t, w, altura > 0 ? altura : 6 * passo);
  TParte p{};
  auto linha = [&](int k) { return t + k * passo + 1; };
  Rotulo(b, l + 2, t + 1, 70, titulo);
  p.nome = &Rotulo(b, l + 72, t + 1, w - 74, "", valor + 0.5, true);
  Rotulo(b, l + 2, linha(1) + 1, 50, "ENDEREÇO");
  p.end1 = &Rotulo(b, l + 52, linha(1), w - 54, "", valor);
  p.end2 = &Rotulo(b, l + 52, linha(2), w - 54, "", valor);
  Rotulo(b, l + 2, linha(3) + 1, 50, "MUNICÍPIO");
  // Ends at l + w - 88, two pixels short of the CEP caption at l + w - 86; widening it would run
  // the municipality into the CEP.
  p.mun = &Rotulo(b, l + 52, linha(3), w - 140, "", valor);
  Rotulo(b, l + w - 86, linha(3) + 1, 20, "CEP");
  p.cep = &Rotulo(b, l + w - 66, linha(3), 64, "", valor);
  Rotulo(b, l + 2, linha(4) + 1, 50, "CNPJ/CPF");
  p.doc = &Rotulo(b, l + 52, linha(4), 100, "", valor);
  Rotulo(b, l + 155, linha(4) + 1, 80, "INSCRIÇÃO ESTADUAL");
  p.ie = &Rotulo(b, l + 232, linha(4), w - 234, "", valor);
  Rotulo(b, l + 2, linha(5) + 1, 50, pais);
  p.pais = &Rotulo(b, l + 52, linha(5), 100, "", valor);
  Rotulo(b, l + 155, linha(5) + 1, 30, "FONE");
  p.fone = &Rotulo(b, l + 185, linha(5), w - 187, "", valor);
  return p;
}

// The parties are of different types, and so may their addresses be. The template asks no more
// than that parte has the name, document, registration and phone fields and end the address fields
// used below.
template <class P, class E>
void PreencherParte(const TParte& p, const P& parte, const E& end) {
  p.nome->Caption = parte.xNome;
  p.end1->Caption = end.xLgr + ", " + end.nro;
  p.end2->Caption = end.xCpl + " - " + end.xBairro;
  p.mun->Caption = end.xMun + " - " + end.UF;
  p.cep->Caption = fmt::CEP(end.CEP);
  p.doc->Caption = fmt::CNPJouCPF(parte.CNPJCPF);
  p.ie->Caption = parte.IE;
  p.pais->Caption = end.xPais;
  p.fone->Caption = fmt::Fone(parte.fone);
}

// A titled band of columns, one memo per column, that grows with its lines.
struct TColuna { const char* caption; int width; };
// The title's row, and below it the columns: their captions, then their lines.
constexpr TBloco kTituloTabela{0, 0, kLarguraBanda, 11};
// In pixels from the band's top: the title ends at 11, the captions start at 12 and the lines at
// 22. FecharTabela derives its frame from the same constants.
constexpr int kCaptionColuna = kTituloTabela.Base() + 1, kLinhasColuna = kTituloTabela.Base() + 11;
// First half of a two-step job: it draws the title and captions and returns one empty memo per
// column, in the order of cols. The caller adds the lines and then calls FecharTabela with the
// same cols, because the frame can be sized only when the lines are in. Nothing here adjusts the
// widths, so those in cols have to add up to 742.
std::vector<rpt::TRLMemo*> Tabela(rpt::TBand& b, const std::string& titulo, const std::vector<TColuna>& cols) {
  b.AutoSize = true;
  Quadro(b, kTituloTabela);
  Rotulo(b, kTituloTabela.l, kTituloTabela.t + 1, kTituloTabela.w, titulo, kCaption, true, rpt::TAlignment::taCenter);
  std::vector<rpt::TRLMemo*> memos;
  int l = kTituloTabela.l;
  for (const auto& c : cols) {
    Rotulo(b, l + 2, kCaptionColuna, c.width - 4, c.caption);
    memos.push_back(&Memo(b, l + 2, kLinhasColuna, c.width - 4, 12, kValor - 1));
    l += c.width;
  }
  return memos;
}

// Closes a column band: its frame reaches the tallest column.
void FecharTabela(rpt::TBand& b, const std::vector<rpt::TRLMemo*>& memos, const std::vector<TColuna>& cols) {
  // The height a memo is created with, so a table without lines still gets a frame of one empty
  // row.
  int h = 12;
  for (auto* m : memos) h = std::max(h, m->MeasuredHeight());
  // From the title's foot down: 11 pixels of captions, the tallest column and 3 of margin. A
  // tallest column of 40 gives a frame 54 high, starting at 11.
  const int topo = kTituloTabela.Base(), altura = h + (kLinhasColuna - topo) + 3;
  Quadro(b, kTituloTabela.l, topo, kTituloTabela.w, altura);
  int l = kTituloTabela.l;
  // One separator fewer than columns, since the last column ends at the frame. The position moves
  // on inside the call: widths of 60, 80 and 40 put lines at 60 and 140.
  for (size_t k = 0; k + 1 < cols.size(); ++k) LinhaV(b, l += cols[k].width, topo, altura);
}

// The tax row's cells by the ICMS situation; from layout 3.00 the retained
// ICMS of CST 60 moves from "ICMS ST" to "VALOR ICMS".
struct TCelulasICMS { std::string bc, aliq, vicms, red, st; };
// Gives the texts of one row of boxes, used by both templates. A cell its branch does not set
// stays an empty string and prints as a blank box, which tells "does not apply" from a printed
// zero; situations without a branch leave the whole row blank.
TCelulasICMS CelulasICMS(const TCTe& c, bool v300) {
  const auto& icms = c.imp.ICMS;
  TCelulasICMS k;
  using C = dfe::TpcnCSTIcms;
  switch (icms.SituTrib) {
    case C::cst00: k.bc = Valor2(icms.ICMS00.vBC); k.aliq = Valor2(icms.ICMS00.pICMS); k.vicms = Valor2(icms.ICMS00.vICMS); break;
    case C::cst20:
      k.bc = Valor2(icms.ICMS20.vBC); k.aliq = Valor2(icms.ICMS20.pICMS); k.vicms = Valor2(icms.ICMS20.vICMS);
      k.red = Valor2(icms.ICMS20.pRedBC);
      break;
    case C::cst60:
      // The base and the rate are those of the earlier retention. The amount has to follow the
      // columns the callers draw: they leave "ICMS ST" out from layout 3.00 on, so a value put
      // there would not be printed.
      k.bc = Valor2(icms.ICMS60.vBCSTRet); k.aliq = Valor2(icms.ICMS60.pICMSSTRet);
      (v300 ? k.vicms : k.st) = Valor2(icms.ICMS60.vICMSSTRet);
      break;
    case C::cst90:
      k.bc = Valor2(icms.ICMS90.vBC); k.aliq = Valor2(icms.ICMS90.pICMS); k.vicms = Valor2(icms.ICMS90.vICMS);
      k.red = Valor2(icms.ICMS90.pRedBC);
      break;
    case C::cstICMSOutraUF:
      k.bc = Valor2(icms.ICMSOutraUF.vBCOutraUF); k.aliq = Valor2(icms.ICMSOutraUF.pICMSOutraUF);
      k.vicms = Valor2(icms.ICMSOutraUF.vICMSOutraUF); k.red = Valor2(icms.ICMSOutraUF.pRedBCOutraUF);
      break;
    default: break;
  }
  return k;
}

// One line per cargo quantity in the columns gross weight, base weight,
// measured weight, cubage and volumes. The compact layout writes a volume
// as two lines, its kind and then its amount.
void Quantidades(const TCTe& c, rpt::TRLMemo* const q[5], bool volumeEmDuasLinhas) {
  // The memos in q have to come in the column order named above, since the code addresses them by
  // position: 0 to 2 for weights, 3 for cubage, 4 for volumes. Each memo gets its own lines, so
  // line n of one column need not belong with line n of another.
  const auto& infQ = c.infCTeNorm.infCarga.infQ;
  for (int k = 0; k < infQ.Count(); ++k) {
    const auto& iq = infQ[k];
    // The measure's name is text from the document, so it is compared trimmed and in capitals. A
    // weight with a name other than the ones tested below falls into the measured column, so it is
    // still printed.
    const std::string med = util::UpperCase(util::Trim(iq.tpMed));
    double qtd = iq.qCarga.ToDouble();
    using U = dfe::TUnidMed;
    switch (iq.cUnid) {
      case U::uM3: q[3]->Add(Valor4(qtd)); break;
      // Tonnes are turned into kilograms, the unit in the weight columns' captions, and then
      // sorted by name like any other weight: 1.5 t prints as 1500.
      case U::uTON: qtd *= 1000; [[fallthrough]];
      case U::uKG:
        if (med == "PESO BRUTO") q[0]->Add(Valor4(qtd));
        else if (med == "PESO BASE DE CALCULO" || med == "PESO BC") q[1]->Add(Valor4(qtd));
        else q[2]->Add(Valor4(qtd));
        break;
      // The remaining units count as volumes. The unit's own description is written after the
      // amount, because one column mixes several units.
      default:
        if (volumeEmDuasLinhas) {
          q[4]->Add(iq.tpMed);
          q[4]->Add(Valor4(qtd) + " " + dfe::UnidMedToDescricaoStr(iq.cUnid));
        } else {
          q[4]->Add(iq.tpMed + ": " + Valor4(qtd) + " " + dfe::UnidMedToDescricaoStr(iq.cUnid));
        }
        break;
    }
  }
}

// The complemented documents' keys: from layout 3.00 on one per list item,
// alternating between the two columns.
void ChavesComplementadas(const TCTe& c, rpt::TRLMemo& esq, rpt::TRLMemo& dir) {
  if (c.infCTe.versao > 3.00)
    for (int k = 0; k < c.infCteComp10.Count(); ++k) (k % 2 == 0 ? esq : dir).Add(c.infCteComp10[k].chCTe);
  else
    esq.Add(c.infCteComp.chave);
}

const char* const kDeclaracaoRecibo =
    "DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO EM PERFEITO ESTADO PELO QUE DOU POR CUMPRIDO O PRESENTE "
    "CONTRATO DE TRANSPORTE";
const char* const kResponsabilidadeAerea =
    "A responsabilidade do transportador pela carga segue o Código Brasileiro de Aeronáutica (Lei 7.565, de "
    "19/12/1986), artigos 193, 241, 244, 262 e 264, cujas condições o expedidor declara conhecer e aceitar.";

// The protocol line: a protocol text set by the caller wins over the model's.
std::string LinhaProtocolo(const TCTe& c, const std::string& protocoloCTe) {
  if (!protocoloCTe.empty()) return protocoloCTe;
  // Number and receipt time, three blanks apart; a time that was not set is left out instead of
  // being printed as a meaningless date.
  return c.procCTe.nProt + "   " + (c.procCTe.dhRecbto.IsZero() ? std::string() : DataHora(c.procCTe.dhRecbto));
}

// Fills the two-column documents table of A4 and A5: each document takes the
// next half of a row.
class TPreenchimentoDocumentos {
public:
  // Keeps a reference to the form's table, which has to be empty at this point: the count starts
  // at 0, and whether it is even or odd decides if a row is opened or completed.
  explicit TPreenchimentoDocumentos(std::vector<TLinhaDocumentos>& linhas) : linhas_(linhas) {}
  void operator()(const std::string& tipo, const std::string& doc, const std::string& numero) {
    // An even count opens a row with its left half filled; an odd one fills the right half of the
    // last row. Three documents thus give two rows, the second with an empty right half.
    if (i_ % 2 == 0) linhas_.push_back({tipo, doc, numero, {}, {}, {}});
    else {
      auto& l = linhas_.back();
      l.TIPO_2 = tipo;
      l.CNPJCPF_2 = doc;
      l.DOCUMENTO_2 = numero;
    }
    ++i_;
  }
  // Documents added so far, not rows; an even number means that the next one goes to the left
  // half.
  int Quantos() const { return i_; }
  // The earlier documents of every earlier issuer: paper ones, then electronic ones.
  void DocumentosAnteriores(const TCTe& c) {
    const bool v300 = c.infCTe.versao >= 3.00;
    const auto& ant = c.infCTeNorm.docAnt.emiDocAnt;
    // Indexed by the numeric value of tpDoc, so the texts have to keep that enum's order and
    // number.
    static const char* const kTipos[] = {"CTRC", "CTAC", "ACT", "NF M7", "NF M27", "CAN", "CTMC", "ATRE",
                                         "DTA",  "CAI",  "CCPI", "CA", "TIF",   "",    "Outros"};
    for (int e = 0; e < ant.Count(); ++e) {
      const auto& emi = ant[e];
      for (int g = 0; g < emi.idDocAnt.Count(); ++g)
        for (int p = 0; p < emi.idDocAnt[g].idDocAntPap.Count(); ++p) {
          const auto& pap = emi.idDocAnt[g].idDocAntPap[p];
          (*this)(kTipos[static_cast<int>(pap.tpDoc)], fmt::CNPJouCPF(emi.CNPJCPF), pap.serie + "-" + pap.nDoc);
        }
      // A second pass over the same groups, so that an issuer's paper documents stay together
      // before its electronic ones. An electronic document has its formatted key in the middle
      // text and no number; A5 takes the empty third text as the sign to widen the key over both
      // columns.
      for (int g = 0; g < emi.idDocAnt.Count(); ++g)
        for (int p = 0; p < emi.idDocAnt[g].idDocAntEle.Count(); ++p) {
          // The field that holds the key depends on the layout: chCTe from 3.00 on, chave before
          // it.
          const auto& ele = emi.idDocAnt[g].idDocAntEle[p];
          (*this)("CT-E", dfe::FormatarChaveAcesso(v300 ? ele.chCTe : ele.chave), "");
        }
    }
  }

private:
  std::vector<TLinhaDocumentos>& linhas_;
  // Counts halves, not rows.
  int i_ = 0;
};

// The protocol block of an authorised, cancelled or denied document, on A4 and A5 alike.
void EscreverProtocolo(const TCTe& c, rpt::TRLLabel& legenda, rpt::TRLLabel& protocolo,
                       const std::string& protocoloCTe) {
  const int cStat = c.procCTe.cStat;
  // Another status leaves the label with the caption it was created with, such as "N. PROTOCOLO"
  // on A4. The line under it is written in either case.
  if (cStat == 100) legenda.Caption = "PROTOCOLO DE AUTORIZAÇÃO DE USO";
  else if (cStat == 101) legenda.Caption = "PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO";
  else if (cStat == 110) legenda.Caption = "PROTOCOLO DE DENEGAÇÃO DE USO";
  protocolo.Caption = LinhaProtocolo(c, protocoloCTe);
}

}  // namespace

// ---------------------------------------------------------------- base form

TfrmDACTeRL::TfrmDACTeRL(const TVAZaCTeDACTeRL& dacte, const TCTe& cteDoc)
    : TDFeReportForm(dacte), fpCTe(&cteDoc), fpDACTe(&dacte) {
  // Settings shared by both templates. No bands are added here: the derived constructors call
  // their own Montar after this one has finished, and A5 replaces the paper and margins before
  // doing so. The document and the printer are kept by address and have to outlive the form.
  RLCTe().SetPaper(rpt::TPaperSize::fpA4);
  RLCTe().Margins = rpt::TMargins{7, 7, 7, 7};
  RLCTe().Font = Fonte(8, false, "Arial");
  RLPDFFilter1().DisplayName = "Documento PDF";
  ConfigDataSet();
}

void TfrmDACTeRL::AdicionaInformacaoPDF() {
  const std::string numero = Numero9(fpCTe->ide.nCT);
  RLPDFFilter1().DocumentInfo.Title = "DACTE - Conhecimento nº " + numero;
  RLPDFFilter1().DocumentInfo.Keywords = "Número:" + numero + "; Data de emissão: " + Data(fpCTe->ide.dhEmi) +
                                         "; Destinatário: " + fpCTe->dest.xNome + "; CNPJ: " + fpCTe->dest.CNPJCPF;
}

std::string TfrmDACTeRL::GetTextoResumoCanhoto() const {
  const TCTe& c = *fpCTe;
  std::string tomador;
  // A name in toma4 means that the taker is given there with data of its own, and it wins.
  // Otherwise toma03 tells which of the four parties it is, and that party's name is used; a value
  // outside the four leaves the name blank.
  if (!c.ide.toma4.xNome.empty()) {
    tomador = c.ide.toma4.xNome;
  } else {
    switch (c.ide.toma03.Toma) {
      case cte::TpcteTomador::tmRemetente: tomador = c.rem.xNome; break;
      case cte::TpcteTomador::tmExpedidor: tomador = c.exped.xNome; break;
      case cte::TpcteTomador::tmRecebedor: tomador = c.receb.xNome; break;
      case cte::TpcteTomador::tmDestinatario: tomador = c.dest.xNome; break;
      default: break;
    }
  }
  return "EMIT: " + c.emit.xNome + " - " + "EMISSÃO: " + Data(c.ide.dhEmi) + "  -  TOMADOR: " + tomador +
         " - VALOR A RECEBER: R$ " + fpDACTe->FormatarValorUnitario(c.vPrest.vRec.ToDouble());
}

// ---------------------------------------------------------------- A4 template

namespace {
constexpr int kLargura = kLarguraBanda;
constexpr int kLinhasPagina1 = 10;       // document rows that fit on the first page
constexpr int kLinhasContinuacao = 59;   // and on each continuation page

// For header and footer bands, which come round on each page.
void SoPagina1(rpt::TBand& band, bool& printIt) { printIt = band.Report().PageNumber() == 1; }
// For detail bands, which come round once per record. The page number would not do here: the body
// of record 1 may run on to a second page, and its last bands have to print there too.
void SoRegistro1(rpt::TBand& band, bool& printIt) { printIt = band.Report().RecordNumber() == 1; }

}  // namespace

// Pointers to controls that the report owns, kept for use after their band was built, and the
// progress of the documents table. The handler made by MontarDocumentos moves linhaAtual on;
// OnNeedData and the last body band read it to know whether rows remain.
struct TfrmDACTeRLRetrato::Bands {
  rpt::TBand* cabecalho = nullptr;
  rpt::TRLLabel *protocoloCaption = nullptr, *protocolo = nullptr;
  rpt::TRLMemo *docs1 = nullptr, *docs2 = nullptr;
  int linhaAtual = 0;  // next row of the documents table to print
  bool paginaNova = false;
};

// Static, so one text serves the A4 forms of the whole program: while it is set, it replaces the
// protocol line of whichever document is printed. It is read while the header is built, so it has
// to be set before the form is constructed.
std::string TfrmDACTeRLRetrato::FProtocoloCTe;
int TfrmDACTeRLRetrato::Versao = 200;

TfrmDACTeRLRetrato::TfrmDACTeRLRetrato(const TVAZaCTeDACTeRL& dacte, const TCTe& cteDoc)
    : TfrmDACTeRL(dacte, cteDoc), b_(std::make_unique<Bands>()) {
  RLCTe().Title = "DACT-e Retrato";
  // Needs b_ to exist already, since the header stores its labels there; the initialiser list has
  // created it.
  Montar();
}

// Defined here and not in the class, because the unique_ptr can destroy Bands only where that type
// is complete.
TfrmDACTeRLRetrato::~TfrmDACTeRLRetrato() = default;

void TfrmDACTeRLRetrato::Itens() {
  // Runs each time the report starts; without clearing, a second print of the same form would list
  // the documents twice.
  cdsDocumentos.clear();
  const TCTe& c = *fpCTe;
  TPreenchimentoDocumentos add(cdsDocumentos);
  const auto& inf = c.infCTeNorm.infDoc;
  // The documents that come without a key are listed under the sender's CNPJ or CPF, for want of
  // an issuer of their own.
  const std::string remetente = fmt::CNPJouCPF(c.rem.CNPJCPF);
  for (int k = 0; k < inf.infNF.Count(); ++k) add("NF", remetente, inf.infNF[k].serie + "-" + inf.infNF[k].nDoc);
  for (int k = 0; k < inf.infNFe.Count(); ++k) {
    const auto& n = inf.infNFe[k];
    // The invoice's number is cut out of its key and shown beside the type. The third text is left
    // empty, as the formatted key already fills the line.
    add("NF-E " + NumeroNaChave(n.chave), dfe::FormatarChaveAcesso(n.chave), "");
  }
  for (int k = 0; k < inf.infOutros.Count(); ++k) {
    const auto& o = inf.infOutros[k];
    switch (o.tpDoc) {
      case cte::TpcteTipoDocumento::tdDeclaracao: add("DECLAR", remetente, "N. Doc.: " + o.nDoc); break;
      case cte::TpcteTipoDocumento::tdDutoviario: add("DUTO", remetente, "Dutoviário Doc.: " + o.nDoc); break;
      case cte::TpcteTipoDocumento::tdCFeSAT: add("CF-e SAT ", remetente, "CF-e SAT.: " + o.nDoc); break;
      case cte::TpcteTipoDocumento::tdNFCe: {
        // Documents of this type bring their key in descOutros, so the trimmed text is treated as
        // one: the number is cut from it and the whole is formatted in groups.
        const std::string d = util::Trim(o.descOutros);
        add((add.Quantos() % 2 == 0 ? "NFC-e " : "NFC-E ") + NumeroNaChave(d), dfe::FormatarChaveAcesso(d), "");
        break;
      }
      case cte::TpcteTipoDocumento::tdOutros:
        // The description is cut to 25 characters so that the document's number after it keeps its
        // place on the line.
        add("Outros", remetente, util::Utf8Copy(util::Trim(o.descOutros), 0, 25) + " Doc.: " + o.nDoc);
        break;
    }
  }
  // Comes last, so that the earlier carriage documents follow the cargo's own. The same filler is
  // used, so a half row left open above is completed first.
  add.DocumentosAnteriores(c);
}

// What the A4 band builders share while the form is put together.
struct TfrmDACTeRLRetrato::Montagem {
  // References and copies that spare the builders from working out the same facts again. The
  // object lives for the length of Montar alone, so a callback kept by a band must not capture it;
  // the ones in this template capture this and the report's controls.
  rpt::TReport& r;
  const TCTe& c;
  const TVAZaCTeDACTeRL& d;
  bool os, v300;
  std::string numero, serie, chave;
  cte::TpcteTipoCTe tp;
  rpt::TBandType tipoCanhoto;  // header or footer, by the stub's position

  // A band printed once, with the first page's record.
  rpt::TBand& Corpo(int altura, const char* nome) const {
    // A band has a single BeforePrint handler. A caller that assigns its own afterwards, as
    // MontarRodape does, replaces the first-record test and has to make it again itself.
    rpt::TBand& b = r.AddBand(rpt::TBandType::btDetail, altura, nome);
    b.BeforePrint = SoRegistro1;
    return b;
  }
};

void TfrmDACTeRLRetrato::Montar() {
  rpt::TReport& r = RLCTe();
  const TCTe& c = *fpCTe;
  const TVAZaCTeDACTeRL& d = *fpDACTe;
  // Model 67 is the CT-e OS; it swaps several bands for others and has no table of originating
  // documents.
  const bool os = c.ide.modelo == 67;
  const bool v300 = c.infCTe.versao >= 3.00;
  const std::string numero = Numero9(c.ide.nCT);
  const std::string serie = std::to_string(c.ide.serie);
  const std::string chave = Digitos(c.infCTe.Id);

  // Runs when the report starts, not when the form is built. Loading the rows and setting the
  // position back to 0 here lets the same form be printed more than once from its first row.
  r.BeforePrint = [this](rpt::TReport& rep, bool&) {
    Versao = 200;
    Itens();
    b_->linhaAtual = 0;
    rep.Title = "CT-e: " + Numero9(fpCTe->ide.nCT);
  };
  // Record 1 is the first page's body; each further record is one
  // continuation page of the documents table.
  r.OnNeedData = [this](rpt::TReport&, int rec) {
    // Record 1 is granted even with an empty table, because it carries the document's body. Later
    // ones go on while rows remain: 130 rows print as 10 + 59 + 59 + 2, that is, as records 1 to
    // 4.
    return rec == 1 || b_->linhaAtual < static_cast<int>(cdsDocumentos.size());
  };

  const bool rodape = d.PosCanhoto == dfe::TPosRecibo::prRodape;
  const cte::TpcteTipoCTe tp = c.ide.tpCTe;
  const bool comDocumentos = (tp == cte::TpcteTipoCTe::tcNormal || tp == cte::TpcteTipoCTe::tcComplemento ||
                              tp == cte::TpcteTipoCTe::tcSubstituto) &&
                             !os;
  const Montagem m{r, c, d, os, v300, numero, serie, chave, tp,
                   rodape ? rpt::TBandType::btFooter : rpt::TBandType::btHeader};

  // Band order is print order within each kind of band.
  if (!rodape) {
    // At the top the stub comes first and its cut line below it. At the foot, after the other
    // bands, the two calls are swapped so that the cut line still lies between the stub and the
    // document.
    MontarCanhoto(m);
    MontarCorte(m);
  }
  MontarCabecalho(m);
  MontarPartes(m);
  MontarCarga(m);
  MontarValoresEImpostos(m);
  if (comDocumentos) MontarDocumentos(m, "rlb_07_HeaderItens", false);
  MontarAnuladoSubstituido(m);
  MontarFluxoCarga(m);
  MontarObservacoes(m);
  MontarModal(m);
  MontarObservacoesEmitente(m);
  MontarRodape(m);
  // Added after the rest of the body. In the records after the first, the other body bands refuse
  // to print, so a continuation page holds this table between the page's header and footer.
  if (comDocumentos) MontarDocumentos(m, "rlb_07_HeaderItensContinuacao", true);
  if (rodape) {
    MontarCorte(m);
    MontarCanhoto(m);
  }
}

// ---- A4 stubs: the receipt stub and its cut line, at the top or at the foot.

namespace {
namespace canhoto {
constexpr int kAlturaCorte = 12;
constexpr TBloco kCorte{0, 5, kLarguraBanda, 2};
// The standard stub: the declaration over the name, signature, dates and document boxes.
constexpr int kAltura = 72;
constexpr TBloco kDeclaracao{0, 0, kLarguraBanda, 14};
// The boxes hang from the declaration: 72 - 14 = 58 pixels high and 160, 170 and 130 wide. The
// document's box takes what is left, 742 - 460 = 282, so changing one width moves the boxes after
// it by itself.
constexpr TBloco kNome = kDeclaracao.Abaixo(kAltura - kDeclaracao.h).ComLargura(160);
constexpr TBloco kAssinatura = kNome.AoLado(170);
constexpr TBloco kDatas = kAssinatura.AoLado(130);
constexpr TBloco kDocumento = kDatas.AoLado(kLarguraBanda - kDatas.Direita());
// The bar stub: declaration and signature at the left, the key's bars at the right.
constexpr int kAlturaBarra = 65, kAlturaResumoBarra = 20;
// The receipt side takes 440 pixels, 150 of them for the date. That leaves 302 for the key's side,
// whose bars are 285 wide and start 10 pixels in, so there is little to spare.
constexpr int kLarguraReciboBarra = 440, kLarguraDataBarra = 150;
// The air stub: the declarations over the two parties' boxes.
constexpr int kAlturaAereo = 116;
// The left box; the right one is the same block moved by its own width. It is 371 wide and starts
// at 46, under the two declarations.
constexpr TBloco kParteAerea{0, 46, kLarguraBanda / 2, kAlturaAereo - 46};
}  // namespace canhoto
}  // namespace

void TfrmDACTeRLRetrato::MontarCorte(const Montagem& m) {
  namespace k = canhoto;
  rpt::TReport& r = m.r;
  // Uses the stub's own kind of band, header or footer, so that the line stays next to the stub.
  rpt::TBand& b = r.AddBand(m.tipoCanhoto, k::kAlturaCorte, "rlb_DivisaoRecibo");
  auto& l = b.AddDraw(k::kCorte.l, k::kCorte.t, k::kCorte.w, k::kCorte.h, rpt::TDrawKind::dkHorizontalLine);
  l.PenStyle = rpt::TPenStyle::psDot;
  b.BeforePrint = SoPagina1;
}

void TfrmDACTeRLRetrato::MontarCanhoto(const Montagem& m) {
  namespace k = canhoto;
  rpt::TReport& r = m.r;
  const TCTe& c = m.c;
  const TVAZaCTeDACTeRL& d = m.d;
  const bool os = m.os;
  const std::string& numero = m.numero;
  const std::string& serie = m.serie;
  const std::string& chave = m.chave;
  const bool normalOuComp = c.ide.tpCTe == cte::TpcteTipoCTe::tcNormal || c.ide.tpCTe == cte::TpcteTipoCTe::tcComplemento;
  const bool aereo = c.ide.modal == dfe::TpcteModal::mdAereo;
  const std::string declaracao = kDeclaracaoRecibo;
  // This layout is tested first and returns, so it wins over the air stub. It is also printed
  // whatever the CT-e's type, while the two stubs further down are enabled just for a normal or a
  // complement CT-e.
  if (d.PosCanhotoLayout == dfe::TPosReciboLayout::prlBarra) {
    // 65 pixels, or 85 when the summary option is on; the rule, the titles and the bars below are
    // placed from this height.
    const int h = k::kAlturaBarra + (d.ExibeResumoCanhoto ? k::kAlturaResumoBarra : 0);
    rpt::TBand& b = r.AddBand(m.tipoCanhoto, h, "rlb_01_ReciboBarra");
    b.BeforePrint = SoPagina1;
    Quadro(b, 0, 0, kLargura, h);
    const TBloco recibo{0, 0, k::kLarguraReciboBarra, h};
    const TBloco documento = recibo.AoLado(kLargura - recibo.w);
    Rotulo(b, recibo.l + 3, recibo.t + 2, recibo.w - 10, declaracao, kCaption).WordWrap = true;
    // The rule that parts the declaration from the fields also sets the bars' place. Without the
    // summary option they start at 27 and are 65 - 25 - 6 = 34 high; with it they start at 42 and
    // are 85 - 40 - 6 = 39 high.
    const int regua = d.ExibeResumoCanhoto ? 40 : 25;
    LinhaH(b, recibo.l, regua, recibo.w);
    LinhaV(b, documento.l, documento.t, h);
    Rotulo(b, recibo.l + 3, regua + 3, 200, "DATA DE RECEBIMENTO");
    LinhaV(b, recibo.l + k::kLarguraDataBarra, regua, h - regua);
    Rotulo(b, recibo.l + k::kLarguraDataBarra + 3, regua + 3, recibo.w - k::kLarguraDataBarra - 5,
           "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR");
    // Level with the middle of the strip over the rule when that is 40 high, 40 / 2 - 5 = 15; at
    // the very top when the strip is 25 high.
    const int topo = d.ExibeResumoCanhoto ? regua / 2 - 5 : 1;
    Rotulo(b, documento.l + 5, topo, 30, "CT-e", kValor, true);
    Rotulo(b, documento.l + 35, topo, 120, "Nº " + numero, kValor, true);
    Rotulo(b, documento.l + 160, topo, 100, "SÉRIE " + serie, kValor, true);
    b.AddBarcode(documento.l + 10, regua + 2, 285, h - regua - 6).Caption = chave;
    return;
  }
  if (aereo) {
    rpt::TBand& b = r.AddBand(m.tipoCanhoto, k::kAlturaAereo, "rlb_01_Recibo_Aereo");
    b.Enabled = normalOuComp;
    b.BeforePrint = SoPagina1;
    Quadro(b, 0, 0, kLargura, k::kAlturaAereo);
    Rotulo(b, 3, 2, kLargura - 6, declaracao);
    // Hides the shared Montagem parameter until the end of this block: from here on m is the memo.
    // It ends at 44, just above the boxes at 46, and does not grow.
    auto& m = Memo(b, 3, 14, kLargura - 6, 30, kCaption, false);
    m.SetText(kResponsabilidadeAerea);
    for (int i = 0; i < 2; ++i) {
      // Two equal boxes, at 0 and at 371: the shipper's side first, then the consignee's.
      const TBloco p{k::kParteAerea.l + i * k::kParteAerea.w, k::kParteAerea.t, k::kParteAerea.w, k::kParteAerea.h};
      Quadro(b, p);
      Rotulo(b, p.l + 3, p.t + 2, 200, i == 0 ? "EXPEDIDOR / REMETENTE" : "DESTINATÁRIO / RECEBEDOR", kCaption, true);
      Rotulo(b, p.l + 3, p.t + 16, 180, "NOME");
      Rotulo(b, p.l + 190, p.t + 16, 170, "RG");
      Rotulo(b, p.l + 3, p.t + 40, 180, "DATA / HORA");
      Rotulo(b, p.l + 190, p.t + 40, 170, "ASSINATURA");
    }
    return;
  }
  rpt::TBand& b = r.AddBand(m.tipoCanhoto, k::kAltura, "rlb_01_Recibo");
  // A disabled band takes the whole stub out for the CT-e types other than normal and complement.
  b.Enabled = normalOuComp;
  b.BeforePrint = SoPagina1;
  Quadro(b, 0, 0, kLargura, k::kAltura);
  Rotulo(b, k::kDeclaracao.l + 3, k::kDeclaracao.t + 2, k::kDeclaracao.w - 6, declaracao);
  LinhaH(b, k::kDeclaracao.l, k::kDeclaracao.Base(), k::kDeclaracao.w);
  Rotulo(b, k::kNome.l + 3, k::kNome.t + 2, 150, "NOME");
  Rotulo(b, k::kNome.l + 3, k::kNome.t + 28, 150, "RG");
  LinhaV(b, k::kAssinatura.l, k::kAssinatura.t, k::kAssinatura.h);
  Rotulo(b, k::kAssinatura.l + 3, k::kAssinatura.t + 2, 150, "ASSINATURA / CARIMBO");
  LinhaV(b, k::kDatas.l, k::kDatas.t, k::kDatas.h);
  Rotulo(b, k::kDatas.l + 3, k::kDatas.t + 2, 120, "CHEGADA DATA/HORA");
  Rotulo(b, k::kDatas.l + 3, k::kDatas.t + 16, 120, "__/__/__    __:__", kValor);
  Rotulo(b, k::kDatas.l + 3, k::kDatas.t + 28, 120, "SAÍDA DATA/HORA");
  Rotulo(b, k::kDatas.l + 3, k::kDatas.t + 42, 120, "__/__/__    __:__", kValor);
  LinhaV(b, k::kDocumento.l, k::kDocumento.t, k::kDocumento.h);
  Rotulo(b, k::kDocumento.l + 3, k::kDocumento.t + 4, k::kDocumento.w - 6, os ? "CT-E OS" : "CT-E", 10, true,
         rpt::TAlignment::taCenter);
  Rotulo(b, k::kDocumento.l + 3, k::kDocumento.t + 22, 140, "N. " + numero, kValor, true);
  Rotulo(b, k::kDocumento.l + 150, k::kDocumento.t + 22, 120, "SÉRIE: " + serie, kValor, true);
  auto& resumo = Rotulo(b, k::kNome.l + 3, k::kNome.t + 46, k::kDatas.Direita() - 4,
                        d.ExibeResumoCanhoto ? GetTextoResumoCanhoto() : "");
  resumo.Visible = false;  // kept, as the layout keeps it, but not shown
}

// ---- A4 header: issuer, identification, key, protocol, QR code (every page).

namespace {
namespace cabecalho {
constexpr int kAltura = 184;
// Left: the issuer over two rows of boxes.
constexpr TBloco kEmitente{0, 0, 315, kAltura};
// Centred in the issuer's block: 110 + 94 / 2 = 157, about half of its 315 pixels. The name starts
// right below, at 66.
constexpr TBloco kLogo{kEmitente.l + 110, kEmitente.t + 3, 94, 62};
// Covers the area of the small logo and of the issuer's text together. It ends at 123, two pixels
// above the boxes at 125.
constexpr TBloco kLogoExpandido{kEmitente.l + 2, kEmitente.t + 2, kEmitente.w - 4, 121};
constexpr TBloco kTipoCTe{kEmitente.l, 125, 157, 28};
constexpr TBloco kTipoServico = kTipoCTe.AoLado(kEmitente.w - kTipoCTe.w);
// The second row of boxes takes the height left over, 184 - 153 = 31, so a change of kAltura
// reaches it without further edits.
constexpr TBloco kTomador = kTipoCTe.Abaixo(kEmitente.Base() - kTipoCTe.Base());
constexpr TBloco kFormaPagamento = kTomador.AoLado(kTipoServico.w);
constexpr int kFimDadosEmitente = kTipoCTe.t - 2;  // the issuer's lines end above the boxes
// Right: the identification, the modal, one row of boxes, the key and the protocol.
constexpr TBloco kIdentificacao = kEmitente.AoLado(kLarguraBanda - kEmitente.w);
// The 430 is this block's own left, 315 + 115, which makes it end at 742. A change of the issuer's
// width has to be repeated in that number, or the box would no longer end at the page's edge.
constexpr TBloco kModal{kIdentificacao.l + 115, kIdentificacao.t, kIdentificacao.Direita() - 430, 50};
constexpr TBloco kLinhaIdentificacao{kIdentificacao.l, kModal.Base(), kIdentificacao.w, 26};
// The right side is stacked from the modal down: 50 + 26 + 81 = 157, and the protocol below takes
// the remaining 27.
constexpr TBloco kChave = kLinhaIdentificacao.Abaixo(81);
constexpr TBloco kProtocolo = kChave.Abaixo(kIdentificacao.Base() - kChave.Base());
constexpr TBloco kQRCode{kChave.l + 342, kChave.t + 1, 84, 84};
}  // namespace cabecalho
}  // namespace

void TfrmDACTeRLRetrato::MontarCabecalho(const Montagem& m) {
  rpt::TReport& r = m.r;
  const TCTe& c = m.c;
  const TVAZaCTeDACTeRL& d = m.d;
  const bool os = m.os;
  const bool v300 = m.v300;
  const std::string& numero = m.numero;
  const std::string& serie = m.serie;
  const std::string& chave = m.chave;
  Bands& B = *b_;
  namespace k = cabecalho;
  // Has no page test, so it heads the continuation pages as well.
  rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, k::kAltura, "rlb_02_Cabecalho");
  B.cabecalho = &b;
  Quadro(b, k::kEmitente);
  auto& logo = b.AddImage(k::kLogo.l, k::kLogo.t, k::kLogo.w, k::kLogo.h);
  logo.Center = true;
  logo.Proportional = true;
  logo.Stretch = true;
  // Whether the picture could be loaded decides the rest: with a small logo the name starts under
  // it, at 66, and without one at the block's top, at 3.
  const bool temLogo = TDFeReportFortes::CarregarLogo(logo, d.Logo);
  // The expanded logo replaces the issuer's name and address altogether. If it was asked for but
  // no picture was loaded, the text is printed after all, so that the issuer still shows.
  if (d.ExpandeLogoMarca && temLogo) {
    logo.SetBounds(k::kLogoExpandido.l, k::kLogoExpandido.t, k::kLogoExpandido.w, k::kLogoExpandido.h);
    TDFeReportFortes::AjustarLogo(logo, d.ExpandeLogoMarcaConfig());
  } else {
    auto& nome = NomeEmitente(b, k::kEmitente.l + 3, temLogo ? k::kLogo.Base() + 1 : k::kEmitente.t + 3,
                              k::kEmitente.w - 6, 9, c.emit.xNome);
    nome.Alignment = rpt::TAlignment::taCenter;
    // Placed from the name's measured height, hence the order of the two calls. It stops at 123,
    // above the type boxes, however many lines are added below.
    auto& dados = DadosEmitente(b, nome, k::kFimDadosEmitente, kValor - 0.5);
    dados.Alignment = rpt::TAlignment::taCenter;
    const auto& e = c.emit.enderEmit;
    // A house number of "0" stands for none and is dropped along with its comma. The lines that
    // may be empty are added only when filled, which leaves more room before the type has to
    // shrink.
    dados.Add(e.xLgr + (e.nro != "0" ? ", " + e.nro : ""));
    if (!e.xCpl.empty()) dados.Add(e.xCpl);
    if (!e.xBairro.empty()) dados.Add(e.xBairro);
    dados.Add("CEP: " + fmt::CEP(e.CEP) + " - " + e.xMun + " - " + e.UF);
    dados.Add("CNPJ: " + fmt::CNPJouCPF(c.emit.CNPJ));
    dados.Add("INSCRIÇÃO ESTADUAL: " + c.emit.IE);
    dados.Add("TELEFONE: " + fmt::Fone(e.fone));
    if (!util::Trim(d.Site).empty()) dados.Add("SITE: " + d.Site);
    if (!util::Trim(d.Email).empty()) dados.Add("E-MAIL: " + d.Email);
  }
  Caixa(b, k::kTipoCTe, "TIPO DO CT-E").Caption = cte::tpCTToStrText(c.ide.tpCTe);
  Caixa(b, k::kTipoServico, "TIPO DO SERVIÇO").Caption = cte::TpServToStrText(c.ide.tpServ);
  // The same place holds three contents: the taker and the form of payment before layout 3.00, the
  // globalised CT-e's boxes from then on, and one wide box with the operation on a CT-e OS.
  if (!v300) {
    // The same rule as in the stub's summary: a name in toma4 means that its own taker code
    // counts, not the one in toma03.
    const auto toma = c.ide.toma4.xNome.empty() ? c.ide.toma03.Toma : c.ide.toma4.toma;
    Caixa(b, k::kTomador, "TOMADOR DO SERVIÇO").Caption = cte::TpTomadorToStrText(toma);
    Caixa(b, k::kFormaPagamento, "FORMA DE PAGAMENTO").Caption = cte::tpforPagToStrText(c.ide.forPag);
  } else if (!os) {
    const bool global = c.ide.indGlobalizado == dfe::TIndicador::tiSim;
    Caixa(b, k::kTomador, "INDICADOR DO CT-E GLOBALIZADO").Caption = global ? "SIM" : "NÃO";
    auto& inf = Caixa(b, k::kFormaPagamento, "INFORMAÇÕES DO CT-E GLOBALIZADO", kCaption);
    // The note is printed with the indicator set to yes; otherwise its box stays blank, whatever
    // the field holds.
    if (global) inf.Caption = util::Trim(c.infCTeNorm.infGlobalizado.xObs);
  } else {
    // Spans both lower boxes, 315 pixels, because the operation's description is long; the value
    // may wrap as well.
    constexpr TBloco cfop = k::kTomador.ComLargura(k::kEmitente.w);
    Quadro(b, cfop);
    Rotulo(b, cfop.l + 2, cfop.t + 1, cfop.w - 4, "CÓDIGO FISCAL DE OPERAÇÕES E PRESTAÇÕES - NATUREZA DA OPERAÇÃO");
    auto& valor = Rotulo(b, cfop.l + 2, cfop.t + 11, cfop.w - 4,
                         util::IntToStrZero(c.ide.CFOP, 4) + " - " + c.ide.natOp, kValor);
    valor.WordWrap = true;
  }
  // Identification.
  constexpr TBloco id = k::kIdentificacao;
  Quadro(b, id);
  Rotulo(b, id.l + 3, id.t + 2, 110, os ? "DACTE OS" : "DACTE", 12, true, rpt::TAlignment::taCenter);
  auto& sub = Memo(b, id.l + 3, id.t + 20, 110, 30, kCaption, false);
  sub.Alignment = rpt::TAlignment::taCenter;
  sub.Add(os ? "Documento Auxiliar do Conhecimento de Transporte Eletrônico para Outros Serviços"
             : "Documento Auxiliar do Conhecimento de Transporte Eletrônico");
  Quadro(b, k::kModal);
  Rotulo(b, k::kModal.l + 2, k::kModal.t + 2, k::kModal.w - 4, "MODAL", kCaption, false, rpt::TAlignment::taCenter);
  Rotulo(b, k::kModal.l + 2, k::kModal.t + 16, k::kModal.w - 4, dfe::TpModalToStrText(c.ide.modal), 10, true,
         rpt::TAlignment::taCenter);
  // The row's boxes, each from the left of the one before.
  struct Col { int w; const char* cap; std::string val; };
  // The widths add up to 427, exactly the row's width. Nothing stretches or cuts them, so what one
  // box gains another has to lose.
  const Col cols[] = {{40, "MODELO", std::to_string(c.ide.modelo)},
                      {35, "SÉRIE", serie},
                      {70, "NÚMERO", numero},
                      {40, "FOLHA", ""},
                      {100, "DATA E HORA DE EMISSÃO", DataHora(c.ide.dhEmi)},
                      {142, "INSC. SUFRAMA DO DESTINATÁRIO", c.dest.ISUF}};
  int l = k::kLinhaIdentificacao.l, folhaL = 0;
  for (const auto& col : cols) {
    Caixa(b, l, k::kLinhaIdentificacao.t, col.w, k::kLinhaIdentificacao.h, col.cap, kValor - 0.5).Caption = col.val;
    // Finds the fourth entry by its address; if a column is added before "FOLHA", the index has to
    // move with it. The box starts at 315 + 145 = 460.
    if (&col == &cols[3]) folhaL = l;  // the page count goes in "FOLHA"
    l += col.w;
  }
  // The number of pages is not known while the bands are being built, so the box gets a field that
  // the engine fills at print time, laid over its empty value.
  auto& folha = b.AddSystemInfo(folhaL + 2, k::kLinhaIdentificacao.t + 11, 36, 12, rpt::TInfoType::itPageOfPages);
  folha.Digits = 2;
  folha.Font = Fonte(kValor - 0.5);
  // Key block, QR code at its right.
  constexpr TBloco ch = k::kChave;
  const std::string qr = util::Trim(c.infCTeSupl.qrCodCTe);
  // With a QR code the bars and texts have to stay left of it: they get 330 pixels and the code
  // starts at 342. Without one they use the block's width less 8, that is 419.
  const int larg = qr.empty() ? ch.w - 8 : 330;
  // The bars keep clear of the frames: readers need a quiet zone.
  b.AddBarcode(ch.l + 17, ch.t + 4, larg - 24, 30).Caption = chave;
  Rotulo(b, ch.l + 5, ch.t + 36, larg, "Chave de acesso");
  Rotulo(b, ch.l + 5, ch.t + 45, larg, dfe::FormatarChaveAcesso(chave), 8, true, rpt::TAlignment::taCenter);
  LinhaH(b, ch.l, ch.t + 57, qr.empty() ? ch.w : k::kQRCode.l - 2 - ch.l);
  if (!qr.empty()) {
    auto& q = b.AddQRCode(k::kQRCode.l, k::kQRCode.t, k::kQRCode.w, k::kQRCode.h);
    q.Text = qr;
    q.QuietZone = 3;
    // Parts the key from the code; it is drawn only when there is a code to part.
    LinhaV(b, k::kQRCode.l - 2, ch.t, k::kProtocolo.t - ch.t - 3);
  }
  auto& consulta1 = Rotulo(b, ch.l + 5, ch.t + 60, larg, "Consulta de autenticidade no portal nacional do CT-e, no site da Sefaz",
                           kValor - 1, false, rpt::TAlignment::taCenter);
  auto& consulta2 = Rotulo(b, ch.l + 5, ch.t + 70, larg, "Autorizadora, ou em http://www.cte.fazenda.gov.br/portal", kValor - 1,
                           false, rpt::TAlignment::taCenter);
  // These second bars share the place of the two lines of advice above. They start hidden, and the
  // contingency branch further down hides the advice and shows the bars in exchange.
  auto& contingencia = b.AddBarcode(ch.l + 17, ch.t + 60, larg - 24, 20);
  contingencia.Visible = false;
  constexpr TBloco pr = k::kProtocolo;
  Quadro(b, pr);
  B.protocoloCaption = &Rotulo(b, pr.l + 3, pr.t + 1, pr.w - 7, "N. PROTOCOLO");
  B.protocolo = &Rotulo(b, pr.l + 3, pr.t + 11, pr.w - 7, "", 8, true, rpt::TAlignment::taCenter);

  // Protocol block by the form of emission.
  using E = dfe::TpcnTipoEmissao;
  const E tp = c.ide.tpEmis;
  const int cStat = c.procCTe.cStat;
  bool escreverProtocolo = false, dadosCTe = false;
  // Sets two flags that exclude each other: the protocol, or the data of a document issued in
  // contingency. An unlisted form of emission sets neither, which leaves the protocol's caption
  // with a blank line under it.
  switch (tp) {
    // An authorising service, SVC-AN included: its documents carry a protocol
    // like any other authorised one.
    case E::teNormal: case E::teSCAN: case E::teSVCRS: case E::teSVCSP: case E::teSVCAN:
      escreverProtocolo = true;
      break;
    // Such a document is printed before the authority has answered. Once its status is 100, 101 or
    // 110 a reprint shows the protocol; until then it shows the contingency key.
    case E::teContingencia: case E::teFSDA:
      (Autorizado(cStat) ? escreverProtocolo : dadosCTe) = true;
      break;
    // Shows the contingency data whatever the status, unlike the two forms above.
    case E::teDPEC:
      dadosCTe = true;
      break;
    default:
      break;
  }
  if (dadosCTe) {
    consulta1.Visible = consulta2.Visible = false;
    B.protocoloCaption->Caption = "DADOS DO CT-E";
    // The generated key is shown twice, as bars and as grouped digits in the protocol's line. An
    // empty key hides the bars, as there would be nothing to encode.
    const std::string bloco = cte::GerarChaveContingencia(c);
    contingencia.Caption = bloco;
    contingencia.Visible = !bloco.empty();
    B.protocolo->Caption = dfe::FormatarChaveAcesso(bloco);
  }
  if (escreverProtocolo) EscreverProtocolo(c, *B.protocoloCaption, *B.protocolo, FProtocoloCTe);
}

// ---- A4 parties.

namespace {
namespace partes {
// A CT-e: operation and route, the four parties two by two, the taker.
constexpr int kAltura = 202;
constexpr TBloco kCFOP{0, 0, kLarguraBanda, 24};
// Each block is placed from the one above or beside it: the route at 24, sender and consignee at
// 48, shipper and receiver at 108, and the taker at 168.
constexpr TBloco kOrigem = kCFOP.Abaixo(24).ComLargura(kLarguraBanda / 2);
constexpr TBloco kDestino = kOrigem.AoLado(kLarguraBanda - kOrigem.w);
constexpr int kAlturaParte = 60;  // six lines ten apart
constexpr TBloco kRemetente = kOrigem.Abaixo(kAlturaParte);
constexpr TBloco kDestinatario = kRemetente.AoLado(kDestino.w);
constexpr TBloco kExpedidor = kRemetente.Abaixo(kAlturaParte);
constexpr TBloco kRecebedor = kExpedidor.AoLado(kDestino.w);
// Takes the last 34 pixels, 202 - 168. That is just enough for its three lines: the last starts 22
// down and is 12 high.
constexpr TBloco kTomador{0, kExpedidor.Base(), kLarguraBanda, kAltura - kExpedidor.Base()};
// A CT-e OS: start, route and end, then the taker.
constexpr int kAlturaOS = 69;
constexpr TBloco kInicioOS{0, 0, 247, 24};
constexpr TBloco kPercursoOS = kInicioOS.AoLado(248);
constexpr TBloco kTerminoOS = kPercursoOS.AoLado(kLarguraBanda - kPercursoOS.Direita());
// Has 69 - 24 = 45 pixels, so its lines can be spaced wider than on a CT-e, at 0, 13 and 27.
constexpr TBloco kTomadorOS{0, kInicioOS.Base(), kLarguraBanda, kAlturaOS - kInicioOS.Base()};
}  // namespace partes

// The taker's block: name, municipality and CEP on its first line, the
// address on the second, documents, country and phone on the third, each
// line `linha2` and `linha3` below the block's top.
struct TTomador {
  // Value labels owned by the band, as in TParte, but arranged for a block that spans the whole
  // page.
  rpt::TRLLabel *nome, *mun, *cep, *end, *doc, *ie, *pais, *fone;
};
TTomador BlocoTomador(rpt::TBand& b, const TBloco& k, int linha2, int linha3) {
  Quadro(b, k);
  TTomador t{};
  // The tops of the three lines. The captions sit a pixel lower than the values, to suit their
  // smaller type.
  const int l1 = k.t, l2 = k.t + linha2, l3 = k.t + linha3;
  Rotulo(b, k.l + 2, l1 + 1, 90, "TOMADOR DO SERVIÇO");
  t.nome = &Rotulo(b, k.l + 92, l1, 400, "", kValor, true);
  Rotulo(b, k.l + 500, l1 + 1, 50, "MUNICÍPIO");
  t.mun = &Rotulo(b, k.l + 545, l1, 130, "", kValor - 0.5);
  Rotulo(b, k.l + 678, l1 + 1, 20, "CEP");
  t.cep = &Rotulo(b, k.l + 696, l1, k.w - 696, "", kValor - 0.5);
  Rotulo(b, k.l + 2, l2 + 1, 50, "ENDEREÇO");
  t.end = &Rotulo(b, k.l + 52, l2, k.w - 52, "", kValor - 0.5);
  Rotulo(b, k.l + 2, l3 + 1, 50, "CNPJ/CPF");
  t.doc = &Rotulo(b, k.l + 52, l3, 120, "", kValor - 0.5);
  Rotulo(b, k.l + 180, l3 + 1, 80, "INSCRIÇÃO ESTADUAL");
  t.ie = &Rotulo(b, k.l + 260, l3, 120, "", kValor - 0.5);
  Rotulo(b, k.l + 400, l3 + 1, 30, "PAÍS");
  t.pais = &Rotulo(b, k.l + 430, l3, 120, "", kValor - 0.5);
  Rotulo(b, k.l + 560, l3 + 1, 30, "FONE");
  t.fone = &Rotulo(b, k.l + 590, l3, 150, "", kValor - 0.5);
  return t;
}

// The party may be of whichever type has these fields, but the address is one fixed type. The
// address parts are joined in one text here, as the block has a single line for them.
template <class P>
void PreencherTomador(const TTomador& t, const P& p, const cte::TEndereco& e) {
  t.nome->Caption = p.xNome;
  t.end->Caption = e.xLgr + ", " + e.nro + " - " + e.xCpl + " - " + e.xBairro;
  t.mun->Caption = e.xMun + " - " + e.UF;
  t.cep->Caption = fmt::CEP(e.CEP);
  t.doc->Caption = fmt::CNPJouCPF(p.CNPJCPF);
  t.ie->Caption = p.IE;
  t.pais->Caption = e.xPais;
  t.fone->Caption = fmt::Fone(p.fone);
}
}  // namespace

void TfrmDACTeRLRetrato::MontarPartes(const Montagem& m) {
  namespace k = partes;
  const TCTe& c = m.c;
  const bool os = m.os;
  // Parties of a CT-e.
  if (!os) {
    rpt::TBand& b = m.Corpo(k::kAltura, "rlb_03_DadosDACTe");
    Caixa(b, k::kCFOP, "CFOP - NATUREZA DA OPERAÇÃO").Caption = util::IntToStrZero(c.ide.CFOP, 4) + " - " + c.ide.natOp;
    Caixa(b, k::kOrigem, "ORIGEM DA PRESTAÇÃO").Caption =
        c.ide.xMunIni + " - " + c.ide.UFIni + " - " + CodigoMunicipio(c.ide.cMunIni);
    Caixa(b, k::kDestino, "DESTINO DA PRESTAÇÃO").Caption =
        c.ide.xMunFim + " - " + c.ide.UFFim + " - " + CodigoMunicipio(c.ide.cMunFim);
    // The step between lines is a sixth of the block's height, 60 / 6 = 10, so the two stay in
    // step when kAlturaParte changes.
    auto parte = [&](const TBloco& p, const char* titulo, const char* pais) {
      return BlocoParte(b, p.l, p.t, p.w, titulo, pais, k::kAlturaParte / 6);
    };
    PreencherParte(parte(k::kRemetente, "REMETENTE", "PAÍS"), c.rem, c.rem.enderReme);
    PreencherParte(parte(k::kDestinatario, "DESTINATÁRIO", "PAÍS"), c.dest, c.dest.enderDest);
    const TParte exped = parte(k::kExpedidor, "EXPEDIDOR", "PAIS");
    // The block is drawn in any case, to keep the four parties two by two, but filled only when
    // there is a name. Filling it from empty fields would print the bare separators, such as ", "
    // and " - ".
    if (!c.exped.xNome.empty()) PreencherParte(exped, c.exped, c.exped.enderExped);
    const TParte receb = parte(k::kRecebedor, "RECEBEDOR", "PAIS");
    if (!c.receb.xNome.empty()) PreencherParte(receb, c.receb, c.receb.enderReceb);
    // Taker: one-line address.
    const TTomador toma = BlocoTomador(b, k::kTomador, 11, 22);
    // A taker given in toma4 comes before the code in toma03, as in the stub and the header. A
    // code outside the four leaves the block with its captions alone.
    if (!c.ide.toma4.xNome.empty()) PreencherTomador(toma, c.ide.toma4, c.ide.toma4.enderToma);
    else switch (c.ide.toma03.Toma) {
        case cte::TpcteTomador::tmRemetente: PreencherTomador(toma, c.rem, c.rem.enderReme); break;
        case cte::TpcteTomador::tmExpedidor: PreencherTomador(toma, c.exped, c.exped.enderExped); break;
        case cte::TpcteTomador::tmRecebedor: PreencherTomador(toma, c.receb, c.receb.enderReceb); break;
        case cte::TpcteTomador::tmDestinatario: PreencherTomador(toma, c.dest, c.dest.enderDest); break;
        default: break;
      }
  } else {
    rpt::TBand& b = m.Corpo(k::kAlturaOS, "rlb_03_DadosDACTe_OS");
    Caixa(b, k::kInicioOS, "INÍCIO DA PRESTAÇÃO").Caption =
        c.ide.xMunIni + " - " + c.ide.UFIni + " - " + CodigoMunicipio(c.ide.cMunIni);
    std::string percurso;
    // The separator goes in front of each state but the first: SP, MG and BA give "SP - MG - BA",
    // and an empty route gives an empty box.
    for (int i = 0; i < c.ide.infPercurso.Count(); ++i) percurso += (i ? " - " : "") + c.ide.infPercurso[i].UFPer;
    Caixa(b, k::kPercursoOS, "PERCURSO DO VEÍCULO").Caption = percurso;
    Caixa(b, k::kTerminoOS, "TÉRMINO DA PRESTAÇÃO").Caption =
        c.ide.xMunFim + " - " + c.ide.UFFim + " - " + CodigoMunicipio(c.ide.cMunFim);
    // A CT-e OS has its taker in a field of its own, so there is no code to look up.
    PreencherTomador(BlocoTomador(b, k::kTomadorOS, 13, 27), c.toma, c.toma.enderToma);
  }
}

// ---- A4 cargo: goods, complemented keys, dangerous goods, the CT-e OS service.

namespace {
namespace mercadoria {
// The product row over the quantities and, before layout 3.00, the insurance.
constexpr int kAltura = 90;
constexpr TBloco kProduto{0, 0, 300, 26};
constexpr TBloco kOutras = kProduto.AoLado(300);
// A block, unlike the kValor outside this namespace, which is a font size. MontarCarga uses both:
// k::kValor is this one.
constexpr TBloco kValor = kOutras.AoLado(kLarguraBanda - kOutras.Direita());
// The 64 pixels under the product's row, from 26 to 90, shared by the quantities and, in the older
// layouts, the insurance.
constexpr TBloco kQuantidades{0, kProduto.Base(), kLarguraBanda, kAltura - kProduto.Base()};
// Where the five quantity columns of those layouts end: 5 * 75 = 375.
constexpr int kSeguros = 375;  // where the insurance columns start (layouts before 3.00)
// The complemented CT-e's keys, in two halves under the title.
constexpr int kAlturaComplemento = 81;
constexpr TBloco kTituloComplemento{0, 0, kLarguraBanda, 11};
constexpr TBloco kChavesEsquerda{0, kTituloComplemento.Base(), kLarguraBanda / 2, kAlturaComplemento - 11};
constexpr TBloco kChavesDireita = kChavesEsquerda.AoLado(kLarguraBanda - kChavesEsquerda.w);
}  // namespace mercadoria
}  // namespace

void TfrmDACTeRLRetrato::MontarCarga(const Montagem& m) {
  namespace k = mercadoria;
  const TCTe& c = m.c;
  const bool os = m.os;
  const bool v300 = m.v300;
  using T = cte::TpcteTipoCTe;
  const T tp = m.tp;
  // Cargo.
  if ((tp == T::tcNormal || tp == T::tcSubstituto) && !os) {
    rpt::TBand& b = m.Corpo(k::kAltura, "rlb_04_DadosNotaFiscal");
    const auto& carga = c.infCTeNorm.infCarga;
    Caixa(b, k::kProduto, "PRODUTO PREDOMINANTE").Caption = carga.proPred;
    Caixa(b, k::kOutras, "OUTRAS CARACTERÍSTICAS DA CARGA").Caption = carga.xOutCat;
    auto& vc = Caixa(b, k::kValor, "VALOR TOTAL DA MERCADORIA", kValor, true);
    vc.Caption = Valor2(carga.vCarga);
    vc.Alignment = rpt::TAlignment::taRightJustify;
    // From layout 3.00 the insurance columns are gone and the quantities spread out.
    const int l3[] = {0, 112, 224, 336, 448}, w3[] = {112, 112, 112, 112, 294};
    // The older columns leave the space from 375 on to the insurance. The newer ones above use the
    // whole band: four of 112 and a last one of 294, for the volumes' longer texts, end at 448 +
    // 294 = 742.
    const int l2[] = {0, 75, 150, 225, 300}, w2[] = {75, 75, 75, 75, 75};
    const char* caps[] = {"PESO BRUTO (Kg)", "PESO BASE CÁLC. (Kg)", "PESO AFERIDO (Kg)", "CUBAGEM (M3)",
                          "QTDE. VOLUMES (Unid)"};
    constexpr TBloco linha = k::kQuantidades;
    // A captioned column of the row, its lines below the caption.
    auto coluna = [&](int l, int w, const char* cap, double tamanho) {
      Quadro(b, l, linha.t, w, linha.h);
      Rotulo(b, l + 2, linha.t + 1, w - 4, cap);
      return &Memo(b, l + 2, linha.t + 11, w - 4, linha.h - 14, tamanho, false);
    };
    rpt::TRLMemo* q[5];
    for (int i = 0; i < 5; ++i)
      q[i] = coluna(linha.l + (v300 ? l3[i] : l2[i]), v300 ? w3[i] : w2[i], caps[i], kValor - 0.5);
    if (!v300) {
      const char* segs[] = {"NOME DA SEGURADORA", "RESPONSÁVEL", "NÚMERO DA APÓLICE", "NÚMERO DA AVERBAÇÃO"};
      rpt::TRLMemo* s[4];
      for (int i = 0; i < 4; ++i) {
        // Three columns of 92 and the rest for the fourth: it starts at 375 + 276 = 651 and is 91
        // wide.
        const int l = k::kSeguros + i * 92;
        s[i] = coluna(l, i == 3 ? linha.Direita() - l : 92, segs[i], kValor - 1);
      }
      for (int i = 0; i < c.infCTeNorm.seg.Count(); ++i) {
        const auto& sg = c.infCTeNorm.seg[i];
        // Four lines, one in each column, for each insurance; an empty field still takes its line,
        // so that the later policies stay level.
        s[0]->Add(sg.xSeg);
        s[1]->Add(cte::TpRspSeguroToStrText(sg.respSeg));
        s[2]->Add(sg.nApol);
        s[3]->Add(sg.nAver);
      }
    }
    // The columns are wide enough here for a volume's kind and amount to share a line.
    Quantidades(c, q, false);
  }

  // Keys of the complemented CT-e.
  if (tp == T::tcComplemento) {
    rpt::TBand& b = m.Corpo(k::kAlturaComplemento, "rlb_05_Complemento");
    Quadro(b, 0, 0, kLargura, k::kAlturaComplemento);
    Rotulo(b, k::kTituloComplemento.l, k::kTituloComplemento.t + 1, k::kTituloComplemento.w, "CT-e COMPLEMENTADO",
           kCaption, true, rpt::TAlignment::taCenter);
    LinhaH(b, k::kTituloComplemento.l, k::kTituloComplemento.Base(), k::kTituloComplemento.w);
    LinhaV(b, k::kChavesDireita.l, k::kChavesDireita.t, k::kChavesDireita.h);
    rpt::TRLMemo* metade[2];
    int i = 0;
    // The order of this list matters: metade[0] becomes the left memo and metade[1] the right one,
    // as ChavesComplementadas expects.
    for (const TBloco& h : {k::kChavesEsquerda, k::kChavesDireita}) {
      Rotulo(b, h.l + 2, h.t + 2, 360, "CHAVE DO CT-E COMPLEMENTADO");
      metade[i++] = &Memo(b, h.l + 2, h.t + 12, 365, 55);
    }
    ChavesComplementadas(c, *metade[0], *metade[1]);
  }

  // Dangerous goods and the CT-e OS service.
  if (c.infCTeNorm.peri.Count() > 0) {
    rpt::TBand& b = m.Corpo(83, "rlb_06_ProdutosPerigosos");
    const std::vector<TColuna> cols = {{"NRO. ONU", 90}, {"NOME APROPRIADO PARA EMBARQUE DO PRODUTO", 300},
                                       {"CLASSE E RISCO SUBSIDIÁRIO", 120}, {"GRUPO DE EMBALAGEM", 112},
                                       {"QTDE TOTAL PRODUTO", 120}};
    // From here to the end of the block m is the list of column memos and hides the shared
    // Montagem, so the band has to be created before this line. The same happens in the other
    // tables below.
    auto m = Tabela(b, "INFORMAÇÕES SOBRE OS PRODUTOS PERIGOSOS", cols);
    for (int k = 0; k < c.infCTeNorm.peri.Count(); ++k) {
      const auto& p = c.infCTeNorm.peri[k];
      // One line in each of the five columns per product, so that the columns can be read across.
      m[0]->Add(p.nONU); m[1]->Add(p.xNomeAE); m[2]->Add(p.xClaRisco); m[3]->Add(p.grEmb); m[4]->Add(p.qTotProd);
    }
    FecharTabela(b, m, cols);
  }
  if (os) {
    rpt::TBand& b = m.Corpo(77, "rlb_CTeOS_PrestacaoServico");
    const std::vector<TColuna> cols = {{"QUANTIDADE", 120}, {"DESCRIÇÃO DOS SERVIÇOS PRESTADOS", 622}};
    auto m = Tabela(b, "INFORMAÇÕES DA PRESTAÇÃO DO SERVIÇO", cols);
    const auto& sv = c.infCTeNorm.infServico;
    // A quantity of zero prints as an empty line rather than as a zero.
    m[0]->Add(sv.qCarga.IsZero() ? std::string() : Valor4(sv.qCarga.ToDouble()));
    m[1]->Add(sv.xDescServ);
    FecharTabela(b, m, cols);
  }
}

// ---- A4 values and taxes.

namespace {
namespace prestacao {
// The components in three columns with the totals at their right, over the
// taxes; a CT-e OS adds the federal taxes below. Blocks under the
// components move down as the components' lines grow.
constexpr TBloco kComponentes{0, 0, kLarguraBanda, 78};
constexpr TBloco kTituloComponentes = kComponentes.ComAltura(11);
// Three columns of 185 end at 555, where the totals start; the two numbers have to change
// together.
constexpr int kLarguraColuna = 185;  // each of the three name-and-value columns
constexpr TBloco kValorTotal{555, kTituloComponentes.Base(), kLarguraBanda - 555, 33};
// Fills the totals' side down to the components' foot: 78 - 44 = 34 pixels.
constexpr TBloco kValorReceber = kValorTotal.Abaixo(kComponentes.Base() - kValorTotal.Base());
constexpr TBloco kImpostos = kComponentes.Abaixo(39);
// Starts under the title's 11 pixels. To its right 742 - 260 = 482 pixels are left for the ICMS
// boxes.
constexpr TBloco kSituacao{0, kImpostos.t + 11, 260, kImpostos.h - 11};
constexpr TBloco kFederais = kImpostos.Abaixo(27);
constexpr int kLarguraFederal = 148;
constexpr int kLinhasComponentes = 4;  // lines a column holds without growing
// Four lines of 13 fill the 52 pixels of a column's memo, which is the block's 78 less 11 for the
// title and 15 for the caption and margins.
constexpr int kAlturaLinha = 13;
}  // namespace prestacao
}  // namespace

void TfrmDACTeRLRetrato::MontarValoresEImpostos(const Montagem& m) {
  namespace k = prestacao;
  const TCTe& c = m.c;
  const bool os = m.os;
  const bool v300 = m.v300;
  // Four lines a column hold twelve components; more lengthen the block
  // rather than go unprinted.
  const int linhasComp = std::max(k::kLinhasComponentes, (c.vPrest.Comp.Count() + 2) / 3);
  // The components are counted in rows of three, rounded up: 14 give (14 + 2) / 3 = 5 lines, one
  // more than fits, so extra is 13. Up to twelve components extra is 0 and the blocks keep their
  // places.
  const int extra = (linhasComp - k::kLinhasComponentes) * k::kAlturaLinha;
  const int altura = (os ? k::kFederais.Base() : k::kImpostos.Base()) + extra;
  rpt::TBand& b = m.Corpo(altura, "rlb_06_ValorPrestacao");
  const TBloco comp{k::kComponentes.l, k::kComponentes.t, k::kComponentes.w, k::kComponentes.h + extra};
  Quadro(b, comp);
  Rotulo(b, comp.l, comp.t + 1, comp.w, "COMPONENTES DO VALOR DA PRESTAÇÃO DE SERVIÇO", kCaption, true,
         rpt::TAlignment::taCenter);
  LinhaH(b, comp.l, k::kTituloComponentes.Base(), comp.w);
  const int topo = k::kTituloComponentes.Base(), fundo = comp.Base();
  rpt::TRLMemo *nomes[3], *valores[3];
  for (int i = 0; i < 3; ++i) {
    const int l = comp.l + i * k::kLarguraColuna;
    // Drawn at each column's right edge; the third one, at 555, is also the left edge of the
    // totals.
    LinhaV(b, l + k::kLarguraColuna, topo, fundo - topo);
    Rotulo(b, l + 2, topo + 1, 90, "NOME");
    Rotulo(b, l + 95, topo + 1, 85, "VALOR", kCaption, false, rpt::TAlignment::taRightJustify);
    // A fixed height, already including extra: the block was sized beforehand from the number of
    // components, not from the measured text.
    nomes[i] = &Memo(b, l + 2, topo + 11, 110, fundo - topo - 15, kValor - 0.5, false);
    valores[i] = &Memo(b, l + 95, topo + 11, 85, fundo - topo - 15, kValor - 0.5, false);
    valores[i]->Alignment = rpt::TAlignment::taRightJustify;
  }
  for (int i = 0; i < c.vPrest.Comp.Count(); ++i) {
    // Dealt out in turn, so the list reads across: components 0, 3 and 6 go to the first column,
    // 1, 4 and 7 to the second. The name and its value use the same index to land side by side.
    nomes[i % 3]->Add(c.vPrest.Comp[i].xNome);
    valores[i % 3]->Add(Valor2(c.vPrest.Comp[i].vComp));
  }
  // The totals keep their places at the top right when the components grow; the frame just reaches
  // further down below them.
  auto& vt = Caixa(b, k::kValorTotal, "VALOR TOTAL DO SERVIÇO", 9, true);
  vt.Caption = Valor2(c.vPrest.vTPrest);
  vt.Alignment = rpt::TAlignment::taRightJustify;
  auto& vr = Caixa(b, k::kValorReceber, "VALOR A RECEBER", 9, true);
  vr.Caption = Valor2(c.vPrest.vRec);
  vr.Alignment = rpt::TAlignment::taRightJustify;

  // With extra at 13 the tax block starts at 91 instead of 78. The blocks placed from it below
  // have to be lowered by the same amount.
  const TBloco imp = k::kImpostos.Descido(extra);
  Quadro(b, imp);
  Rotulo(b, imp.l, imp.t + 1, imp.w, "INFORMAÇÕES RELATIVAS AO IMPOSTO", kCaption, true, rpt::TAlignment::taCenter);
  const auto& icms = c.imp.ICMS;
  const TCelulasICMS cel = CelulasICMS(c, v300);
  auto v2 = [](util::Currency v) { return Valor2(v); };
  const TBloco sit = k::kSituacao.Descido(extra);
  Caixa(b, sit, "SITUAÇÃO TRIBUTÁRIA", kValor - 0.5).Caption = dfe::CSTICMSToStrTagPosText(icms.SituTrib);
  struct Col { const char* cap; std::string val; };
  std::vector<Col> cols = {{"BASE DE CÁLCULO", cel.bc}, {"ALÍQ. ICMS", cel.aliq}, {"VALOR ICMS", cel.vicms}};
  if (!v300) cols.push_back({"ICMS ST", cel.st});
  cols.push_back({"% RED.BC.CALC.", cel.red});
  // The ICMS boxes share what the situation leaves of the row.
  const int w = (imp.Direita() - sit.Direita()) / static_cast<int>(cols.size());
  for (size_t i = 0; i < cols.size(); ++i) {
    const int l = sit.Direita() + static_cast<int>(i) * w;
    auto& x = Caixa(b, l, sit.t, i + 1 == cols.size() ? imp.Direita() - l : w, sit.h, cols[i].cap, kValor - 0.5);
    x.Caption = cols[i].val;
    x.Alignment = rpt::TAlignment::taRightJustify;
  }
  if (os) {
    const TBloco fed = k::kFederais.Descido(extra);
    const auto& f = c.imp.infTribFed;
    const Col federais[] = {{"VALOR DO PIS", v2(f.vPIS)}, {"VALOR COFINS", v2(f.vCOFINS)},
                            {"VALOR DO IMPOSTO DE RENDA", v2(f.vIR)}, {"VALOR DO INSS", v2(f.vINSS)},
                            {"VALOR DO CSLL", v2(f.vCSLL)}};
    for (int i = 0; i < 5; ++i) {
      const int l = fed.l + i * k::kLarguraFederal;
      // Five boxes of 148 would end at 740; the last is stretched to 150 to reach the frame.
      auto& x = Caixa(b, l, fed.t, i == 4 ? fed.Direita() - l : k::kLarguraFederal, fed.h, federais[i].cap,
                      kValor - 0.5);
      x.Caption = federais[i].val;
      x.Alignment = rpt::TAlignment::taRightJustify;
    }
  }
}

// ---- A4 documents: originating documents (ten rows on the first page, the rest
// on continuation pages of their own) and the keys of a cancelled or replaced CT-e.

namespace {
namespace documentos {
// The title over two halves of rows; the halves grow with their rows.
constexpr int kAltura = 40;
constexpr TBloco kTitulo{0, 0, kLarguraBanda, 11};
constexpr TBloco kEsquerda{0, kTitulo.Base(), kLarguraBanda / 2, kAltura - kTitulo.Base()};
constexpr TBloco kDireita = kEsquerda.AoLado(kLarguraBanda - kEsquerda.w);
// Within a half: the captions of the type, the issuer or key and the number.
constexpr int kColunaEmitente = 130, kColunaSerie = 280;
}  // namespace documentos
}  // namespace

// Called twice, for the first page's table and for the continuation pages. Both bands' handlers
// take their rows from the one counter, linhaAtual, so the second goes on where the first stopped.
void TfrmDACTeRLRetrato::MontarDocumentos(const Montagem& m, const char* nome, bool continuacao) {
  namespace k = documentos;
  rpt::TReport& r = m.r;
  rpt::TBand& b = r.AddBand(rpt::TBandType::btDetail, k::kAltura, nome);
  b.AutoSize = true;
  Quadro(b, k::kTitulo);
  Rotulo(b, k::kTitulo.l, k::kTitulo.t + 1, k::kTitulo.w, "DOCUMENTOS ORIGINÁRIOS", kCaption, true,
         rpt::TAlignment::taCenter);
  constexpr TBloco e = k::kEsquerda, d = k::kDireita;
  // The captions are created empty: the handler writes them, according to the kinds of documents
  // the CT-e has.
  auto& cnpj1 = Rotulo(b, e.l + k::kColunaEmitente, e.t + 1, 150, "");
  auto& serie1 = Rotulo(b, e.l + k::kColunaSerie, e.t + 1, 90, "");
  auto& cnpj2 = Rotulo(b, d.l + k::kColunaEmitente, d.t + 1, 150, "");
  auto& serie2 = Rotulo(b, d.l + k::kColunaSerie, d.t + 1, 90, "");
  Rotulo(b, e.l + 2, e.t + 1, 80, "TP DOC.");
  Rotulo(b, d.l + 2, d.t + 1, 80, "TP DOC.");
  auto& m1 = Memo(b, e.l + 2, e.t + 11, e.w - 4, 12, 6);
  auto& m2 = Memo(b, d.l + 2, d.t + 11, e.w - 4, 12, 6);
  m1.Font.Name = m2.Font.Name = "Arial";
  // The handler builds one line of text per document. A long line that wrapped would push the
  // following ones down and set the two halves out of step.
  m1.WordWrap = m2.WordWrap = false;
  auto& meio = LinhaV(b, d.l, d.t, d.h);
  auto& moldura = Quadro(b, e.l, e.t, kLarguraBanda, e.h);
  // Captures the form and controls that the report owns, all of which last until printing. The
  // parameter m is gone by then and must not be used in here.
  b.BeforePrint = [this, &b, &m1, &m2, &meio, &moldura, &cnpj1, &serie1, &cnpj2, &serie2, continuacao](rpt::TBand&,
                                                                                                     bool& printIt) {
    const int rec = b.Report().RecordNumber();
    printIt = continuacao ? rec > 1 : rec == 1;
    if (!printIt) return;
    const TCTe& c = *fpCTe;
    const auto& inf = c.infCTeNorm.infDoc;
    const bool ant = c.infCTeNorm.docAnt.emiDocAnt.Count() > 0;
    // One set of captions serves the whole table. The three tests run in this order and a later
    // one overrides an earlier one: electronic keys over paper invoices, and other documents over
    // both.
    if (inf.infNF.Count() > 0 || ant) {
      cnpj1.Caption = cnpj2.Caption = "CNPJ/CPF EMITENTE";
      serie1.Caption = serie2.Caption = "SÉRIE/NRO. DOCUMENTO";
    }
    if (inf.infNFe.Count() > 0 || ant) {
      cnpj1.Caption = cnpj2.Caption = "CHAVE DO DF-e";
      serie1.Caption = serie2.Caption = "";
    }
    if (inf.infOutros.Count() > 0) {
      cnpj1.Caption = cnpj2.Caption = "CNPJ/CPF EMITENTE";
      serie1.Caption = serie2.Caption = "";
    }
    // The same band is printed again for each continuation page, so the rows of the page before
    // have to go first.
    m1.Clear();
    m2.Clear();
    // Pads the type to 33 places and the document to 20, or to 54 if it is longer than 18
    // characters. A formatted CNPJ has exactly 18, so what is longer is a key, which takes 54 when
    // its 44 digits are set in groups of four.
    auto linha = [](const std::string& tipo, const std::string& doc, const std::string& num) {
      return util::PadRight(tipo, 33) + util::PadRight(doc, util::Utf8Length(doc) <= 18 ? 20 : 54) + num;
    };
    const int limite = continuacao ? kLinhasContinuacao : kLinhasPagina1;
    int linhas = 0;
    // Stops at the page's limit or at the table's end. The counter moves on for each row taken,
    // even when one of its halves is empty and adds no line, so the loop always advances.
    while (b_->linhaAtual < static_cast<int>(cdsDocumentos.size()) && linhas < limite) {
      const auto& row = cdsDocumentos[b_->linhaAtual++];
      if (!row.TIPO_1.empty()) m1.Add(linha(row.TIPO_1, row.CNPJCPF_1, row.DOCUMENTO_1));
      if (!row.TIPO_2.empty()) m2.Add(linha(row.TIPO_2, row.CNPJCPF_2, row.DOCUMENTO_2));
      ++linhas;
    }
    const int altura = std::max(m1.MeasuredHeight(), m2.MeasuredHeight()) + 4;
    // Both are set at print time, as the number of rows differs from page to page: 10 pixels for
    // the captions on top of the taller half, and at least 18 for a table without rows.
    meio.Height = moldura.Height = std::max(altura + 10, 18);
    // Asks for the page that the next record will use. The first page's band does not ask, because
    // other body bands still follow it; the last of those does it instead.
    if (continuacao && b_->linhaAtual < static_cast<int>(cdsDocumentos.size())) b.Report().NewPage();
  };
}

void TfrmDACTeRLRetrato::MontarAnuladoSubstituido(const Montagem& m) {
  const TCTe& c = m.c;
  const bool os = m.os;
  using T = cte::TpcteTipoCTe;
  const T tp = m.tp;
  // Keys of the cancelled or replaced CT-e.
  if (tp == T::tcAnulacao || tp == T::tcSubstituto) {
    // The title over two halves: the key replaced or cancelled, and the cancelling CT-e's key.
    constexpr TBloco titulo{0, 0, kLarguraBanda, 11};
    constexpr TBloco esq{0, titulo.Base(), kLarguraBanda / 2, 29}, dir = esq.AoLado(kLarguraBanda - esq.w);
    rpt::TBand& b = m.Corpo(81, "rlb_Cte_Anulado_Substituido");
    b.AutoSize = true;
    const std::string palavra = os ? "CT-E OS" : "CT-E";
    Quadro(b, titulo.l, titulo.t, titulo.w, esq.Base());
    Rotulo(b, titulo.l, titulo.t + 1, titulo.w, "CT-e  ANULADO / SUBSTITUÍDO", kCaption, true, rpt::TAlignment::taCenter);
    // The number inside the key, padded to 17 places, and then the key itself in groups, under
    // captions padded the same way.
    auto linha = [](const std::string& ch) {
      return util::PadRight(util::Utf8Copy(ch, 25, 9), 17) + dfe::FormatarChaveAcesso(ch);
    };
    // "ANULADO": the cancelling CT-e's own word.
    const bool anulacao = tp == T::tcAnulacao;
    Rotulo(b, esq.l + 2, esq.t + 2, dir.w - 2,
           util::PadRight("NÚMERO", 24) + "CHAVE  " + palavra + (anulacao ? "  ANULADO" : "  SUBSTITUÍDO"));
    // A cancelling CT-e names the other document in infCteAnu and a replacing one in infCteSub,
    // hence the choice.
    Rotulo(b, esq.l + 2, esq.t + 13, dir.w - 2, linha(anulacao ? c.infCteAnu.chCTe : c.infCTeNorm.infCteSub.chCte),
           kValor - 0.5);
    // The right half is written for a replacement alone, which also refers to the CT-e that
    // cancelled the first one.
    if (!anulacao) {
      Rotulo(b, dir.l + 2, dir.t + 2, dir.w - 2, util::PadRight("NÚMERO", 24) + "CHAVE  " + palavra + "  DE ANULAÇÃO");
      Rotulo(b, dir.l + 2, dir.t + 13, dir.w - 2, linha(c.infCTeNorm.infCteSub.refCteAnu), kValor - 0.5);
    }
  }
}

// ---- A4 modal bands, with the new vehicles and the trip insurance.

namespace {
namespace modal {
// Every modal band opens with its title's row.
constexpr TBloco kTitulo{0, 0, kLarguraBanda, 11};
// Road: one row of boxes under the title.
constexpr int kAlturaRodoviario = 44;
constexpr TBloco kLinhaRodoviario{0, kTitulo.Base(), kLarguraBanda, kAlturaRodoviario - kTitulo.Base()};
constexpr TBloco kRNTRC = kLinhaRodoviario.ComLargura(120);
// The boxes follow one another: 120 + 110 + 60 + 110 = 400, and the legislation's text takes the
// remaining 342.
constexpr TBloco kCIOT = kRNTRC.AoLado(110);
constexpr TBloco kLotacao = kCIOT.AoLado(60);
constexpr TBloco kPrevisao = kLotacao.AoLado(110);
constexpr TBloco kLegislacao = kPrevisao.AoLado(kLarguraBanda - kPrevisao.Direita());
// 5 * 148 = 740, so the last box is drawn 2 pixels wider to reach the edge.
constexpr int kLarguraOS = 148;  // each of the five boxes of a CT-e OS
// Road, full load: the driver's row below the vehicles and vouchers.
constexpr int kMotorista = 300, kCPF = 140;
// Air: three rows of boxes.
constexpr TBloco kCaracServico{0, kTitulo.Base(), kLarguraBanda / 2, 24};
constexpr TBloco kCaracTransporte = kCaracServico.AoLado(kLarguraBanda - kCaracServico.w);
constexpr TBloco kNumeroOperacional = kCaracServico.Abaixo(24).ComLargura(150);
constexpr TBloco kTrecho = kNumeroOperacional.AoLado(60);
constexpr TBloco kCL = kTrecho.AoLado(50);
constexpr TBloco kCodigo = kCL.AoLado(80);
constexpr TBloco kValorTarifa = kCodigo.AoLado(100);
constexpr TBloco kContaCorrente = kValorTarifa.AoLado(150);
// Takes what the six boxes before it leave: 742 - 590 = 152.
constexpr TBloco kMinuta = kContaCorrente.AoLado(kLarguraBanda - kContaCorrente.Direita());
constexpr TBloco kLoja = kNumeroOperacional.Abaixo(38).ComLargura(300);
constexpr TBloco kRetira = kLoja.AoLado(80);
constexpr TBloco kRetirada = kRetira.AoLado(kLarguraBanda - kRetira.Direita());
// Follows from the last row, 11 + 24 + 24 + 38 = 97, so a change in a row's height reaches the
// band as well.
constexpr int kAlturaAereo = kLoja.Base();
// Waterway: three rows of boxes.
constexpr TBloco kPortoEmbarque{0, kTitulo.Base(), 247, 24};
constexpr TBloco kPortoDestino = kPortoEmbarque.AoLado(248);
constexpr TBloco kNavio = kPortoDestino.AoLado(kLarguraBanda - kPortoDestino.Direita());
constexpr TBloco kBaseAFRMM = kPortoEmbarque.Abaixo(24).ComLargura(185);
constexpr TBloco kAFRMM = kBaseAFRMM.AoLado(185);
constexpr TBloco kNavegacao = kAFRMM.AoLado(186);
constexpr TBloco kDirecao = kNavegacao.AoLado(kLarguraBanda - kNavegacao.Direita());
constexpr TBloco kBalsas = kBaseAFRMM.Abaixo(33).ComLargura(kLarguraBanda / 2);
constexpr TBloco kConteineres = kBalsas.AoLado(kLarguraBanda - kBalsas.w);
// 11 for the title and rows of 24, 24 and 33 make 92.
constexpr int kAlturaAquaviario = kBalsas.Base();
}  // namespace modal

// The air modal's boxes: the same columns on both layouts, on the three
// rows `linhas` gives (top and height of each); `caixa` draws a captioned
// box and returns its value's label.
template <class FCaixa>
void CaixasAereo(const TCTe& c, const int (&linhas)[3][2], FCaixa&& caixa) {
  namespace k = modal;
  // Combines a box's left and width, taken from the A4 blocks, with the top and height of the row
  // asked for. This is what lets A5 use the same columns in lower rows.
  auto na = [&](const TBloco& x, int linha) { return TBloco{x.l, linhas[linha][0], x.w, linhas[linha][1]}; };
  const auto& a = c.infCTeNorm.aereo;
  caixa(na(k::kCaracServico, 0), "CARACTERISTICAS ADICIONAIS DO SERVIÇO").Caption = c.compl_.xCaracSer;
  caixa(na(k::kCaracTransporte, 0), "CARACTERISTICAS ADICIONAIS DO TRANSPORTE").Caption = c.compl_.xCaracAd;
  caixa(na(k::kNumeroOperacional, 1), "NÚMERO OPERACIONAL").Caption = a.nOCA;
  caixa(na(k::kTrecho, 1), "TRECHO");
  caixa(na(k::kCL, 1), "CL").Caption = a.tarifa.CL;
  caixa(na(k::kCodigo, 1), "CÓDIGO").Caption = a.tarifa.cTar;
  caixa(na(k::kValorTarifa, 1), "VALOR").Caption = FormatarMascara(a.tarifa.vTar.ToDouble(), ",0.00");
  caixa(na(k::kContaCorrente, 1), "CONTA CORRENTE").Caption = a.IdT;
  // Padded with zeros to ten digits: 123 prints as "0000000123".
  caixa(na(k::kMinuta, 1), "NÚMERO DA MINUTA").Caption = util::IntToStrZero(a.nMinu, 10);
  caixa(na(k::kLoja, 2), "LOJA OU AGENTE EMISSOR").Caption = a.xLAgEmi;
  caixa(na(k::kRetira, 2), "RETIRA").Caption = c.ide.retira == cte::TpcteRetira::rtSim ? "SIM" : "NÃO";
  caixa(na(k::kRetirada, 2), "DADOS RELATIVOS A RETIRADA DA CARGA").Caption = c.ide.xDetRetira;
}

// A modal band's title row.
void TituloModal(rpt::TBand& b, const std::string& titulo) {
  Quadro(b, modal::kTitulo);
  Rotulo(b, modal::kTitulo.l, modal::kTitulo.t + 1, modal::kTitulo.w, titulo, kCaption, true,
         rpt::TAlignment::taCenter);
}
}  // namespace

void TfrmDACTeRLRetrato::MontarFluxoCarga(const Montagem& m) {
  const TCTe& c = m.c;
  const bool os = m.os;
  const bool v300 = m.v300;
  // Cargo flow of an air CT-e.
  if (v300 && !os && c.ide.modal == dfe::TpcteModal::mdAereo) {
    rpt::TBand& b = m.Corpo(44, "rlb_Fluxo_Carga");
    const std::vector<TColuna> cols = {{"SIGLA/CÓD. INT. DA FILIAL/PORTO/ESTAÇÃO/AEROPORTO DE ORIGEM", 247},
                                       {"SIGLA/CÓD. INT. DA FILIAL/PORTO/ESTAÇÃO/AEROPORTO DE PASSAGEM", 248},
                                       {"SIGLA/CÓD. INT. DA FILIAL/PORTO/ESTAÇÃO/AEROPORTO DE DESTINO", 247}};
    auto m = Tabela(b, "PREVISÃO DO FLUXO DA CARGA", cols);
    const auto& f = c.compl_.fluxo;
    m[0]->Add(f.xOrig);
    // One line per stop, while origin and destination have one line each; the frame follows the
    // tallest of the three columns.
    for (int k = 0; k < f.pass.Count(); ++k) m[1]->Add(f.pass[k].xPass);
    m[2]->Add(f.xDest);
    FecharTabela(b, m, cols);
  }

}

void TfrmDACTeRLRetrato::MontarModal(const Montagem& m) {
  const TCTe& c = m.c;
  const bool os = m.os;
  const bool v300 = m.v300;
  using T = cte::TpcteTipoCTe;
  const T tp = m.tp;
  // New vehicles and the trip insurance.
  if (c.infCTeNorm.veicNovos.Count() > 0) {
    rpt::TBand& b = m.Corpo(63, "rlb_06_VeiculosNovos");
    const std::vector<TColuna> cols = {{"CHASSI", 170}, {"COR", 150}, {"MARCA/MODELO", 172},
                                       {"VR. UNIT. DO VEÍCULO", 125}, {"FRETE UNITARIO", 125}};
    auto m = Tabela(b, "INFORMAÇÕES SOBRE OS VEÍCULOS NOVOS TRANSPORTADOS", cols);
    for (int k = 0; k < c.infCTeNorm.veicNovos.Count(); ++k) {
      const auto& v = c.infCTeNorm.veicNovos[k];
      m[0]->Add(v.chassi); m[1]->Add(v.cCor + " - " + v.xCor); m[2]->Add(v.cMod);
      m[3]->Add(util::FormatDecimal(v.vUnit.ToDouble(), 2, ',')); m[4]->Add(util::FormatDecimal(v.vFrete.ToDouble(), 2, ','));
    }
    FecharTabela(b, m, cols);
  }
  if (os || c.ide.modal == dfe::TpcteModal::mdMultimodal) {
    rpt::TBand& b = m.Corpo(44, "rlb_Dados_Seguradora");
    const std::vector<TColuna> cols = {{"RESPONSÁVEL", 200}, {"NOME DA SEGURADORA", 300}, {"NÚMERO DA APÓLICE", 242}};
    auto m = Tabela(b, "SEGURO DA VIAGEM", cols);
    // Indexed by the numeric value of respSeg, so the texts have to stay in that enum's order.
    static const char* const kResp[] = {"Remetente", "Expedidor", "Recebedor", "Destinatário", "Emitente", "Tomador"};
    for (int k = 0; k < c.infCTeNorm.seg.Count(); ++k) {
      const auto& sg = c.infCTeNorm.seg[k];
      m[0]->Add(kResp[static_cast<int>(sg.respSeg)]); m[1]->Add(sg.xSeg); m[2]->Add(sg.nApol);
    }
    FecharTabela(b, m, cols);
  }

  // Road modal data.
  if (c.ide.modal == dfe::TpcteModal::mdRodoviario && tp == T::tcNormal) {
    namespace k = modal;
    rpt::TBand& b = m.Corpo(k::kAlturaRodoviario, "rlb_10_ModRodFracionado");
    const auto& rodo = c.infCTeNorm.rodo;
    // The older layouts say in the title whether the load is full or shared. From 3.00 on the load
    // indicator is not consulted here.
    TituloModal(b, v300 ? "DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO"
                        : rodo.lota == cte::TpcteLotacao::ltSim
                              ? "DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO - LOTAÇÃO"
                              : "DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO - CARGA FRACIONADA");
    if (os) {
      const auto& ro = c.infCTeNorm.rodoOS;
      // One filled registration of the owner is enough to switch three boxes together, so that the
      // owner's registrations and CNPJ/CPF are not mixed with the issuer's.
      const bool doDono = !ro.veic.prop.TAF.empty() || !ro.veic.prop.NroRegEstadual.empty();
      const Col5 cols[] = {{"TERMO AUTORIZAÇÃO DE FRETAMENTO", doDono ? ro.veic.prop.TAF : ro.TAF},
                           {"Nº DE REGISTRO ESTADUAL", doDono ? ro.veic.prop.NroRegEstadual : ro.NroRegEstadual},
                           {"PLACA DO VEÍCULO", ro.veic.placa},
                           {"RENAVAM DO VEÍCULO", ro.veic.RENAVAM},
                           {"CNPJ/CPF", doDono ? ro.veic.prop.CNPJCPF : c.emit.CNPJ}};
      constexpr TBloco linha = k::kLinhaRodoviario;
      for (int i = 0; i < 5; ++i) {
        const int l = linha.l + i * k::kLarguraOS;
        Caixa(b, l, linha.t, i == 4 ? linha.Direita() - l : k::kLarguraOS, linha.h, cols[i].cap).Caption = cols[i].val;
      }
    } else {
      Caixa(b, k::kRNTRC, "RNTRC DA EMPRESA").Caption = rodo.RNTRC;
      // From layout 3.00 on this box and the next lose caption and value but keep their frames, so
      // that the boxes after them stay in place.
      auto& ciot = Caixa(b, k::kCIOT, v300 ? "" : "CIOT");
      if (!v300) ciot.Caption = rodo.CIOT;
      auto& lot = Caixa(b, k::kLotacao, v300 ? "" : "LOTAÇÃO");
      if (!v300) lot.Caption = rodo.lota == cte::TpcteLotacao::ltSim ? "SIM" : "NÃO";
      // The programmed delivery date of the complementary data is the default; before layout 3.00
      // a date given in the road data wins over it. A value of zero means no date and prints as a
      // blank.
      util::TDateTime entrega = c.compl_.Entrega.comData.dProg;
      if (!v300 && rodo.dPrev.Value() > 0) entrega = rodo.dPrev;
      Caixa(b, k::kPrevisao, "DATA PREVISTA DE ENTREGA").Caption = entrega.Value() > 0 ? Data(entrega) : "";
      constexpr TBloco lg = k::kLegislacao;
      Quadro(b, lg);
      auto& leg = Memo(b, lg.l + 3, lg.t + 3, lg.w - 6, lg.h - 7, kCaption + 0.5, false);
      leg.Add("ESTE CONHECIMENTO DE TRANSPORTE ATENDE À LEGISLAÇÃO DE TRANSPORTE RODOVIÁRIO EM VIGOR");
    }
  }

  // Vehicles, toll vouchers, driver and seals of a road CT-e. The older
  // layouts printed them only for a full load; from 3.00 the load indicator
  // is gone, so they print whenever the document carries them.
  {
    const auto& rodo = c.infCTeNorm.rodo;
    // Each of the four lists counts, since the band shows data from each.
    const bool dados = rodo.veic.Count() > 0 || rodo.valePed.Count() > 0 || rodo.moto.Count() > 0 || rodo.lacRodo.Count() > 0;
    const bool lotacao = v300 ? dados : rodo.lota == cte::TpcteLotacao::ltSim;
    if (c.ide.modal == dfe::TpcteModal::mdRodoviario && tp == T::tcNormal && !os && lotacao) {
      rpt::TBand& b = m.Corpo(107, "rlb_11_ModRodLot104");
      const std::vector<TColuna> cols = {{"TIPO", 60}, {"PLACA", 80}, {"UF", 40}, {"RNTRC", 90},
                                         {"CNPJ FORNECEDOR", 160}, {"NÚMERO COMPROVANTE", 150}, {"CNPJ RESPONSÁVEL", 162}};
      auto m = Tabela(b, "IDENTIFICAÇÃO DO CONJ. TRANSPORTADOR / INFORMAÇÕES REFERENTES AO VALE-PEDÁGIO", cols);
      // The vehicles fill the first four columns and the vouchers the last three. The lists are
      // independent: a voucher beside a vehicle does not belong to it, and the longer list sets
      // the height.
      for (int k = 0; k < rodo.veic.Count(); ++k) {
        const auto& v = rodo.veic[k];
        m[0]->Add(v.tpVeic == cte::TpcteTipoVeiculo::tvTracao ? "Tração" : "Reboque");
        m[1]->Add(v.placa); m[2]->Add(v.UF); m[3]->Add(v.Prop.RNTRC);
      }
      for (int k = 0; k < rodo.valePed.Count(); ++k) {
        const auto& vp = rodo.valePed[k];
        m[4]->Add(fmt::CNPJouCPF(vp.CNPJForn)); m[5]->Add(vp.nCompra); m[6]->Add(fmt::CNPJouCPF(vp.CNPJPg));
      }
      FecharTabela(b, m, cols);
      // FecharTabela does not tell how high its frame is, so the tallest column is measured again.
      // Both computations have to stay equal: with a tallest column of 12 the driver's row starts
      // at 11 + 12 + 11 + 3 = 37, right on the frame's foot.
      int h = 12;
      for (auto* x : m) h = std::max(h, x->MeasuredHeight());
      // Below the table's frame (FecharTabela).
      const TBloco motorista{0, kTituloTabela.Base() + h + (kLinhasColuna - kTituloTabela.Base()) + 3,
                             modal::kMotorista, 24};
      const TBloco cpf = motorista.AoLado(modal::kCPF);
      const TBloco lacres = cpf.AoLado(kLargura - cpf.Direita());
      // The row has room for one driver, so the first of the list is shown; an empty list leaves
      // both boxes blank.
      Caixa(b, motorista, "NOME DO MOTORISTA").Caption = rodo.moto.Count() > 0 ? rodo.moto[0].xNome : "";
      Caixa(b, cpf, "CPF DO MOTORISTA").Caption = rodo.moto.Count() > 0 ? fmt::CNPJouCPF(rodo.moto[0].CPF) : "";
      std::string texto;
      for (int i = 0; i < rodo.lacRodo.Count(); ++i) texto += rodo.lacRodo[i].nLacre + "/";
      Caixa(b, lacres, "IDENTIFICAÇÃO DOS LACRES EM TRÂNSITO").Caption = texto;
    }
  }

  // Air and waterway modal data.
  if (tp == T::tcNormal && c.ide.modal == dfe::TpcteModal::mdAereo) {
    namespace k = modal;
    rpt::TBand& b = m.Corpo(k::kAlturaAereo, "rlb_12_ModAereo");
    TituloModal(b, "INFORMAÇÕES ESPECÍFICAS DO MODAL AÉREO");
    // On A4 the rows are those of the blocks themselves, at 11, 35 and 59, so CaixasAereo puts the
    // boxes where the constants say.
    constexpr int linhas[3][2] = {{k::kCaracServico.t, k::kCaracServico.h},
                                  {k::kNumeroOperacional.t, k::kNumeroOperacional.h},
                                  {k::kLoja.t, k::kLoja.h}};
    CaixasAereo(c, linhas, [&](const TBloco& x, const char* cap) -> rpt::TRLLabel& { return Caixa(b, x, cap); });
  }
  if (tp == T::tcNormal && c.ide.modal == dfe::TpcteModal::mdAquaviario) {
    namespace k = modal;
    rpt::TBand& b = m.Corpo(k::kAlturaAquaviario, "rlb_13_ModAquaviario");
    const auto& a = c.infCTeNorm.aquav;
    TituloModal(b, "DADOS ESPECÍFICOS DO MODAL AQUAVIÁRIO");
    Caixa(b, k::kPortoEmbarque, "PORTO DE EMBARQUE").Caption = a.prtEmb;
    Caixa(b, k::kPortoDestino, "PORTO DE DESTINO").Caption = a.prtDest;
    Caixa(b, k::kNavio, "IDENTIFICAÇÃO DO NAVIO / REBOCADOR").Caption = a.xNavio;
    Caixa(b, k::kBaseAFRMM, "VR DA B. DE CALC. AFRMM").Caption = FormatarMascara(a.vPrest.ToDouble(), ",0.00");
    Caixa(b, k::kAFRMM, "VLR DO AFRMM").Caption = FormatarMascara(a.vAFRMM.ToDouble(), ",0.00");
    Caixa(b, k::kNavegacao, "TIPO DE NAVEGAÇÃO").Caption =
        a.tpNav == dfe::TTipoNavegacao::tnInterior ? "INTERIOR" : "CABOTAGEM";
    // Indexed by the numeric value of direc, so the order of the texts has to be the enum's.
    static const char* const kDirecao[] = {"NORTE", "LESTE", "SUL", "OESTE"};
    Caixa(b, k::kDirecao, "DIREÇÃO").Caption = kDirecao[static_cast<int>(a.direc)];
    std::string balsas;
    // Joined with slashes between the names: barges A and B give "A/B".
    for (int i = 0; i < a.balsa.Count(); ++i) balsas += (i ? "/" : "") + a.balsa[i].xBalsa;
    Caixa(b, k::kBalsas, "IDENTIFICAÇÃO DA(S) BALSA(S)").Caption = balsas;
    Caixa(b, k::kConteineres, "IDENTIFICAÇÃO DOS CONTEINERS");
  }
}

// ---- A4 observations: the document's with the status overlay, the issuer's and the
// authority's notes, and the footer.

namespace {
namespace observacoes {
// The title over the text, which grows with its lines; the status overlay
// sits in the middle of the text's frame.
constexpr int kAltura = 70;
constexpr TBloco kTitulo{0, 0, kLarguraBanda, 11};
// The height given here is a starting value: MontarObservacoes sets the frame again once the text
// has been measured.
constexpr TBloco kTexto{0, kTitulo.Base(), kLarguraBanda, kAltura - kTitulo.Base()};
constexpr int kAlturaComAviso = 68;  // the least height with the overlay shown
// The issuer's and the authority's notes, side by side.
constexpr int kAlturaEmitente = 69;
constexpr TBloco kEmitente{0, kTitulo.Base(), kLarguraBanda / 2, kAlturaEmitente - kTitulo.Base()};
constexpr TBloco kFisco = kEmitente.AoLado(kLarguraBanda - kEmitente.w);
// The footer: the print's moment and user at the left, the system at the right.
constexpr int kAlturaRodape = 16;
// The zero height is harmless: the block serves for place and width, and Rotulo takes the label's
// height from the font.
constexpr TBloco kImpressao{0, 2, 400, 0};
constexpr TBloco kSistema = kImpressao.AoLado(kLarguraBanda - kImpressao.w);
}  // namespace observacoes
}  // namespace

void TfrmDACTeRLRetrato::MontarObservacoes(const Montagem& m) {
  const TCTe& c = m.c;
  const TVAZaCTeDACTeRL& d = m.d;
  namespace k = observacoes;
  rpt::TBand& b = m.Corpo(k::kAltura, "rlb_09_Obs");
  Quadro(b, k::kTitulo);
  Rotulo(b, k::kTitulo.l, k::kTitulo.t + 1, k::kTitulo.w, "OBSERVAÇÕES", kCaption, true, rpt::TAlignment::taCenter);
  auto& moldura = Quadro(b, k::kTexto);
  auto& obs = Memo(b, k::kTexto.l + 3, k::kTexto.t + 2, k::kTexto.w - 6, 12);
  std::string texto = QuebrasDeLinha(c.compl_.xObs);
  using E = dfe::TpcnTipoEmissao;
  const E te = c.ide.tpEmis;
  const int cStat = c.procCTe.cStat;
  // The notice goes on a line of its own after the issuer's text, without a leading break when
  // there is none. Once the status is 100, 101 or 110 a reprint leaves it out.
  if ((te == E::teContingencia || te == E::teDPEC || te == E::teFSDA) && !Autorizado(cStat))
    texto += (texto.empty() ? "" : "\n") + std::string("DACTE em Contingência - Impresso em decorrência de problemas técnicos.");
  // Tested apart from the notice above, so a document issued this way can carry both lines. It
  // depends on the printer's EPECEnviado, not on the document's status.
  if (te == E::teDPEC && d.EPECEnviado)
    texto += (texto.empty() ? "" : "\n") + std::string("EPEC regularmente recebida pela Receita Federal do Brasil");
  obs.SetText(PontoEVirgula(texto));
  auto& aviso = Rotulo(b, k::kTexto.l, k::kTexto.t + 9, k::kTexto.w, "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", 16,
                       true, rpt::TAlignment::taCenter);
  aviso.Font.Name = "Arial";
  aviso.Font.Color = 0x9A9A9A;
  aviso.Visible = false;
  // The test environment is checked before the status, so that such a document is marked as having
  // no fiscal value even when it was authorised.
  if (c.ide.tpAmb == dfe::TpcnTipoAmbiente::taHomologacao) {
    // A text of fewer than five lines is filled up with blank ones to six, which makes room for
    // the overlay; a longer one already has the height.
    if (obs.Lines.size() < 5)
      while (obs.Lines.size() < 6) obs.Add("");
    aviso.Caption = c.procCTe.nProt.empty() ? "CT-e NÃO ENVIADO, SEM VALOR FISCAL - HOMOLOGAÇÃO"
                                            : "CT-e SEM VALOR FISCAL - AMBIENTE DE HOMOLOGAÇÃO";
    aviso.Visible = true;
  } else if (cStat <= 0) {
    aviso.Visible = true;
    if (c.procCTe.nProt.empty()) aviso.Caption = "CT-e NÃO ENVIADO, SEM VALOR FISCAL";
  } else if (cStat == 101 || d.Cancelada) {
    // The printer's Cancelada flag counts as well, for a cancelled document whose own status still
    // says 100.
    aviso.Caption = "CT-e CANCELADO";
    aviso.Visible = true;
  } else if (cStat == 110) {
    aviso.Caption = "CT-e DENEGADO";
    aviso.Visible = true;
  } else if (cStat != 100) {
    // For the remaining statuses the authority's own reason is shown. An authorised document, 100,
    // reaches no branch and keeps the overlay hidden.
    aviso.Caption = c.procCTe.xMotivo;
    aviso.Visible = true;
  }
  // Has to wait for the final text and the overlay's state. The 24 covers the 13 pixels above the
  // text and leaves 11 below it: a text 30 high asks for 54, which a visible overlay raises to 68.
  int altura = obs.MeasuredHeight() + 24;
  if (aviso.Visible) altura = std::max(altura, k::kAlturaComAviso);
  b.Height = altura;
  moldura.Height = altura - k::kTexto.t;
  // Centred in the text's frame. The overlay's label is 27 high, so in a band of 68 it starts at
  // 11 + (57 - 27) / 2 = 26.
  aviso.Top = k::kTexto.t + (altura - k::kTexto.t - aviso.Height) / 2;
}

void TfrmDACTeRLRetrato::MontarObservacoesEmitente(const Montagem& m) {
  const TCTe& c = m.c;
  namespace k = observacoes;
  constexpr TBloco e = k::kEmitente, f = k::kFisco;
  rpt::TBand& b = m.Corpo(k::kAlturaEmitente, "rlb_16_DadosExcEmitente");
  b.AutoSize = true;
  Quadro(b, k::kTitulo);
  Rotulo(b, e.l, k::kTitulo.t + 1, e.w, "USO EXCLUSIVO DO EMISSOR DO CT-E", kCaption, true, rpt::TAlignment::taCenter);
  Rotulo(b, f.l, k::kTitulo.t + 1, f.w, "RESERVADO AO FISCO", kCaption, true, rpt::TAlignment::taCenter);
  auto& emi = Memo(b, e.l + 3, e.t + 2, e.w - 6, 12, kValor - 0.5);
  auto& fisco = Memo(b, f.l + 3, f.t + 2, f.w - 6, 12, kValor - 0.5);
  std::string t1, t2;
  for (int k = 0; k < c.compl_.ObsCont.Count(); ++k)
    t1 += (k ? "\n" : "") + QuebrasDeLinha(c.compl_.ObsCont[k].xCampo) + ": " + QuebrasDeLinha(c.compl_.ObsCont[k].xTexto);
  // The tax data's note comes first and the listed ones follow; the break before a listed note
  // depends on whether there is already text, not on its position.
  if (!util::Trim(c.imp.infAdFisco).empty()) t2 = QuebrasDeLinha(c.imp.infAdFisco);
  for (int k = 0; k < c.compl_.ObsFisco.Count(); ++k)
    t2 += (t2.empty() ? "" : "\n") + QuebrasDeLinha(c.compl_.ObsFisco[k].xCampo) + ": " +
          QuebrasDeLinha(c.compl_.ObsFisco[k].xTexto);
  emi.SetText(PontoEVirgula(t1));
  fisco.SetText(PontoEVirgula(t2));
  // The taller of the two notes decides for both sides, with the block's own 58 pixels as the
  // least height.
  const int h = std::max({emi.MeasuredHeight() + 20, fisco.MeasuredHeight() + 20, e.h});
  Quadro(b, e.l, e.t, kLargura, h);
  // Starts at the band's top and is 11 pixels longer than the frame, so that it parts the two
  // titles as well as the notes.
  LinhaV(b, f.l, k::kTitulo.t, h + e.t);
}

void TfrmDACTeRLRetrato::MontarRodape(const Montagem& m) {
  const TVAZaCTeDACTeRL& d = m.d;
  namespace k = observacoes;
  rpt::TBand& b = m.Corpo(k::kAlturaRodape, "rlb_17_Sistema");
  // The time is taken while the form is being built, not when the page comes out, and the user's
  // name is added if there is one.
  if (d.ImprimirHoraSaida)
    Rotulo(b, k::kImpressao.l, k::kImpressao.t, k::kImpressao.w,
           "DATA / HORA DA IMPRESSÃO: " + DataHora(util::Now()) + (d.Usuario.empty() ? "" : " - " + d.Usuario),
           kCaption + 0.5);
  if (!d.Sistema.empty())
    Rotulo(b, k::kSistema.l, k::kSistema.t, k::kSistema.w, d.Sistema, kCaption + 0.5, false,
           rpt::TAlignment::taRightJustify);
  // Replaces the handler that Corpo assigned, hence the record test again. This is the last band
  // of record 1's body, so a page asked for here comes after the other body bands.
  b.BeforePrint = [this](rpt::TBand& band, bool& printIt) {
    printIt = band.Report().RecordNumber() == 1;
    // Document rows beyond the first page continue on pages of their own.
    if (printIt && b_->linhaAtual < static_cast<int>(cdsDocumentos.size())) band.Report().NewPage();
  };
}

// ---------------------------------------------------------------- A5 template

std::string TfrmDACTeRLRetratoA5::FProtocoloCTe;

TfrmDACTeRLRetratoA5::TfrmDACTeRLRetratoA5(const TVAZaCTeDACTeRL& dacte, const TCTe& cteDoc)
    : TfrmDACTeRL(dacte, cteDoc) {
  // The base constructor has chosen A4, so paper and measures are set again. It has to be done
  // before Montar.
  RLCTe().SetPaper(rpt::TPaperSize::fpA5Landscape);
  RLCTe().PageWidthMm = 210;
  RLCTe().PageHeightMm = 148;
  RLCTe().Margins = rpt::TMargins{7, 7, 7, 7};
  RLCTe().Title = "DACTe Retrato A5";
  Montar();
}

void TfrmDACTeRLRetratoA5::Itens() {
  // Cleared first, since the rows are loaded each time the report starts. The order is the same as
  // on A4; some texts differ, and they are divided over three labels instead of one padded line.
  cdsDocumentos.clear();
  const TCTe& c = *fpCTe;
  TPreenchimentoDocumentos add(cdsDocumentos);
  const auto& inf = c.infCTeNorm.infDoc;
  const std::string remetente = fmt::CNPJouCPF(c.rem.CNPJCPF);
  for (int k = 0; k < inf.infNF.Count(); ++k) add("NF", remetente, inf.infNF[k].serie + "-" + inf.infNF[k].nDoc);
  for (int k = 0; k < inf.infNFe.Count(); ++k)
    add("NF-E " + NumeroNaChave(inf.infNFe[k].chave), dfe::FormatarChaveAcesso(inf.infNFe[k].chave), "");
  for (int k = 0; k < inf.infOutros.Count(); ++k) {
    const auto& o = inf.infOutros[k];
    switch (o.tpDoc) {
      case cte::TpcteTipoDocumento::tdDeclaracao: add("DECLAR", remetente, "Declaração Doc.: " + o.nDoc); break;
      case cte::TpcteTipoDocumento::tdDutoviario: add("DUTO", remetente, "Dutoviário Doc.: " + o.nDoc); break;
      case cte::TpcteTipoDocumento::tdOutros:
        // Five characters fewer than on A4, as the number's column is 168 pixels wide.
        add("Outros", remetente, util::Utf8Copy(util::Trim(o.descOutros), 0, 20) + " Doc.: " + o.nDoc);
        break;
      default: add("", "", ""); break;  // the half stays empty but keeps its place
    }
  }
  add.DocumentosAnteriores(c);
}

namespace {
namespace a5 {
// Receipt stub: the declaration over the name, signature, dates and document boxes.
constexpr int kAlturaRecibo = 36;
constexpr TBloco kDeclaracao{0, 0, kLarguraBanda, 10};
// 36 - 10 = 26 pixels high, enough for two lines, at 2 and at 14. The widths are those of the A4
// stub.
constexpr TBloco kNome = kDeclaracao.Abaixo(kAlturaRecibo - kDeclaracao.h).ComLargura(160);
constexpr TBloco kAssinatura = kNome.AoLado(170);
constexpr TBloco kDatas = kAssinatura.AoLado(130);
constexpr TBloco kDocumento = kDatas.AoLado(kLarguraBanda - kDatas.Direita());
// The air stub: the declarations over the two parties' boxes.
constexpr int kAlturaReciboAereo = 62;
constexpr TBloco kParteAerea{0, 19, kLarguraBanda / 2, kAlturaReciboAereo - 19};
// Header: the issuer over the three type boxes; the identification, its
// row of boxes, the key and the protocol.
constexpr int kAlturaCabecalho = 100;
constexpr TBloco kEmitente{0, 0, 330, kAlturaCabecalho};
constexpr TBloco kLogo{kEmitente.l + 3, kEmitente.t + 3, 90, 56};
constexpr TBloco kTipoCTe{kEmitente.l, 76, 110, kAlturaCabecalho - 76};
constexpr TBloco kTipoServico = kTipoCTe.AoLado(110);
constexpr TBloco kTomador = kTipoServico.AoLado(kEmitente.Direita() - kTipoServico.Direita());
constexpr TBloco kLogoExpandido{kEmitente.l, kEmitente.t, kEmitente.w - 1, kTipoCTe.t - kEmitente.t};
// The name stands beside the logo here, not below it: it starts at 93 + 3 = 96 and its 230 pixels
// end at 326, inside the block's 330. The height is left at 0 because NomeEmitente measures it.
constexpr TBloco kNomeEmitente{kLogo.Direita() + 3, kEmitente.t + 3, kEmitente.Direita() - kLogo.Direita() - 7, 0};
constexpr TBloco kIdentificacao = kEmitente.AoLado(kLarguraBanda - kEmitente.w);
constexpr TBloco kLinhaIdentificacao{kIdentificacao.l, 16, kIdentificacao.w, 24};
// Level with the three type boxes at the left: both start at 76 and are 24 high.
constexpr TBloco kProtocolo{kIdentificacao.l, kTipoCTe.t, kIdentificacao.w, kTipoCTe.h};
// Parties: the operation row over sender and consignee; shipper and receiver in a band of their own.
constexpr int kAlturaPartes = 76;
constexpr TBloco kCFOP{0, 0, 248, 20};
constexpr TBloco kOrigem = kCFOP.AoLado(247);
constexpr TBloco kDestino = kOrigem.AoLado(kLarguraBanda - kOrigem.Direita());
constexpr TBloco kRemetente{0, kCFOP.Base(), kLarguraBanda / 2, kAlturaPartes - kCFOP.Base()};
constexpr TBloco kDestinatario = kRemetente.AoLado(kLarguraBanda - kRemetente.w);
// The same block moved up to 0, since positions count from the top of the block's own band and
// this pair is printed in a separate one.
constexpr TBloco kExpedidor = kRemetente.Descido(-kRemetente.t);
constexpr TBloco kRecebedor = kExpedidor.AoLado(kDestinatario.w);
constexpr int kPassoParte = 9;
// Cargo: the product row, the quantities beside the first insurance, the ICMS row.
constexpr int kAlturaCarga = 60;
constexpr TBloco kProduto{0, 0, 260, 18};
constexpr TBloco kOutras = kProduto.AoLado(300);
// The rest of the row: 742 - 560 = 182 pixels.
constexpr TBloco kValorCarga = kOutras.AoLado(kLarguraBanda - kOutras.Direita());
constexpr TBloco kQuantidades{0, kProduto.Base(), 380, 24};
constexpr TBloco kSeguro = kQuantidades.AoLado(kLarguraBanda - kQuantidades.w);
constexpr int kLarguraSeguro = 90;
// Takes the last 18 pixels, 60 - 42. In a row this low the caixa helper of Montar moves the value
// up and limits its size.
constexpr TBloco kSituacao{0, kQuantidades.Base(), 222, kAlturaCarga - kQuantidades.Base()};
// The complemented keys, in two halves under the title.
constexpr int kAlturaComplemento = 40;
constexpr TBloco kTituloComplemento{0, 0, kLarguraBanda, 9};
constexpr TBloco kChavesEsquerda{0, kTituloComplemento.Base(), kLarguraBanda / 2, kAlturaComplemento - 9};
constexpr TBloco kChavesDireita = kChavesEsquerda.AoLado(kLarguraBanda - kChavesEsquerda.w);
// The components in three columns with the totals at their right; the band grows with them.
constexpr int kAlturaValores = 40;
constexpr TBloco kComponentes{0, 0, 555, kAlturaValores};
constexpr TBloco kValorTotal = kComponentes.AoLado(kLarguraBanda - kComponentes.w).ComAltura(20);
// Three columns of 185 make the 555 of kComponentes. The 9 is the room for the title, and 9 + 30 +
// 1 gives the band's 40.
constexpr int kLarguraComponente = 185, kTopoComponentes = 9, kAlturaComponentes = 30;
// The documents table: in each half, the type, the issuer or key and the number.
constexpr int kAlturaTituloItens = 11, kAlturaItem = 14;
constexpr int kMetadeItens = kLarguraBanda / 2;
// The middle column runs from 70 to 198 and the document's starts at 200. When the handler widens
// the middle one to 290, it ends at 360, still inside the half's 371.
constexpr int kColunaTipo = 2, kColunaEmitente = 70, kColunaDocumento = 200;
// The air modal: a title row and three rows of boxes.
constexpr int kTituloAereo = 10;
// The top and height of each row: 10, 28 and 46, the last one 20 high, so that the band ends at
// 66.
constexpr int kLinhasAereo[3][2] = {{kTituloAereo, 18}, {kTituloAereo + 18, 18}, {kTituloAereo + 36, 20}};
constexpr int kAlturaAereo = kLinhasAereo[2][0] + kLinhasAereo[2][1];
// Observations: the road data, the notes, the authority's notes.
constexpr int kAlturaObs = 56;
constexpr TBloco kRodoviario{0, 0, 185, kAlturaObs};
constexpr TBloco kObservacoes = kRodoviario.AoLado(375);
constexpr TBloco kFisco = kObservacoes.AoLado(kLarguraBanda - kObservacoes.Direita());
// Footer.
constexpr int kAlturaRodape = 13;
constexpr TBloco kImpressao{0, 1, 300, 0};
constexpr TBloco kSistema = kImpressao.AoLado(kLarguraBanda - kImpressao.w);
}  // namespace a5
}  // namespace

void TfrmDACTeRLRetratoA5::Montar() {
  namespace k = a5;
  rpt::TReport& r = RLCTe();
  const TCTe& c = *fpCTe;
  const TVAZaCTeDACTeRL& d = *fpDACTe;
  const std::string numero = Numero9(c.ide.nCT);
  // Padded to three digits here, so series 1 prints as "001".
  const std::string serie = util::IntToStrZero(c.ide.serie, 3);
  const std::string chave = Digitos(c.infCTe.Id);
  const bool normal = c.ide.tpCTe == cte::TpcteTipoCTe::tcNormal;
  const bool aereo = c.ide.modal == dfe::TpcteModal::mdAereo;
  const bool v300 = c.infCTe.versao >= 3.00;

  r.BeforePrint = [this](rpt::TReport& rep, bool&) {
    // Runs when the report starts: it loads the rows and sets back the counters that the handlers
    // below move on, so that a second print does not inherit the first one's pages.
    Itens();
    Linhas = 0;
    paginaLinhas_ = 0;
    usadoPagina1_ = 0;
    rep.Title = "CT-e: " + Numero9(fpCTe->ide.nCT);
  };
  r.OnNeedData = [this](rpt::TReport&, int rec) {
    // One record per row, unlike A4, where a record is a page. An empty table still gets one
    // record, so that the document comes out; the row band's own test then refuses it.
    return rec <= static_cast<int>(cdsDocumentos.size()) || (rec == 1 && cdsDocumentos.empty());
  };
  // Bands of page 1 only; what they take is kept, so that the closing stub
  // knows whether it still fits on that page.
  auto pagina1 = [this](rpt::TBand& b) {
    b.BeforePrint = [](rpt::TBand& band, bool& printIt) { printIt = band.Report().PageNumber() == 1; };
    b.AfterPrint = [this](rpt::TBand& band) { usadoPagina1_ += band.Height; };
  };
  auto todas = [this](rpt::TBand& b) {
    // For bands that repeat on each page: usadoPagina1_ measures page 1, so what they take on
    // later pages is not counted.
    b.AfterPrint = [this](rpt::TBand& band) {
      if (band.Report().PageNumber() == 1) usadoPagina1_ += band.Height;
    };
  };
  // A captioned box of the compact bands: caption on top, value below it.
  auto caixa = [](rpt::TBand& b, int l, int t, int w, int h, const std::string& caption, double size = kValorCaixa,
                  bool bold = false) -> rpt::TRLLabel& {
    Quadro(b, l, t, w, h);
    Rotulo(b, l + 2, t + 1, w - 4, caption);
    // In a box lower than 20 pixels the value starts at 7 and is held to 6 points, whatever size
    // was asked for. Its label is then 11 high and ends at 18, just the height of the lowest
    // boxes.
    return Rotulo(b, l + 2, t + (h < 20 ? 7 : 8), w - 4, "", h < 20 ? std::min(size, kValor - 1) : size, bold);
  };

  // A party block of the compact bands.
  auto parte = [](rpt::TBand& b, const TBloco& x, const char* titulo, const char* pais) {
    return BlocoParte(b, x.l, x.t, x.w, titulo, pais, k::kPassoParte, kValor - 1, x.h);
  };

  // Receipt stubs: the standard one at the top or after the documents, the
  // air one at the top; none with the stub on the left.
  const bool esquerda = d.PosCanhoto == dfe::TPosRecibo::prEsquerda;
  // Draws the stub and leaves Enabled and BeforePrint to the caller, since the one at the top
  // depends on the page number and the closing one on the room left.
  auto recibo = [&](rpt::TBandType tipo, const char* nome) -> rpt::TBand& {
    rpt::TBand& b = r.AddBand(tipo, k::kAlturaRecibo, nome);
    Quadro(b, 0, 0, kLargura, k::kAlturaRecibo);
    Rotulo(b, k::kDeclaracao.l + 3, k::kDeclaracao.t + 1, k::kDeclaracao.w - 6, kDeclaracaoRecibo);
    LinhaH(b, k::kDeclaracao.l, k::kDeclaracao.Base(), k::kDeclaracao.w);
    Rotulo(b, k::kNome.l + 3, k::kNome.t + 2, 150, "NOME");
    Rotulo(b, k::kNome.l + 3, k::kNome.t + 14, 150, "RG");
    LinhaV(b, k::kAssinatura.l, k::kAssinatura.t, k::kAssinatura.h);
    Rotulo(b, k::kAssinatura.l + 3, k::kAssinatura.t + 2, 150, "ASSINATURA / CARIMBO");
    LinhaV(b, k::kDatas.l, k::kDatas.t, k::kDatas.h);
    Rotulo(b, k::kDatas.l + 3, k::kDatas.t + 2, 125, "CHEGADA DATA/HORA   __/__/__    __:__");
    Rotulo(b, k::kDatas.l + 3, k::kDatas.t + 14, 125, "SAÍDA DATA/HORA   __/__/__    __:__");
    LinhaV(b, k::kDocumento.l, k::kDocumento.t, k::kDocumento.h);
    Rotulo(b, k::kDocumento.l + 3, k::kDocumento.t + 1, k::kDocumento.w - 6, "CT-E", kValor, true,
           rpt::TAlignment::taCenter);
    Rotulo(b, k::kDocumento.l + 3, k::kDocumento.t + 13, 140, "N° " + numero, kValor, true);
    Rotulo(b, k::kDocumento.l + 150, k::kDocumento.t + 13, 120, "SÉRIE: " + serie, kValor, true);
    return b;
  };
  // An air CT-e gets its stub at the top even when the foot was chosen; the closing stub further
  // down excludes air for that reason.
  if (aereo && !esquerda) {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, k::kAlturaReciboAereo, "rlb_01_Recibo_Aereo");
    b.Enabled = normal;
    pagina1(b);
    Quadro(b, 0, 0, kLargura, k::kAlturaReciboAereo);
    Rotulo(b, 3, 1, kLargura - 6, kDeclaracaoRecibo);
    Memo(b, 3, 9, kLargura - 6, 9, kCaption, false).SetText(kResponsabilidadeAerea);
    for (int i = 0; i < 2; ++i) {
      const TBloco p{k::kParteAerea.l + i * k::kParteAerea.w, k::kParteAerea.t, k::kParteAerea.w, k::kParteAerea.h};
      Quadro(b, p);
      Rotulo(b, p.l + 3, p.t + 1, 200, i == 0 ? "EXPEDIDOR / REMETENTE" : "DESTINATÁRIO / RECEBEDOR", kCaption, true);
      Rotulo(b, p.l + 3, p.t + 10, 180, "NOME");
      Rotulo(b, p.l + 190, p.t + 10, 170, "RG");
      Rotulo(b, p.l + 3, p.t + 27, 180, "DATA / HORA");
      Rotulo(b, p.l + 190, p.t + 27, 170, "ASSINATURA");
    }
  } else if (!aereo && d.PosCanhoto == dfe::TPosRecibo::prCabecalho) {
    rpt::TBand& b = recibo(rpt::TBandType::btHeader, "rlb_01_Recibo");
    b.Enabled = normal;
    pagina1(b);
  }

  // Header (every page).
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, k::kAlturaCabecalho, "rlb_02_Cabecalho");
    todas(b);
    Quadro(b, k::kEmitente);
    auto& logo = b.AddImage(k::kLogo.l, k::kLogo.t, k::kLogo.w, k::kLogo.h);
    logo.Stretch = logo.Center = logo.Proportional = true;
    // A logo that cannot be read is left out; the document still prints.
    const bool temLogo = !util::Trim(d.Logo).empty() && TDFeReportFortes::CarregarLogo(logo, d.Logo);
    // As on A4, an expanded logo replaces the issuer's text, and without a loaded picture the text
    // is printed.
    if (d.ExpandeLogoMarca && temLogo) {
      logo.SetBounds(k::kLogoExpandido.l, k::kLogoExpandido.t, k::kLogoExpandido.w, k::kLogoExpandido.h);
      TDFeReportFortes::AjustarLogo(logo, d.ExpandeLogoMarcaConfig());
    } else {
      auto& nome = NomeEmitente(b, k::kNomeEmitente.l, k::kNomeEmitente.t, k::kNomeEmitente.w, 8, c.emit.xNome);
      // Ends at 74, two pixels above the type boxes; a longer address is printed smaller.
      auto& dados = DadosEmitente(b, nome, k::kTipoCTe.t - 2, kValor - 1);
      const auto& e = c.emit.enderEmit;
      dados.Add(e.xLgr + (e.nro != "0" ? ", " + e.nro : ""));
      if (!e.xCpl.empty()) dados.Add(e.xCpl);
      if (!e.xBairro.empty()) dados.Add(e.xBairro);
      dados.Add("CEP: " + fmt::CEP(e.CEP) + " - " + e.xMun + " - " + e.UF);
      dados.Add("CNPJ: " + fmt::CNPJouCPF(c.emit.CNPJ) + "  INSCRIÇÃO ESTADUAL: " + c.emit.IE);
      dados.Add("TELEFONE: " + fmt::Fone(e.fone));
      if (!util::Trim(d.Site).empty()) dados.Add(d.Site);
    }
    const auto toma = c.ide.toma4.xNome.empty() ? c.ide.toma03.Toma : c.ide.toma4.toma;
    Caixa(b, k::kTipoCTe, "TIPO DO CT-E", kValorCaixa).Caption = cte::tpCTToStrText(c.ide.tpCTe);
    Caixa(b, k::kTipoServico, "TIPO DO SERVIÇO", kValorCaixa).Caption = cte::TpServToStrText(c.ide.tpServ);
    Caixa(b, k::kTomador, "TOMADOR DO SERVIÇO", kValorCaixa).Caption = cte::TpTomadorToStrText(toma);
    constexpr TBloco id = k::kIdentificacao;
    Quadro(b, id);
    Rotulo(b, id.l + 3, id.t + 1, 120, "DACTE", 11, true, rpt::TAlignment::taCenter);
    Rotulo(b, id.l + 125, id.t + 1, id.w - 128, "MODAL: " + dfe::TpModalToStrText(c.ide.modal), kValor, true,
           rpt::TAlignment::taCenter);
    // The row's boxes, each from the left of the one before; the last takes the rest.
    struct Col { int w; const char* cap; std::string val; };
    constexpr TBloco linha = k::kLinhaIdentificacao;
    // The 185 is the sum of the four widths before it, so the date takes 412 - 185 = 227. It has
    // to change whenever one of those does.
    const Col cols[] = {{40, "MODELO", std::to_string(c.ide.modelo)}, {35, "SÉRIE", serie},
                        {70, "NÚMERO", numero}, {40, "FOLHA", ""},
                        {linha.w - 185, "DATA E HORA DE EMISSÃO", DataHora(c.ide.dhEmi)}};
    int l = linha.l, folhaL = 0;
    for (const auto& col : cols) {
      Caixa(b, l, linha.t, col.w, linha.h, col.cap, kValorCaixa).Caption = col.val;
      if (&col == &cols[3]) folhaL = l;  // the page count goes in "FOLHA"
      l += col.w;
    }
    auto& folha = b.AddSystemInfo(folhaL + 2, linha.t + 11, 36, 12, rpt::TInfoType::itPageOfPages);
    folha.Digits = 2;
    folha.Font = Fonte(kValorCaixa);
    // The bars run from 42 to 64 and the key's text starts right there, 12 pixels above the
    // protocol's frame.
    b.AddBarcode(id.l + 20, linha.Base() + 2, id.w - 42, 22).Caption = chave;
    Rotulo(b, id.l + 3, k::kProtocolo.t - 12, id.w - 8, "Chave de acesso " + dfe::FormatarChaveAcesso(chave), kValor,
           true, rpt::TAlignment::taCenter);
    constexpr TBloco pr = k::kProtocolo;
    Quadro(b, pr);
    auto& cap = Rotulo(b, pr.l + 3, pr.t + 1, pr.w - 8, "N° PROTOCOLO");
    auto& prot = Rotulo(b, pr.l + 3, pr.t + 10, pr.w - 8, "", 8, true, rpt::TAlignment::taCenter);
    using E = dfe::TpcnTipoEmissao;
    const int cStat = c.procCTe.cStat;
    bool escrever = false;
    switch (c.ide.tpEmis) {
      // Documents authorised by a contingency service carry their protocol as any other.
      case E::teNormal: case E::teSCAN: case E::teSVCAN: case E::teSVCRS: case E::teSVCSP: escrever = true; break;
      case E::teContingencia: case E::teFSDA:
        // A document without an answer yet shows its contingency key in the protocol's place.
        // There is no second row of bars here, as there is on A4.
        if (Autorizado(cStat)) escrever = true;
        else {
          cap.Caption = "DADOS DO CT-E";
          prot.Caption = dfe::FormatarChaveAcesso(cte::GerarChaveContingencia(c));
        }
        break;
      case E::teDPEC:
        cap.Caption = "NÚMERO DE REGISTRO DPEC";
        // The registration number is taken from this template's own static text, not from the
        // document, so it has to be set before the form is built.
        prot.Caption = FProtocoloCTe;
        break;
      default: break;
    }
    if (escrever) EscreverProtocolo(c, cap, prot, FProtocoloCTe);
  }

  // Parties (page 1): sender and consignee, then shipper and receiver when there are any.
  {
    // The page 1 blocks are header bands, because the detail band serves the documents and would
    // repeat them with each row. The pagina1 handlers keep them off the later pages and add up
    // their heights.
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, k::kAlturaPartes, "rlb_03_DadosDACTe");
    pagina1(b);
    auto caixaDe = [&](const TBloco& x, const char* cap) -> rpt::TRLLabel& { return caixa(b, x.l, x.t, x.w, x.h, cap); };
    caixaDe(k::kCFOP, "CFOP - NATUREZA DA OPERAÇÃO").Caption = util::IntToStrZero(c.ide.CFOP, 4) + " - " + c.ide.natOp;
    caixaDe(k::kOrigem, "ORIGEM DA PRESTAÇÃO").Caption =
        c.ide.xMunIni + " - " + c.ide.UFIni + " - " + CodigoMunicipio(c.ide.cMunIni);
    caixaDe(k::kDestino, "DESTINO DA PRESTAÇÃO").Caption =
        c.ide.xMunFim + " - " + c.ide.UFFim + " - " + CodigoMunicipio(c.ide.cMunFim);
    PreencherParte(parte(b, k::kRemetente, "REMETENTE", "PAÍS"), c.rem, c.rem.enderReme);
    PreencherParte(parte(b, k::kDestinatario, "DESTINATÁRIO", "PAÍS"), c.dest, c.dest.enderDest);
  }
  // Left out altogether when neither party is present, which gives the 56 pixels back to the page.
  // With one of them the other's block is drawn empty.
  if (!c.exped.xNome.empty() || !c.receb.xNome.empty()) {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, k::kExpedidor.h, "rlb_03_DadosRedespachoExpedidor");
    pagina1(b);
    const TParte ex = parte(b, k::kExpedidor, "EXPEDIDOR", "PAIS");
    if (!c.exped.xNome.empty()) PreencherParte(ex, c.exped, c.exped.enderExped);
    const TParte rc = parte(b, k::kRecebedor, "RECEBEDOR", "PAIS");
    if (!c.receb.xNome.empty()) PreencherParte(rc, c.receb, c.receb.enderReceb);
  }

  // Cargo, first insurance and ICMS (page 1, normal CT-e).
  if (normal) {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, k::kAlturaCarga, "rlb_04_DadosNotaFiscal");
    pagina1(b);
    auto caixaDe = [&](const TBloco& x, const char* cap, double tamanho = kValorCaixa,
                       bool negrito = false) -> rpt::TRLLabel& {
      return caixa(b, x.l, x.t, x.w, x.h, cap, tamanho, negrito);
    };
    const auto& carga = c.infCTeNorm.infCarga;
    caixaDe(k::kProduto, "PRODUTO PREDOMINANTE").Caption = carga.proPred;
    caixaDe(k::kOutras, "OUTRAS CARACTERÍSTICAS DA CARGA").Caption = carga.xOutCat;
    // Filled as on A4: a box left empty reads as a value of nothing.
    auto& vc = caixaDe(k::kValorCarga, "VALOR TOTAL DA MERCADORIA", kValor, true);
    vc.Caption = Valor2(carga.vCarga);
    vc.Alignment = rpt::TAlignment::taRightJustify;
    const char* caps[] = {"PESO BRUTO (Kg)", "PESO BASE CÁLC. (Kg)", "PESO AFERIDO (Kg)", "CUBAGEM (M3)",
                          "QTDE. VOLUMES (Unid)"};
    const int larguras[] = {70, 82, 76, 64, 88};  // as wide together as kQuantidades
    constexpr TBloco qt = k::kQuantidades;
    rpt::TRLMemo* q[5];
    // The left edge moves on by the width just used, and i++ takes effect after the body has
    // finished with i.
    for (int i = 0, l = qt.l; i < 5; l += larguras[i++]) {
      Quadro(b, l, qt.t, larguras[i], qt.h);
      Rotulo(b, l + 2, qt.t + 1, larguras[i] - 4, caps[i]);
      q[i] = &Memo(b, l + 2, qt.t + 7, larguras[i] - 4, qt.h - 7, kCaption, false);
    }
    // Asks for two lines per volume, since the column is just 88 pixels wide.
    Quantidades(c, q, true);
    const bool temSeguro = c.infCTeNorm.seg.Count() > 0;
    // Null without an insurance; the four boxes are then drawn with empty values. The row shows
    // the first insurance of the list.
    const auto* sg = temSeguro ? &c.infCTeNorm.seg[0] : nullptr;
    const Col5 segs[] = {{"NOME DA SEGURADORA", sg ? sg->xSeg : ""},
                         {"RESPONSÁVEL", sg ? cte::TpRspSeguroToStrText(sg->respSeg) : ""},
                         {"NÚMERO DA APÓLICE", sg ? sg->nApol : ""},
                         {"NÚMERO DA AVERBAÇÃO", sg ? sg->nAver : ""}};
    constexpr TBloco sg4 = k::kSeguro;
    for (int i = 0; i < 4; ++i) {
      const int l = sg4.l + i * k::kLarguraSeguro;
      caixa(b, l, sg4.t, i == 3 ? sg4.Direita() - l : k::kLarguraSeguro, sg4.h, segs[i].cap, kValor - 1).Caption =
          segs[i].val;
    }
    const TCelulasICMS cel = CelulasICMS(c, v300);
    constexpr TBloco sit = k::kSituacao;
    caixaDe(sit, "SITUAÇÃO TRIBUTÁRIA").Caption = dfe::CSTICMSToStrTagPosText(c.imp.ICMS.SituTrib);
    std::vector<Col5> icms = {{"BASE DE CÁLCULO", cel.bc}, {"ALÍQ. ICMS", cel.aliq}, {"VALOR ICMS", cel.vicms}};
    // From layout 3.00 the ICMS ST column is gone and the reduction takes its place.
    if (!v300) icms.push_back({"ICMS ST", cel.st});
    // In the older layouts the reduction goes in before "ICMS ST", just added as the last entry;
    // from 3.00 on it simply comes last.
    icms.insert(v300 ? icms.end() : icms.end() - 1, Col5{"% RED.BC.CALC.", cel.red});
    // The ICMS boxes share what the situation leaves of the row.
    const int w = (kLargura - sit.Direita()) / static_cast<int>(icms.size());
    for (size_t i = 0; i < icms.size(); ++i) {
      const int l = sit.Direita() + static_cast<int>(i) * w;
      auto& x = caixa(b, l, sit.t, i + 1 == icms.size() ? kLargura - l : w, sit.h, icms[i].cap);
      x.Caption = icms[i].val;
      x.Alignment = rpt::TAlignment::taRightJustify;
    }
  }

  // Keys of the complemented CT-e (page 1).
  if (c.ide.tpCTe == cte::TpcteTipoCTe::tcComplemento) {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, k::kAlturaComplemento, "rlb_05_Complemento");
    pagina1(b);
    Quadro(b, 0, 0, kLargura, k::kAlturaComplemento);
    Rotulo(b, k::kTituloComplemento.l, k::kTituloComplemento.t + 1, k::kTituloComplemento.w, "CT-e COMPLEMENTADO",
           kCaption, true, rpt::TAlignment::taCenter);
    LinhaH(b, k::kTituloComplemento.l, k::kTituloComplemento.Base(), k::kTituloComplemento.w);
    LinhaV(b, k::kChavesDireita.l, k::kChavesDireita.t, k::kChavesDireita.h);
    rpt::TRLMemo* metade[2];
    int i = 0;
    // The left half first: metade[0] and metade[1] are handed over in this order.
    for (const TBloco& h : {k::kChavesEsquerda, k::kChavesDireita}) {
      Rotulo(b, h.l + 2, h.t + 1, 360, "CHAVE DO CT-E COMPLEMENTADO");
      metade[i++] = &Memo(b, h.l + 2, h.t + 9, 365, h.h - 10, kValorCaixa, false);
    }
    ChavesComplementadas(c, *metade[0], *metade[1]);
  }

  // Value components and totals (page 1). Four lines a column hold twelve
  // components; more lengthen the block rather than go unprinted.
  {
    constexpr TBloco cp = k::kComponentes, vtot = k::kValorTotal;
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, k::kAlturaValores, "rlb_06_ValorPrestacao");
    pagina1(b);
    Rotulo(b, cp.l + 2, cp.t + 1, 400, "COMPONENTES DO VALOR DA PRESTAÇÃO DE SERVIÇO", kCaption, true);
    rpt::TRLMemo *nomes[3], *valores[3];
    for (int i = 0; i < 3; ++i) {
      const int l = cp.l + i * k::kLarguraComponente;
      nomes[i] = &Memo(b, l + 2, k::kTopoComponentes, 110, k::kAlturaComponentes, kCaption, false);
      // Ends at 180 of the column's 185, and the name beside it ends at 112, so the two do not
      // touch.
      valores[i] = &Memo(b, l + 114, k::kTopoComponentes, 66, k::kAlturaComponentes, kCaption, false);
      valores[i]->Alignment = rpt::TAlignment::taRightJustify;
    }
    for (int i = 0; i < c.vPrest.Comp.Count(); ++i) {
      nomes[i % 3]->Add(c.vPrest.Comp[i].xNome);
      valores[i % 3]->Add(Valor2(c.vPrest.Comp[i].vComp));
    }
    // Measured after the components are in, from the names, which may wrap. The tallest of the
    // three columns then sets the height of all six memos.
    int alturaComp = k::kAlturaComponentes;
    for (auto* m : nomes) alturaComp = std::max(alturaComp, m->MeasuredHeight() + 1);
    for (int i = 0; i < 3; ++i) nomes[i]->Height = valores[i]->Height = alturaComp;
    // The frame and the second total depend on this height, so they come after it. With memos 44
    // high the band is 9 + 44 + 1 = 54 and the amount receivable gets 54 - 20 = 34; without growth
    // the band keeps its 40.
    b.Height = std::max(k::kAlturaValores, k::kTopoComponentes + alturaComp + 1);
    Quadro(b, cp.l, cp.t, cp.w, b.Height);
    auto& vt = Caixa(b, vtot, "VALOR TOTAL DO SERVIÇO", kValor, true);
    vt.Caption = Valor2(c.vPrest.vTPrest);
    vt.Alignment = rpt::TAlignment::taRightJustify;
    auto& vr = Caixa(b, vtot.Abaixo(b.Height - vtot.Base()), "VALOR A RECEBER", kValor, true);
    vr.Caption = Valor2(c.vPrest.vRec);
    vr.Alignment = rpt::TAlignment::taRightJustify;
  }

  // Documents table: captions on every page, four rows per page.
  {
    rpt::TBand& h = r.AddBand(rpt::TBandType::btColumnHeader, k::kAlturaTituloItens, "rlb_07_HeaderItens");
    todas(h);
    Quadro(h, 0, 0, kLargura, k::kAlturaTituloItens);
    for (int i = 0; i < 2; ++i) {
      const int l = i * k::kMetadeItens;
      Rotulo(h, l + k::kColunaTipo, 1, 60, "TP DOC.");
      Rotulo(h, l + k::kColunaEmitente, 1, 128, "CNPJ/CPF EMITENTE");
      Rotulo(h, l + k::kColunaDocumento, 1, 160, "SÉRIE/NRO. DOCUMENTO");
    }
    rpt::TBand& b = r.AddBand(rpt::TBandType::btDetail, k::kAlturaItem, "rlb_08_Itens");
    // Turned off for the other CT-e types; the captions band above has no such switch.
    b.Enabled = normal;
    b.Borders.Bottom = true;
    rpt::TRLLabel* campos[6];
    for (int i = 0; i < 2; ++i) {
      const int l = i * k::kMetadeItens;
      campos[i * 3] = &Rotulo(b, l + k::kColunaTipo, 2, 66, "", kValor - 1);
      campos[i * 3 + 1] = &Rotulo(b, l + k::kColunaEmitente, 2, 128, "", kValor - 1);
      campos[i * 3 + 2] = &Rotulo(b, l + k::kColunaDocumento, 2, 168, "", kValor - 1);
    }
    b.BeforePrint = [this, campos](rpt::TBand& band, bool& printIt) {
      const int rec = band.Report().RecordNumber();
      // Refuses the single record granted for an empty table, and keeps the index below within the
      // rows.
      printIt = rec >= 1 && rec <= static_cast<int>(cdsDocumentos.size());
      if (!printIt) return;
      // Records count from 1, the rows from 0.
      const auto& row = cdsDocumentos[rec - 1];
      const std::string* v[6] = {&row.TIPO_1, &row.CNPJCPF_1, &row.DOCUMENTO_1,
                                 &row.TIPO_2, &row.CNPJCPF_2, &row.DOCUMENTO_2};
      for (int k = 0; k < 6; ++k) campos[k]->Caption = *v[k];
      // A half without a document text lets the CNPJ/key take the document column too.
      for (int k = 0; k < 2; ++k) campos[k * 3 + 1]->Width = util::Trim(*v[k * 3 + 2]).empty() ? 290 : 128;
    };
    // Counted where the row landed: a page the engine had to break early
    // still starts a fresh count of four.
    b.AfterPrint = [this](rpt::TBand& band) {
      const int pagina = band.Report().PageNumber();
      if (pagina == 1) usadoPagina1_ += band.Height;
      // The first row on a page finds another number stored here and starts the count again;
      // paginaLinhas_ begins at 0, which is no page's number.
      if (pagina != paginaLinhas_) {
        paginaLinhas_ = pagina;
        Linhas = 0;
      }
      ++Linhas;
      // A new page is asked for after the fourth row, and only while rows remain: nine rows print
      // as 4 + 4 + 1, and eight do not leave an empty page behind.
      if (Linhas >= 4 && band.Report().RecordNumber() < static_cast<int>(cdsDocumentos.size())) {
        Linhas = 0;
        band.Height = k::kAlturaItem;
        band.Report().NewPage();
      }
    };
  }

  // Air modal data (page 1).
  if (aereo) {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnFooter, k::kAlturaAereo, "rlb_12_ModAereo");
    b.Enabled = normal;
    // The page test is written out instead of calling pagina1, so this height is not added to
    // usadoPagina1_. The closing stub adds up the column footers itself and would count it twice.
    b.BeforePrint = [](rpt::TBand& band, bool& printIt) { printIt = band.Report().PageNumber() == 1; };
    Quadro(b, 0, 0, kLargura, k::kTituloAereo);
    Rotulo(b, 0, 1, kLargura, "INFORMAÇÕES ESPECÍFICAS DO MODAL AÉREO", kCaption, true, rpt::TAlignment::taCenter);
    CaixasAereo(c, k::kLinhasAereo, [&](const TBloco& x, const char* cap) -> rpt::TRLLabel& {
      return caixa(b, x.l, x.t, x.w, x.h, cap);
    });
  }

  // Observations with the status overlay (page 1, at the foot).
  {
    constexpr TBloco ro = k::kRodoviario, ob = k::kObservacoes, fi = k::kFisco;
    rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnFooter, k::kAlturaObs, "rlb_09_Obs");
    b.AlignToBottom = true;
    // Left out of usadoPagina1_ for the same reason as the air band above.
    b.BeforePrint = [](rpt::TBand& band, bool& printIt) { printIt = band.Report().PageNumber() == 1; };
    Quadro(b, 0, 0, kLargura, k::kAlturaObs);
    const auto& rodo = c.infCTeNorm.rodo;
    auto& esq = Memo(b, ro.l + 2, ro.t + 2, ro.w - 5, ro.h - 4, kCaption, false);
    esq.Add("RNTRC DA EMPRESA: " + rodo.RNTRC);
    esq.Add("CIOT: " + rodo.CIOT);
    esq.Add(std::string("LOTAÇÃO: ") + (rodo.lota == cte::TpcteLotacao::ltSim ? "SIM" : "NÃO"));
    esq.Add("DATA PREVISTA DE ENTREGA: " + (rodo.dPrev.Value() > 0 ? Data(rodo.dPrev) : std::string()));
    esq.Add("ESSE CT-e DE TRANSP. ATENDE LEGISLAÇÃO DE TRANSP. RODO.EM VIGOR");
    LinhaV(b, ob.l, ob.t, ob.h);
    Rotulo(b, ob.l + 3, ob.t + 1, ob.w - 5, "Observações - Informações Complementares", kCaption, true);
    std::string texto = QuebrasDeLinha(c.compl_.xObs);
    for (int k = 0; k < c.compl_.ObsCont.Count(); ++k)
      texto += "\n" + QuebrasDeLinha(c.compl_.ObsCont[k].xCampo) + ": " + QuebrasDeLinha(c.compl_.ObsCont[k].xTexto);
    using E = dfe::TpcnTipoEmissao;
    const int cStat = c.procCTe.cStat;
    // The notice is dropped once the authority has answered with 100, 101 or 110.
    if ((c.ide.tpEmis == E::teContingencia || c.ide.tpEmis == E::teFSDA) && !Autorizado(cStat))
      texto += "\nDACTE em Contingência - Impresso em decorrência de problemas técnicos.";
    if (c.ide.tpEmis == E::teDPEC)
      texto += "\nDACTE em Contingência - DPEC regularmente recebida pela Receita Federal do Brasil";
    // The frame has a fixed height, so the memo does not grow; the text gets what the block leaves
    // below its caption, 56 - 12 = 44 pixels.
    Memo(b, ob.l + 3, ob.t + 10, ob.w - 5, ob.h - 12, kCaption, false).SetText(PontoEVirgula(texto));
    LinhaV(b, fi.l, fi.t, fi.h);
    Rotulo(b, fi.l + 3, fi.t + 1, fi.w - 4, "RESERVADO AO FISCO", kCaption, true);
    std::string fisco;
    for (int k = 0; k < c.compl_.ObsFisco.Count(); ++k)
      fisco += (k ? "\n" : "") + QuebrasDeLinha(c.compl_.ObsFisco[k].xCampo) + ": " + QuebrasDeLinha(c.compl_.ObsFisco[k].xTexto);
    Memo(b, fi.l + 3, fi.t + 10, fi.w - 4, fi.h - 12, kCaption, false).SetText(PontoEVirgula(fisco));
    // Laid over the whole band, across the three columns, and added after their texts.
    auto& aviso = Rotulo(b, 0, 14, kLargura, "", 18, true, rpt::TAlignment::taCenter);
    aviso.Font.Name = "Arial";
    aviso.Font.Color = 0x9A9A9A;
    // The environment is tested before the status, so that a test document is marked as such even
    // when it was authorised.
    if (c.ide.tpAmb == dfe::TpcnTipoAmbiente::taHomologacao) aviso.Caption = "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
    else if (cStat <= 0) aviso.Caption = "CT-E NÃO ENVIADO PARA SEFAZ";
    else if (cStat == 101) aviso.Caption = "CT-e CANCELADO";
    else if (cStat == 110) aviso.Caption = "CT-e DENEGADO";
    else if (cStat != 100) aviso.Caption = c.procCTe.xMotivo;
    // An authorised document outside the test environment gets no caption, and that is what hides
    // the overlay.
    aviso.Visible = !aviso.Caption.empty();
  }

  // The stub after the documents, only while that is still page 1.
  if (d.PosCanhoto == dfe::TPosRecibo::prRodape && normal && !aereo) {
    rpt::TBand& b = recibo(rpt::TBandType::btSummary, "rlb_18_Recibo");
    // Decided at print time, when usadoPagina1_ holds what page 1 has really taken. The stub is
    // left out if the table went on to another page or if it would not fit.
    b.BeforePrint = [this](rpt::TBand& band, bool& printIt) {
      rpt::TReport& rep = band.Report();
      int rodape = 13;  // the footer text below it
      // The column footers are printed at the page's foot and are not in usadoPagina1_, so the
      // room for those in use has to be reserved here.
      for (const auto& x : rep.Bands())
        if (x->BandType == rpt::TBandType::btColumnFooter && x->Enabled && x->Visible) rodape += x->Height;
      // Millimetres to pixels at 96 to the inch: (148 - 7 - 7) * 96 / 25.4 is about 506. With the
      // stub's 36, the observations' 56 and the footer's 13, the other bands may have used up to
      // 401.
      const double alturaUtil = (rep.PageHeightMm - rep.Margins.Top - rep.Margins.Bottom) * 96.0 / 25.4;
      printIt = rep.PageNumber() == 1 && usadoPagina1_ + band.Height + rodape <= alturaUtil;
    };
  }

  // Footer.
  {
    // A summary band, so it comes once, after the last row, and AlignToBottom puts it at the foot
    // of that page. Its 13 pixels are the ones the closing stub reserves.
    rpt::TBand& b = r.AddBand(rpt::TBandType::btSummary, k::kAlturaRodape, "rlb_17_Sistema");
    b.AlignToBottom = true;
    Rotulo(b, k::kImpressao.l, k::kImpressao.t, k::kImpressao.w, "DATA E HORA DA IMPRESSÃO: ", kCaption);
    Rotulo(b, k::kSistema.l, k::kSistema.t, k::kSistema.w, d.Sistema + " - " + d.Usuario, kCaption, false,
           rpt::TAlignment::taRightJustify);
  }
}

// ---------------------------------------------------------------- printer

TVAZaCTeDACTeRL::TVAZaCTeDACTeRL() = default;

namespace {
// A paper size other than A5 gets the A4 template. The form keeps the addresses of both arguments,
// so the caller has to keep them alive as long as the form.
std::unique_ptr<TfrmDACTeRL> CriarForm(const TVAZaCTeDACTeRL& dacte, const TCTe& c) {
  if (dacte.TamanhoPapel == dfe::TpcnTamanhoPapel::tpA5) return std::make_unique<TfrmDACTeRLRetratoA5>(dacte, c);
  return std::make_unique<TfrmDACTeRLRetrato>(dacte, c);
}
}  // namespace

std::vector<TCTe*> TVAZaCTeDACTeRL::DocumentosCarregados() const {
  // The pointers lead to documents that the component owns; the list frees nothing and should not
  // be kept beyond the call. Without a component of this type it is empty.
  std::vector<TCTe*> lista;
  if (auto* comp = dynamic_cast<cte::TVAZaCTe*>(VAZaCTE())) {
    auto& docs = comp->Conhecimentos();
    for (int k = 0; k < docs.Count(); ++k) lista.push_back(&docs.Items(k).CTe());
  }
  return lista;
}

TCTe* TVAZaCTeDACTeRL::DocumentoDaChave(const std::string& chave) const {
  // Both sides are reduced to their digits, so the key may come with the Id's prefix or in groups.
  // The first match is returned, or null when there is none.
  const std::string procurada = Digitos(chave);
  for (TCTe* c : DocumentosCarregados())
    if (Digitos(c->infCTe.Id) == procurada) return c;
  return nullptr;
}

const cte::evento::TEventoCTe* TVAZaCTeDACTeRL::EventosDoComponente() const {
  auto* comp = dynamic_cast<cte::TVAZaCTe*>(VAZaCTE());
  // The events belong to the component; null tells the caller that no CT-e component is attached.
  return comp ? &comp->EventoCTe() : nullptr;
}

void TVAZaCTeDACTeRL::ImprimirDACTe(TCTe* ACTe) {
  // A given document is printed alone; null means the ones loaded in the component.
  Imprimir(ACTe ? std::vector<TCTe*>{ACTe} : DocumentosCarregados());
}

void TVAZaCTeDACTeRL::Imprimir(const std::vector<TCTe*>& ACTes) {
  if (ACTes.empty()) return;
  // The forms are collected here and passed on in one call, so the documents go out as one job. It
  // keeps them until the function ends, after the printing.
  TTrabalho job;
  for (TCTe* c : ACTes) job.Add(CriarForm(*this, *c));
  ImprimirRelatorios(job.Formularios());
}

void TVAZaCTeDACTeRL::ImprimirDACTePDF(TCTe* ACTe) {
  // Cleared first, so that a run that fails or finds no document does not leave the name of an
  // earlier file behind.
  SetArquivoPDF("");
  TArquivosPDFExecucao nomes;
  if (ACTe) {
    const std::string arquivo = nomes.Proximo(*this, Digitos(ACTe->infCTe.Id) + "-cte.pdf");
    SalvarPDF(*ACTe, arquivo);
    // Set after the file was saved: if saving throws, the name is not recorded.
    SetArquivoPDF(arquivo);
    return;
  }
  auto* comp = dynamic_cast<cte::TVAZaCTe*>(VAZaCTE());
  if (!comp) return;
  auto& docs = comp->Conhecimentos();
  for (int k = 0; k < docs.Count(); ++k) {
    cte::Conhecimento& item = docs.Items(k);
    const std::string arquivo = nomes.Proximo(*this, Digitos(item.CTe().infCTe.Id) + "-cte.pdf");
    SalvarPDF(item.CTe(), arquivo);
    // Overwritten at each turn, so at the end it names the last file. The name of each document's
    // own file is kept with the document, in the next line.
    SetArquivoPDF(arquivo);
    item.NomeArqPDF = arquivo;
  }
}

void TVAZaCTeDACTeRL::SalvarPDF(TCTe& ACTe, const std::string& AFile) {
  auto form = CriarForm(*this, ACTe);
  SalvarRelatorioPDF(*form, AFile);
}

void TVAZaCTeDACTeRL::ImprimirDACTePDF(TMemoryStream* AStream, TCTe* ACTe) {
  // Checked before anything else is touched, as the stream is emptied further down.
  if (!AStream) throw cte::EVAZaCTeException("AStream precisa estar definido");
  const std::vector<TCTe*> lista = ACTe ? std::vector<TCTe*>{ACTe} : DocumentosCarregados();
  // Emptied even when there is nothing to print, so that the caller finds an empty stream and not
  // the content of an earlier run.
  AStream->SetSize(0);
  if (!lista.empty()) SalvarPDF(lista, *AStream);
}

// Always the A4 template. One PDF for all the documents: writing each one
// over the last would leave the caller the last document only.
void TVAZaCTeDACTeRL::SalvarPDF(const std::vector<TCTe*>& ACTes, TMemoryStream& AStream) {
  TTrabalho job;
  // The form is created straight into the job, which returns it so that its PDF filter can be set.
  // MostraStatus decides whether progress is shown.
  for (TCTe* c : ACTes) job.Add(std::make_unique<TfrmDACTeRLRetrato>(*this, *c)).PDFFilter().ShowProgress = MostraStatus;
  SalvarRelatoriosStream(job.Formularios(), AStream);
}

}  // namespace print
