#include "dfe/xml/reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "dfe/xml/filters.h"
#include "dfe/xml/internal/forma_simples.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace pu = platform::util;

// One hook shared by all readers. It starts empty, so rCampo tests it before the call.
TLeitorLerValorCampo OnLeitorLerValorCampo;

namespace {

// Characters [pos, pos+len) counted from 1, as the layouts count them.
std::string Sub(const std::string& s, size_t pos, size_t len) {
  // substr throws when its start lies past the end, so a position outside the text gives an empty
  // piece here.
  if (pos == 0 || pos > s.size()) return {};
  return s.substr(pos - 1, len);
}

int Parte(const std::string& s, size_t pos, size_t len) { return pu::StrToInt(Sub(s, pos, len)); }
// For pieces that may be missing: a date written without its time gets 0 for hour, minute and
// second.
int ParteOuZero(const std::string& s, size_t pos, size_t len) { return pu::StrToIntDef(Sub(s, pos, len), 0); }

// The cast matters: where char is signed, UTF-8 bytes above 127 are negative and would count as
// blanks.
bool Branco(char c) { return static_cast<unsigned char>(c) <= 32; }

// The result points into the caller's characters, which must outlive it.
std::string_view Aparar(std::string_view s) {
  while (!s.empty() && Branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && Branco(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view ApararDireita(std::string_view s) {
  while (!s.empty() && Branco(s.back())) s.remove_suffix(1);
  return s;
}

constexpr size_t npos = std::string_view::npos;

size_t Achar(std::string_view s, std::string_view sub, size_t de = 0) {
  // `de` is tested first, so the subtraction after it cannot wrap below zero.
  if (de > s.size() || sub.size() > s.size() - de) return npos;
  if (sub.empty()) return de;
  const std::string_view resto = s.substr(de);
  const void* p = memmem(resto.data(), resto.size(), sub.data(), sub.size());
  return p ? static_cast<size_t>(static_cast<const char*>(p) - s.data()) : npos;
}

// Only a to z change: 'e' - 'a' is 4, below 26, while for 'A' the difference wraps to 224. UTF-8
// bytes and the length stay as they are, so a place in the upper-case text is the same place in
// the original.
char Maiuscula(char c) { return static_cast<char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 32 : 0)); }

std::string EmMaiusculas(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = Maiuscula(c);
  return r;
}

// Characters that end a tag's name in the index; a name asked for holding
// one of them is searched in the text instead.
bool FimDeNome(char c) {
  return c == '>' || c == ' ' || c == ':' || c == '<' || c == '/' || c == '=' || c == '"' || c == '\'' ||
         c == '\t' || c == '\r' || c == '\n';
}

// A leading "/" is allowed because end tags are indexed with it; "/" alone is no name.
bool NomeIndexavel(std::string_view nome) {
  if (!nome.empty() && nome.front() == '/') nome.remove_prefix(1);
  if (nome.empty()) return false;
  for (char c : nome)
    if (FimDeNome(c)) return false;
  return true;
}

// The character after the name is hashed as if it were its last letter, so "<det>" and "<det " are
// separate keys. Indexar and AcharTag must both hash this way or lookups miss.
uint32_t Hash(std::string_view nome, char depois) {
  uint32_t h = 2166136261u;
  for (char c : nome) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return (h ^ static_cast<unsigned char>(depois)) * 16777619u;
}

// `t` must be the text `ix` was made from, since keys are stored as places in it. Reading t[ini +
// tam] stays inside because Indexar makes no key for a name that runs to the end of the text.
bool MesmaChave(const TIndiceTags& ix, std::string_view t, uint32_t k, std::string_view nome, char depois) {
  const size_t ini = ix.chaveIni[k], tam = ix.chaveTam[k];
  return tam == nome.size() && t[ini + tam] == depois && t.compare(ini, tam, nome) == 0;
}

// Works in two passes: the first gives each distinct tag a key number through an open-addressing
// table, the second sorts the places by key. Places are kept in 32 bits, so Preparar leaves level
// 0 without a base for texts too long for that.
void Indexar(TIndiceTags& ix, std::string_view t) {
  size_t tags = 0;
  for (const char* c = t.data(); (c = static_cast<const char*>(memchr(c, '<', t.data() + t.size() - c))); ++c) ++tags;
  // A power of two lets the mask replace a division, and at least two slots for each '<' keep free
  // slots in the table, which is what ends the probing. 100 tags give 256 slots, 3 tags give 64.
  size_t tamanho = 64;
  while (tamanho < 2 * tags) tamanho *= 2;
  ix.slots.assign(tamanho, 0);
  ix.chaveIni.clear();
  ix.chaveTam.clear();
  std::vector<uint32_t> chaveDe, posDe;
  chaveDe.reserve(tags);
  posDe.reserve(tags);
  const size_t mascara = tamanho - 1;
  for (size_t p = t.find('<'); p != npos; p = t.find('<', p + 1)) {
    const size_t n0 = p + 1;
    size_t i = n0;
    if (i < t.size() && t[i] == '/') ++i;
    while (i < t.size() && !FimDeNome(t[i])) ++i;
    if (i >= t.size()) break;  // no character after the name: no key
    const std::string_view nome = t.substr(n0, i - n0);
    const char depois = t[i];
    size_t slot = Hash(nome, depois) & mascara;
    uint32_t k;
    for (;; slot = (slot + 1) & mascara) {
      if (ix.slots[slot] == 0) {
        k = static_cast<uint32_t>(ix.chaveIni.size());
        // The name is not copied; its first place in the text stands for it.
        ix.chaveIni.push_back(static_cast<uint32_t>(n0));
        ix.chaveTam.push_back(static_cast<uint32_t>(nome.size()));
        ix.slots[slot] = k + 1;
        break;
      }
      k = ix.slots[slot] - 1;
      if (MesmaChave(ix, t, k, nome, depois)) break;
    }
    chaveDe.push_back(k);
    posDe.push_back(static_cast<uint32_t>(p));
  }
  // Places grouped by key, each group in text order.
  ix.inicio.assign(ix.chaveIni.size() + 1, 0);
  // Counts are stored one entry ahead, so that the running sum turns them into starts. Tags with
  // keys 0, 1, 0 give 0, 2, 1 and then 0, 2, 3: key 0 owns entries 0 and 1 of `pos`, key 1 owns
  // entry 2.
  for (uint32_t k : chaveDe) ++ix.inicio[k + 1];
  for (size_t k = 1; k < ix.inicio.size(); ++k) ix.inicio[k] += ix.inicio[k - 1];
  ix.pos.resize(chaveDe.size());
  // The next free entry of each key. Filling in text order leaves each key's places ascending,
  // which the binary search in AcharTag needs.
  std::vector<uint32_t> proximo(ix.inicio.begin(), ix.inicio.end() - 1);
  for (size_t e = 0; e < chaveDe.size(); ++e) ix.pos[proximo[chaveDe[e]]++] = posDe[e];
}

// The first '<' + nome + depois lying whole inside [de, ate) of the indexed
// text `t`, as a place in `t`.
size_t AcharTag(const TIndiceTags& ix, std::string_view t, std::string_view nome, char depois, size_t de, size_t ate) {
  if (ix.slots.empty()) return npos;
  const size_t mascara = ix.slots.size() - 1;
  // A free slot ends the chain: Indexar would have put the key there, so the text does not hold
  // it.
  for (size_t slot = Hash(nome, depois) & mascara; ix.slots[slot] != 0; slot = (slot + 1) & mascara) {
    const uint32_t k = ix.slots[slot] - 1;
    if (!MesmaChave(ix, t, k, nome, depois)) continue;
    const auto fim = ix.pos.begin() + ix.inicio[k + 1];
    // The limit keeps a large start from wrapping round in 32 bits and matching an early tag.
    const auto it = std::lower_bound(ix.pos.begin() + ix.inicio[k], fim, static_cast<uint32_t>(std::min<size_t>(de, UINT32_MAX)));
    // The 2 is for '<' and the character after the name: "<det>" at 10 needs `ate` of at least 15.
    // Later places of the key are higher still, so if this one does not fit none does.
    if (it == fim || *it + nome.size() + 2 > ate) return npos;
    return *it;
  }
  return npos;
}

// A number read as zero is written as no value at all: it does not count
// as read, so that the long check judges the element.
bool NumeroZero(TpcnTipoCampo tipo, const std::string& texto, bool inteiro) {
  switch (tipo) {
    case TpcnTipoCampo::tcInt:
    case TpcnTipoCampo::tcInt64: {
      auto n = pu::TryStrToInt64(pu::OnlyNumber(texto));
      // Text that cannot be converted counts as zero too, in line with the 0 that rCampo returns
      // for it.
      return !n || *n == 0;
    }
    case TpcnTipoCampo::tcDe1:
    case TpcnTipoCampo::tcDe2:
    case TpcnTipoCampo::tcDe3:
    case TpcnTipoCampo::tcDe4:
    case TpcnTipoCampo::tcDe5:
    case TpcnTipoCampo::tcDe6:
    case TpcnTipoCampo::tcDe7:
    case TpcnTipoCampo::tcDe8:
    case TpcnTipoCampo::tcDe10: {
      if (inteiro) {
        auto n = pu::TryStrToInt64(pu::OnlyNumber(texto));
        return !n || *n == 0;
      }
      return pu::StringToFloatDef(texto, 0.0) == 0.0;
    }
    default:
      return false;
  }
}

}  // namespace

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  auto bytes = pu::ReadFileBytes(CaminhoArquivo);
  // Arquivo is assigned only at the end, so a failed read leaves the earlier text in place.
  if (!bytes) throw pu::EVAZaException("Não foi possível ler o arquivo " + CaminhoArquivo);
  // A byte-order mark (UTF-8, UTF-16) decides. Files without one are mostly
  // UTF-8 XML: kept as they are, only what is not valid UTF-8 is taken as the
  // single-byte code page.
  const std::string texto = pu::AnyToUtf8(pu::DecodeByteOrderMark(*bytes));
  // CR, LF and CR LF each end one line and come out as CR LF; a last line without an end gets one.
  // "a\rb" becomes "a\r\nb\r\n".
  std::string r;
  std::string linha;
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '\r' || c == '\n') {
      r += linha + "\r\n";
      linha.clear();
      if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    } else {
      linha += c;
    }
  }
  if (!linha.empty()) r += linha + "\r\n";
  Arquivo = r;
  return true;
}

