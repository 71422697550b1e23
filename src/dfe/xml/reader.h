#pragma once
// Reads values out of an XML text group by group, without building a tree.
// Any well-formed text is first brought to one form (internal/forma_simples.h),
// so that every way of writing a document reads the same. Absent tags give
// empty or zero values. Tags are looked up in an index of the text made once
// (as written and in upper case), for the groups whose place in the text is
// known; other texts are searched. Reading item 1, 2, 3 ... of a repeated
// group resumes where the previous item ended, so a whole list is read in time
// linear in its text.
#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/code_tables.h"
#include "dfe/xml/field_value.h"

namespace dfe {

// Asked first by every rCampo; sets `handled` when it gives the value itself.
using TLeitorLerValorCampo =
    std::function<void(TpcnTipoCampo Tipo, const std::string& TAG, const std::string& Texto, bool& handled, TValor& valor)>;
extern TLeitorLerValorCampo OnLeitorLerValorCampo;

// The start and end tags of one text by name: a key is a tag's name with
// the character after it (">", " ", ":"), end tags named with their "/".
// Each key's places come in text order.
struct TIndiceTags {
  std::vector<uint32_t> slots;       // key number + 1 by hash; 0 is free
  std::vector<uint32_t> chaveIni;    // each key's name: its place in the text
  std::vector<uint32_t> chaveTam;    // and its length; the character follows it
  std::vector<uint32_t> inicio;      // each key's first entry in `pos`, one more at the end
  std::vector<uint32_t> pos;         // places of '<'
};

class TLeitor {
public:
  TLeitor() { FBase.fill(kSemLugar); }

  std::string Arquivo;
  std::string Grupo;
  // Level texts; level 0 is Texto() as of the last extraction at level 1.
  std::array<std::string, 11> Nivel;
  std::vector<std::string> Group;
  bool FloatIsIntString = false;

  // The file as text lines joined with CR LF. A UTF-8 byte-order mark or valid
  // UTF-8 is kept; anything else is read as Windows-1252.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  bool CarregarArquivo(std::istream& Stream);

  // Arquivo in the reader's one form: the text every group, level and place
  // read is in (Arquivo itself when it was in that form already).
  const std::string& Texto();

  std::string rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim = {}, int item = 1);
  TValor rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada = {});
  std::string rCampoCNPJCPF(std::string_view TAGparada = {});
  std::string rAtributo(std::string_view Atributo, std::string_view Tag = {});
  // 1-based, 0 when absent.
  static int PosLast(std::string_view SubStr, std::string_view S);
  void GroupStore();
  void GroupRestore(bool ARemoveLast = true);

  // What was read is remembered by place in the text, so that a reader can
  // tell cheaply whether every element of a group was taken into its model.
  // A place is known for the groups cut by rExtrai (and Arquivo itself), also
  // after GroupStore/GroupRestore or RetirarDoGrupo; a field read from any
  // other text counts as not read.
  void IniciarConferencia();
  // The element whose start tag is at `PosicaoNoGrupo` in Grupo was read by
  // other means than rCampo.
  void MarcarLido(size_t PosicaoNoGrupo);
  // The first group `Tag` of Grupo is read: it only wraps what was read.
  void MarcarLido(std::string_view Tag);
  // The zero the last rCampo read is one the writer always writes (a field
  // the layout requires): it counts as kept like any other value.
  void ZeroMantido();
  // What was read may not all be kept (two alternatives present): the
  // cheap answer below is not to be trusted for this text.
  void LeituraIncerta() { FIncerto = true; }
  // Grupo without its first group `Tag` (as dfe::RetirarGrupo), places kept.
  void RetirarDoGrupo(std::string_view Tag);
  // True when every element holding content inside the group `AGrupo` of
  // Texto() was read (names in `AIgnorar` aside); false means "not known".
  bool TodoConteudoLido(std::string_view AGrupo, const std::vector<std::string>& AIgnorar) const;
  // Where in Texto() the start tags of the elements taken into the model lie,
  // sorted, those not counted as kept above included (a zero, a CNPJ under
  // the CPF's name): what a writer then leaves out was read, not unplaced.
  // Empty when the places read were in another text.
  std::vector<size_t> Lidos() const;

private:
  // Where item `item` of the groups closed by `tagFim` starts in the text of
  // one level: valid while that level text is the one it was taken from.
  struct TPosicaoItem {
    uint64_t versao = 0;
    const char* dados = nullptr;
    size_t tamanho = 0;
    std::string tagFim;
    int item = 0;
    size_t inicio = 0;
  };
  // Arquivo as it was given, when Nivel[0] is another form of it.
  std::string FFonte;
  bool FFonteEhNivel0 = true;
  bool ArquivoPreparado() const { return FFonteEhNivel0 ? Nivel[0] == Arquivo : FFonte == Arquivo; }
  void Preparar();
  std::array<uint64_t, 11> FVersaoNivel{};
  std::array<TPosicaoItem, 11> FPosicao{};
  uint64_t FUltimaVersao = 0;
  // Grupo as last searched by rCampo, and the same in upper case, for a
  // Grupo whose place in Nivel[0] is not known.
  std::string FGrupoLido;
  std::string FGrupoMaiusculo;

  static constexpr size_t kSemLugar = static_cast<size_t>(-1);
  // Nivel[0] in upper case, and where each level text starts in Nivel[0].
  std::string FMaiusculo;
  std::array<size_t, 11> FBase{};
  // The level version whose place in Nivel[0] was checked.
  std::array<uint64_t, 11> FBaseConferida{};
  // Where Grupo is thought to start in Nivel[0], and the stretch of it cut out
  // by RetirarDoGrupo (start in Grupo, length).
  struct TLugar {
    size_t base = kSemLugar;
    size_t buracoIni = kSemLugar;
    size_t buracoTam = 0;
  };
  TLugar FLugar;
  std::vector<TLugar> FLugaresGuardados;
  std::vector<size_t> FLidos;
  // Read, but not counted as kept: the writer may leave them out.
  std::vector<size_t> FLidosSemConta;
  bool FUltimoFoiZero = false;  // the last of FLidosSemConta is the zero rCampo just read
  bool FIncerto = false;
  // Tags of Nivel[0] as written and of FMaiusculo.
  TIndiceTags FTags;
  TIndiceTags FTagsMaiusculas;
  bool LugarConfere(const TLugar& l) const;
  // Grupo's place, checked against Nivel[0]; base kSemLugar when unknown.
  const TLugar& LugarDoGrupo();
  void Marcar(const TLugar& l, size_t posicaoNoGrupo);
};

}  // namespace dfe