// The bytes are taken as they come, from the stream's current position on: unlike the file
// overload, no decoding and no change of line ends.
bool TLeitor::CarregarArquivo(std::istream& Stream) {
  std::ostringstream ss;
  ss << Stream.rdbuf();
  Arquivo = ss.str();
  return true;
}

void TLeitor::Preparar() {
  // Arquivo is a public field that can change without notice, so its whole text is compared each
  // time; when it is unchanged, index and levels stay valid.
  if (ArquivoPreparado()) return;
  // Places read so far were in another text.
  if (!FLidos.empty()) FIncerto = true;
  Nivel[0] = Arquivo;
  // When the text was changed, FFonte keeps the original for the next comparison. Otherwise
  // Nivel[0] equals Arquivo and serves for that itself, which saves a copy.
  FFonteEhNivel0 = !internal::FormaSimples(Nivel[0]);
  if (FFonteEhNivel0) FFonte.clear();
  else FFonte = Arquivo;
  // A new version number makes the item positions and checked bases taken from the former text
  // stale.
  FVersaoNivel[0] = ++FUltimaVersao;
  FMaiusculo = EmMaiusculas(Nivel[0]);
  // The deeper levels still hold cuts of the former text, so their places are dropped. Level 0
  // gets a base only if its places fit the index's 32 bits.
  FBase.fill(kSemLugar);
  FBase[0] = Nivel[0].size() < UINT32_MAX ? 0 : kSemLugar;
  Indexar(FTags, Nivel[0]);
  Indexar(FTagsMaiusculas, FMaiusculo);
}

// The reference is to Nivel[0], whose content is replaced when Arquivo changes and the reader
// prepares again.
const std::string& TLeitor::Texto() {
  Preparar();
  return Nivel[0];
}

// Cuts item `item` from level `nivel` - 1 into Nivel[nivel] and Grupo, end tags included. When no
// such group is found Grupo is empty, while Nivel[nivel] keeps the text it had.
std::string TLeitor::rExtrai(int nivel, std::string_view TagInicioIn, std::string_view TagFimIn, int item) {
  if (nivel < 1 || nivel > 10) return {};
  // Only level 1 looks at Arquivo; deeper levels go on with the text of the last preparation.
  if (nivel == 1) Preparar();
  const std::string_view tagInicio = Aparar(TagInicioIn);
  std::string_view tagFim = Aparar(TagFimIn);
  if (tagFim.empty()) tagFim = tagInicio;
  const size_t anterior = static_cast<size_t>(nivel - 1);
  const std::string_view texto = Nivel[anterior];
  Grupo.clear();

  std::string fecha = "</";
  fecha += tagFim;
  fecha += '>';
  // For tagFim "det", `fecha` is "</det>" and this view of it "/det", the name end tags have in
  // the index. `fecha` must not change while the view is in use.
  const std::string_view fimNome = std::string_view(fecha).substr(1, fecha.size() - 2);

  // The level text's tags are looked up in the index of Nivel[0] when its
  // place there is known; else the text is searched.
  // Checked once for each text a level takes, not for each item cut from it.
  size_t base = FBase[anterior];
  if (base != kSemLugar && anterior > 0 && FBaseConferida[anterior] != FVersaoNivel[anterior]) {
    if (std::string_view(Nivel[0]).substr(base, texto.size()) == texto)
      FBaseConferida[anterior] = FVersaoNivel[anterior];
    else
      base = FBase[anterior] = kSemLugar;
  }
  const bool indexado = base != kSemLugar && NomeIndexavel(tagInicio) && NomeIndexavel(tagFim);
  // Takes and gives places within the level text, whichever way it searches; `base` shifts them to
  // Nivel[0] for the index and back.
  auto tagNoTexto = [&](std::string_view nome, char depois, size_t de, size_t ate) -> size_t {
    if (indexado) {
      const size_t p = AcharTag(FTags, Nivel[0], nome, depois, base + de, base + ate);
      return p == npos ? npos : p - base;
    }
    std::string agulha = "<";
    agulha += nome;
    agulha += depois;
    return Achar(texto.substr(0, ate), agulha, de);
  };
  // As AcharFechamento and AcharAbertura over [de, ate).
  auto fechamento = [&](size_t de, size_t ate) {
    size_t p = tagNoTexto(fimNome, '>', de, ate);
    return p != npos ? p : tagNoTexto(fimNome, ':', de, ate);
  };
  auto abertura = [&](size_t de, size_t ate) {
    // The form decides before the place: a start tag with no attributes is taken even if one with
    // attributes comes earlier in the stretch.
    size_t p = tagNoTexto(tagInicio, '>', de, ate);
    if (p == npos) p = tagNoTexto(tagInicio, ' ', de, ate);
    return p != npos ? p : tagNoTexto(tagInicio, ':', de, ate);
  };

  // Earlier items are skipped each up to and including its closing tag; a
  // later item of the same list resumes where the last one was found.
  TPosicaoItem& pos = FPosicao[static_cast<size_t>(nivel)];
  size_t inicioItem = 0;
  int visto = 1;
  // Resuming is right only for the same text and end tag and for an item not before the remembered
  // one. Asking for item 1 after item 3 starts again from the beginning.
  if (pos.versao == FVersaoNivel[anterior] && pos.dados == texto.data() && pos.tamanho == texto.size() &&
      pos.tagFim == tagFim && pos.item <= item) {
    inicioItem = pos.inicio;
    visto = pos.item;
  }
  for (; visto < item && inicioItem < texto.size(); ++visto) {
    size_t p = tagNoTexto(fimNome, '>', inicioItem, texto.size());
    // Without another closing tag the start still moves on, so the loop ends, and the limit below
    // keeps it inside the text.
    size_t corte = p == npos ? tagFim.size() + 2 : p - inicioItem + fecha.size();
    inicioItem += std::min(corte, texto.size() - inicioItem);
  }
  pos.versao = FVersaoNivel[anterior];
  pos.dados = texto.data();
  pos.tamanho = texto.size();
  pos.tagFim.assign(tagFim);
  // An `item` of 0 or less is read as the first one.
  pos.item = std::max(item, 1);
  pos.inicio = inicioItem;

  // The item runs up to its first closing tag, one character more kept; a
  // group without its closing tag is not found.
  std::string_view trecho = texto.substr(inicioItem);
  // A nested group of the same name ends the outer one early: "<a>1<a>2</a></a>" gives
  // "<a>1<a>2</a>".
  size_t fim = fechamento(inicioItem, texto.size());
  if (fim == npos) return {};
  fim -= inicioItem;
  trecho = trecho.substr(0, fim + fecha.size() + 1);

  // The search stops with the item's stretch, so the start tag of a following item is not taken
  // for this one.
  size_t inicio = abertura(inicioItem, inicioItem + trecho.size());
  if (inicio == npos) return {};
  inicio -= inicioItem;
  if (fim < inicio) return {};
  const std::string_view resultado = ApararDireita(trecho.substr(inicio, fim + fecha.size() - inicio));

  Nivel[static_cast<size_t>(nivel)].assign(resultado);
  // Item positions of the next level compare this number, so lists read inside the former group
  // are not resumed in the new one.
  FVersaoNivel[static_cast<size_t>(nivel)] = ++FUltimaVersao;
  Grupo.assign(resultado);
  // Nivel[anterior] was checked against Nivel[0] above: the cut lies there too.
  const size_t lugar = base == kSemLugar ? kSemLugar : base + inicioItem + inicio;
  FBase[static_cast<size_t>(nivel)] = lugar;
  FLugar = TLugar{lugar};
  // The group's own start tag counts as read; the elements inside it still have to be read one by
  // one.
  if (lugar != kSemLugar) FLidos.push_back(lugar);
  return Grupo;
}

// Finds the first `TAG` in Grupo without regard to case, notes its place and converts the trimmed
// content to the type asked for. An absent field goes the same way with an empty text, so the hook
// sees it too.
TValor TLeitor::rCampo(TpcnTipoCampo Tipo, std::string_view TAGIn, std::string_view TAGparada) {
  const std::string_view tagLida = Aparar(TAGIn);
  const std::string tag = EmMaiusculas(tagLida);
  // Every search below ignores letter case and positions are those of
  // Grupo: the group in upper case lies inside Nivel[0] in upper case when
  // its place is known, else made once for each group read.
  const TLugar lugar = LugarDoGrupo();
  std::string_view grupo;
  if (lugar.base != kSemLugar && lugar.buracoIni == kSemLugar) {
    grupo = std::string_view(FMaiusculo).substr(lugar.base, Grupo.size());
  } else {
    if (FGrupoLido.size() != Grupo.size() || FGrupoLido != Grupo) {
      FGrupoLido = Grupo;
      FGrupoMaiusculo = EmMaiusculas(Grupo);
    }
    grupo = FGrupoMaiusculo;
  }
  // The element read, as it is named in the document.
  auto lido = [&](size_t p, bool conta) {
    // The search ignored case, this comparison does not: a tag written in other letters gives its
    // value but is not noted as read.
    if (lugar.base == kSemLugar || std::string_view(Grupo).substr(p + 1, tagLida.size()) != tagLida) return;
    Marcar(lugar, p);
    // Marcar has just added the place to FLidos, so it is the last entry that moves to the
    // uncounted list.
    if (!conta) {
      FLidosSemConta.push_back(FLidos.back());
      FLidos.pop_back();
      FUltimoFoiZero = true;
    }
  };
  // Cleared at each call, so that ZeroMantido can only refer to the latest field.
  FUltimoFoiZero = false;
  const std::string fimNome = "/" + tag;
  const std::string_view parada = Aparar(TAGparada);
  const std::string paradaNome = EmMaiusculas(parada);
  // '<' + nome + depois inside [de, ate) of grupo: from the index of the
  // text in upper case when the group lies inside it.
  const bool indexado = lugar.base != kSemLugar && lugar.buracoIni == kSemLugar && NomeIndexavel(tag) &&
                        (parada.empty() || NomeIndexavel(paradaNome));
  auto busca = [&](std::string_view nome, char depois, size_t de = 0, size_t ate = npos) -> size_t {
    ate = std::min(ate, grupo.size());
    if (indexado) {
      const size_t p = AcharTag(FTagsMaiusculas, FMaiusculo, nome, depois, lugar.base + de, lugar.base + ate);
      return p == npos ? npos : p - lugar.base;
    }
    std::string agulha = "<";
    agulha += nome;
    agulha += depois;
    return Achar(grupo.substr(0, ate), agulha, de);
  };
  const size_t abreTam = tag.size() + 2;

  size_t inicio = busca(tag, '>');
  size_t fim;
  if (!parada.empty()) {
    fim = busca(paradaNome, '>');
    // With no stop tag in the group the test below must pass, so both places are made equal.
    if (fim == npos) fim = inicio;
  } else {
    fim = busca(fimNome, '>');
  }

  std::string texto;
  // A stop tag before the field means the field belongs to a later group.
  // Positions are compared as the layout counts them: absent is 0.
  auto pos1 = [](size_t p) { return p == npos ? size_t{0} : p + 1; };
  // With the stop tag at 20 and the field at 50, 21 is below 51 and the text stays empty. A field
  // missing under its plain start tag counts as 0 and passes, so the form with attributes gets its
  // turn.
  if (pos1(fim) >= pos1(inicio)) {
    size_t valorIni = npos, valorFim = npos;
    if (inicio != npos) {
      valorIni = inicio + abreTam;
      valorFim = parada.empty() ? fim : busca(fimNome, '>', valorIni);
    } else {
      // The tag carries attributes: the value starts after the last ">" before the end.
      const size_t fechamento = parada.empty() ? fim : busca(fimNome, '>');
      const size_t comAtributos = fechamento == npos ? npos : busca(tag, ' ', 0, fechamento);
      if (comAtributos != npos) {
        // In `<vol id="1">7</vol>` the end tag is at 13 and the last ">" before it at 11, so the
        // value is the one character at 12. An end tag at 0 is handled apart to keep the
        // subtraction from wrapping.
        size_t gt = grupo.rfind('>', fechamento == 0 ? 0 : fechamento - 1);
        if (gt != npos) {
          valorIni = gt + 1;
          valorFim = fechamento;
          // The place noted below must be that of the start tag, which the plain search did not
          // find.
          inicio = comAtributos;
        }
      }
    }
    if (valorIni != npos && valorFim != npos && valorFim >= valorIni) {
      // Places come from the upper-case text, the value from Grupo with its letters as written.
      texto.assign(Aparar(std::string_view(Grupo).substr(valorIni, valorFim - valorIni)));
      if (!texto.empty()) lido(inicio, !NumeroZero(Tipo, texto, FloatIsIntString));
    }
  }

  if (OnLeitorLerValorCampo) {
    bool tratado = false;
    TValor valor;
    // The hook gets the tag in upper case and the text before ReverterFiltroTextoXML. The place is
    // noted by then, whether or not the hook gives the value.
    OnLeitorLerValorCampo(Tipo, tag, texto, tratado, valor);
    if (tratado) return valor;
  }

  switch (Tipo) {
    case TpcnTipoCampo::tcStr:
      return texto.empty() ? std::string() : ReverterFiltroTextoXML(texto);
    case TpcnTipoCampo::tcEsp:
      // Unlike tcStr, the text is returned without ReverterFiltroTextoXML.
      return texto;
    case TpcnTipoCampo::tcInt: {
      auto n = pu::TryStrToInt(pu::OnlyNumber(texto));
      return n ? *n : 0;
    }
    case TpcnTipoCampo::tcInt64: {
      auto n = pu::TryStrToInt64(pu::OnlyNumber(texto));
      return static_cast<long long>(n ? *n : 0);
    }
    case TpcnTipoCampo::tcDat:
      if (texto.empty()) return pu::TDateTime();
      // Pieces are taken by position and the separators are not looked at: 2024-01-31 has the year
      // at 1, the month at 6 and the day at 9.
      return pu::EncodeDate(Parte(texto, 1, 4), Parte(texto, 6, 2), Parte(texto, 9, 2));
    case TpcnTipoCampo::tcDatHor: {
      if (texto.empty()) return pu::TDateTime();
      int a, m, d, h, n, s;
      // A "/" means day first, as in 31/01/2024 10:20:30; otherwise the year leads, as in
      // 2024-01-31T10:20:30.
      if (texto.find('/') != std::string::npos) {
        d = Parte(texto, 1, 2);
        m = Parte(texto, 4, 2);
        a = Parte(texto, 7, 4);
        // With a "T" or blank after the ten characters of the date the hour starts at 12, without
        // one directly at 11. Minutes and seconds follow 3 and 6 further on.
        size_t hi = (texto.size() > 10 && (texto[10] == 'T' || texto[10] == ' ')) ? 12 : 11;
        h = ParteOuZero(texto, hi, 2);
        n = ParteOuZero(texto, hi + 3, 2);
        s = ParteOuZero(texto, hi + 6, 2);
      } else {
        a = Parte(texto, 1, 4);
        m = Parte(texto, 6, 2);
        d = Parte(texto, 9, 2);
        h = ParteOuZero(texto, 12, 2);
        n = ParteOuZero(texto, 15, 2);
        // Whatever follows position 19, such as a -03:00 offset, is not read.
        s = ParteOuZero(texto, 18, 2);
      }
      return pu::EncodeDateTime(a, m, d, h, n, s);
    }
    case TpcnTipoCampo::tcHor:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeTime(Parte(texto, 1, 2), Parte(texto, 4, 2), Parte(texto, 7, 2));
    case TpcnTipoCampo::tcDatCFe:
      if (texto.empty()) return pu::TDateTime();
      // No separators here: 20240131.
      return pu::EncodeDate(Parte(texto, 1, 4), Parte(texto, 5, 2), Parte(texto, 7, 2));
    case TpcnTipoCampo::tcHorCFe:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeTime(Parte(texto, 1, 2), Parte(texto, 3, 2), Parte(texto, 5, 2));
    case TpcnTipoCampo::tcDatVcto:
      if (texto.empty()) return pu::TDateTime();
      // Day first with separators: 31/01/2024.
      return pu::EncodeDate(Parte(texto, 7, 4), Parte(texto, 4, 2), Parte(texto, 1, 2));
    case TpcnTipoCampo::tcDatHorCFe:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeDateTime(Parte(texto, 1, 4), Parte(texto, 5, 2), Parte(texto, 7, 2), Parte(texto, 9, 2),
                                Parte(texto, 11, 2), Parte(texto, 13, 2));
    case TpcnTipoCampo::tcDatBol:
      if (texto.empty()) return pu::TDateTime();
      // Day first without separators: 31012024.
      return pu::EncodeDate(Parte(texto, 5, 4), Parte(texto, 3, 2), Parte(texto, 1, 2));
    case TpcnTipoCampo::tcDe1:
    case TpcnTipoCampo::tcDe2:
    case TpcnTipoCampo::tcDe3:
    case TpcnTipoCampo::tcDe4:
    case TpcnTipoCampo::tcDe5:
    case TpcnTipoCampo::tcDe6:
    case TpcnTipoCampo::tcDe7:
    case TpcnTipoCampo::tcDe8:
    case TpcnTipoCampo::tcDe10: {
      if (texto.empty()) return 0.0;
      // The text holds only digits and the type gives the decimals: with two of them, 12345 is
      // read as 123.45.
      if (FloatIsIntString) {
        auto n = pu::TryStrToInt64(pu::OnlyNumber(texto));
        return n ? static_cast<double>(*n) / std::pow(10.0, CasasDecimais(Tipo)) : 0.0;
      }
      return pu::StringToFloatDef(texto, 0.0);
    }
    case TpcnTipoCampo::tcBoolStr:
    case TpcnTipoCampo::tcStrOrig:
    case TpcnTipoCampo::tcNumStr:
      // These types have no conversion here: unless the hook gives the value they end in the
      // exception, even for an absent field.
      break;
  }
  throw pu::EVAZaException("Tag <" + tag + "> com conteúdo inválido. " + texto);
}

std::string TLeitor::rCampoCNPJCPF(std::string_view TAGparada) {
  // Written again, a number of up to 11 digits is a CPF and a longer one a
  // CNPJ: read under the other name, it does not count as kept.
  const size_t antes = FLidos.size();
  auto naoConta = [&] {
    // Moves all places added since `antes`, not just one, so it is also right when the field was
    // absent and nothing was added.
    FLidosSemConta.insert(FLidosSemConta.end(), FLidos.begin() + static_cast<long>(antes), FLidos.end());
    FLidos.resize(antes);
  };
  std::string r = rCampo(TpcnTipoCampo::tcStr, "CNPJ", TAGparada).AsString();
  if (pu::OnlyNumber(pu::Trim(r)).size() <= 11) naoConta();
  // CPF is tried only when CNPJ is absent or empty; with both filled, CNPJ wins.
  if (pu::Trim(r).empty()) {
    r = rCampo(TpcnTipoCampo::tcStr, "CPF", TAGparada).AsString();
    const size_t digitos = pu::OnlyNumber(pu::Trim(r)).size();
    if (digitos == 0 || digitos > 11) naoConta();
  }
  return r;
}

std::string TLeitor::rAtributo(std::string_view AtributoIn, std::string_view TagIn) {
  std::string atributo = pu::Trim(AtributoIn);
  if (atributo.empty()) return {};
  std::string tag = pu::Trim(TagIn);

  // Tag and attribute are matched as plain text, with case, unlike in rCampo.
  size_t posTag = tag.empty() ? std::string::npos : Grupo.find(tag);
  std::string nome;
  size_t pos;
  if (atributo.back() == '=') {
    nome = atributo;
    pos = Grupo.find(nome);
  } else {
    nome = atributo + "=";
    pos = Grupo.find(nome);
    if (pos == std::string::npos) {
      // Allows for a blank between the name and its "=".
      nome = atributo + " ";
      pos = Grupo.find(nome);
    }
  }
  // An attribute found before the tag belongs to an earlier element, so the search starts again
  // from the tag.
  if (posTag != std::string::npos && pos != std::string::npos && pos < posTag) pos = Grupo.find(nome, posTag);
  if (pos == std::string::npos) return {};

  const std::string_view resto = std::string_view(Grupo).substr(pos + nome.size());
  size_t aspa = resto.find_first_of("\"'");
  if (aspa == std::string::npos) return {};
  // The value ends at the same kind of quote that opened it, so the other kind may stand inside.
  char q = resto[aspa];
  size_t fim = resto.find(q, aspa + 1);
  if (fim == std::string::npos) return {};
  std::string_view valor = resto.substr(aspa + 1, fim - aspa - 1);
  while (!valor.empty() && Branco(valor.front())) valor.remove_prefix(1);
  if (valor.empty()) return {};
  return ReverterFiltroTextoXML(valor);
}

int TLeitor::PosLast(std::string_view SubStr, std::string_view S) {
  // rfind would place an empty text at the end of S; here it counts as absent. For "." in "a.b.c"
  // the result is 4.
  if (SubStr.empty()) return 0;
  size_t p = S.rfind(SubStr);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

void TLeitor::GroupStore() {
  // Group is public and may have been changed by the caller; resizing first keeps each place
  // beside its text, and added entries hold an unknown place.
  FLugaresGuardados.resize(Group.size());
  FLugaresGuardados.push_back(LugarDoGrupo());
  Group.push_back(Grupo);
}

void TLeitor::GroupRestore(bool ARemoveLast) {
  if (Group.empty()) {
    Grupo = Texto();
    // Must follow Texto(), which may prepare a new text and set FBase[0].
    FLugar = TLugar{FBase[0]};
    return;
  }
  Grupo = Group.back();
  FLugaresGuardados.resize(Group.size());
  FLugar = FLugaresGuardados.back();
  if (ARemoveLast) {
    Group.pop_back();
    FLugaresGuardados.pop_back();
  }
}

// To be called before the first read of a new text: places left over from another text make
// Preparar mark the reading as uncertain.
void TLeitor::IniciarConferencia() {
  FLidos.clear();
  FLidosSemConta.clear();
  FUltimoFoiZero = false;
  FIncerto = false;
}

// Moves the place to the counted list. A second call does nothing, since the flag is cleared.
void TLeitor::ZeroMantido() {
  if (!FUltimoFoiZero || FLidosSemConta.empty()) return;
  FLidos.push_back(FLidosSemConta.back());
  FLidosSemConta.pop_back();
  FUltimoFoiZero = false;
}

std::vector<size_t> TLeitor::Lidos() const {
  if (!ArquivoPreparado()) return {};
  std::vector<size_t> r;
  r.reserve(FLidos.size() + FLidosSemConta.size());
  r.insert(r.end(), FLidos.begin(), FLidos.end());
  r.insert(r.end(), FLidosSemConta.begin(), FLidosSemConta.end());
  // An element read twice has two entries, and sorting brings them together for unique to drop.
  std::sort(r.begin(), r.end());
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

bool TLeitor::LugarConfere(const TLugar& l) const {
  if (l.base == kSemLugar) return false;
  const std::string_view nivel0 = Nivel[0];
  const std::string_view grupo = Grupo;
  if (l.buracoIni == kSemLugar) return l.base <= nivel0.size() && nivel0.substr(l.base, grupo.size()) == grupo;
  // Both starts are checked because substr throws when they lie past the end.
  if (l.buracoIni > grupo.size() || l.base > nivel0.size()) return false;
  // The text is compared in two parts, around the hole. With "<a><b>1</b>2</a>" and b taken out,
  // Grupo is "<a>2</a>": 3 characters match at 0 and the rest at 3 + 8 = 11.
  const std::string_view depois = nivel0.substr(l.base + std::min(l.buracoIni + l.buracoTam, nivel0.size() - l.base));
  return nivel0.substr(l.base, l.buracoIni) == grupo.substr(0, l.buracoIni) &&
         depois.substr(0, grupo.size() - l.buracoIni) == grupo.substr(l.buracoIni);
}

const TLeitor::TLugar& TLeitor::LugarDoGrupo() {
  if (LugarConfere(FLugar)) return FLugar;
  // Grupo put back by the caller as one of the level texts, or Texto().
  for (size_t n = 0; n < Nivel.size(); ++n) {
    const TLugar l{FBase[n]};
    // Sizes are compared first, so that a full comparison is made only for a likely level.
    if (l.base != kSemLugar && Nivel[n].size() == Grupo.size() && LugarConfere(l)) return FLugar = l;
  }
  return FLugar = TLugar{};
}

void TLeitor::Marcar(const TLugar& l, size_t p) {
  if (l.base == kSemLugar) return;
  // Past the hole, places in Grupo lag behind those in the text: with 8 characters cut at 3, place
  // 3 in Grupo is 11 in the text.
  if (l.buracoIni != kSemLugar && p >= l.buracoIni) p += l.buracoTam;
  FLidos.push_back(l.base + p);
}

void TLeitor::MarcarLido(size_t PosicaoNoGrupo) {
  const TLugar lugar = LugarDoGrupo();
  if (PosicaoNoGrupo < Grupo.size()) Marcar(lugar, PosicaoNoGrupo);
}

void TLeitor::MarcarLido(std::string_view Tag) {
  const std::string abre = "<" + std::string(Tag);
  for (size_t p = Grupo.find(abre); p != std::string::npos; p = Grupo.find(abre, p + 1)) {
    const size_t depois = p + abre.size();
    // The character after the name is checked so that "det" does not match "<detPag>".
    if (depois < Grupo.size() && (Grupo[depois] == '>' || Grupo[depois] == ' ')) {
      MarcarLido(p);
      return;
    }
  }
}

void TLeitor::RetirarDoGrupo(std::string_view Tag) {
  // Taken before the cut: afterwards Grupo would no longer match the place it came from.
  TLugar lugar = LugarDoGrupo();
  const std::string abre = "<" + std::string(Tag);
  size_t ini = Grupo.find(abre + ">");
  if (ini == std::string::npos) ini = Grupo.find(abre + " ");
  if (ini == std::string::npos) return;
  const std::string fecha = "</" + std::string(Tag) + ">";
  const size_t fim = Grupo.find(fecha, ini);
  if (fim == std::string::npos) return;
  const size_t tam = fim + fecha.size() - ini;
  Grupo.erase(ini, tam);
  // One cut is followed; a second one loses the place.
  if (lugar.base != kSemLugar && lugar.buracoIni == kSemLugar) {
    lugar.buracoIni = ini;
    lugar.buracoTam = tam;
  } else {
    lugar = TLugar{};
  }
  FLugar = lugar;
}

bool TLeitor::TodoConteudoLido(std::string_view AGrupo, const std::vector<std::string>& AIgnorar) const {
  // This method does not prepare the text, so a changed Arquivo gives "not known".
  if (FIncerto || !ArquivoPreparado()) return false;
  // FLidosSemConta is left out on purpose: a value a writer may drop must not make the answer
  // true.
  std::vector<size_t> lidos = FLidos;
  std::sort(lidos.begin(), lidos.end());
  // The same elements as the content check counts: those holding content
  // between the group's first start tag and its last end tag.
  const std::string_view xml = Nivel[0];
  const size_t ini = xml.find("<" + std::string(AGrupo));
  const size_t fim = xml.rfind("</" + std::string(AGrupo) + ">");
  // A group that is not there, or not closed, holds nothing left to read.
  if (ini == npos || fim == npos || fim < ini) return true;
  auto l = lidos.begin();
  // Starting after the group's own '<' means that its start tag need not have been noted. Nested
  // groups do need it, from rExtrai or MarcarLido.
  for (size_t p = xml.find('<', ini + 1); p != npos && p < fim; p = xml.find('<', p + 1)) {
    const size_t q = p + 1;
    if (xml[q] == '/' || xml[q] == '?' || xml[q] == '!') continue;
    const size_t e = xml.find_first_of(" \t\r\n/>", q);
    const size_t gt = e == npos ? e : xml.find('>', e);
    if (gt == npos) break;
    // Elements written as <a/> or <a></a> hold no content and need no reading.
    if (xml[gt - 1] == '/' || xml.substr(gt + 1, 2) == "</") continue;
    // Both lists ascend, so each search goes on from where the last one ended.
    l = std::lower_bound(l, lidos.end(), p);
    if (l != lidos.end() && *l == p) continue;
    std::string_view nome = xml.substr(q, e - q);
    if (auto dp = nome.find(':'); dp != npos) nome = nome.substr(dp + 1);
    // One unread element that is not to be ignored settles the answer; names are compared without
    // prefix and with case.
    if (std::find(AIgnorar.begin(), AIgnorar.end(), nome) == AIgnorar.end()) return false;
  }
  return true;
}

}  // namespace dfe
