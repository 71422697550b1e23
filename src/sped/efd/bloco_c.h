/*
 * Holds the records of block C as a tree and declares the methods that fill, check and write it. A
 * caller adds a record through the matching New method, which finds the parent by position and not
 * by key, so a parent has to be added before its children. The C300 to C897 writers then walk the
 * lists from parent to child, pass each line to Linha and raise a counter when it returns true.
 * Block 0, reached through a plain pointer, supplies the profile that decides which records draw a
 * finding, and optional hooks can step in around chosen records.
 */
#pragma once
// Block C of the EFD ICMS/IPI file: goods documents. The writer can write its
// tree in several passes; each top-level list is emptied once written.
#include <string>
#include <utility>
#include <vector>

#include "sped/efd/bloco_0.h"
#include "sped/efd/eventos.h"
#include "sped/efd/registros_c100.h"
#include "sped/efd/registros_c300.h"

namespace sped {

// Root of the tree. Every other detail record sits inside an element of one of these lists, so
// clearing a list here puts its children out of reach as well.
class TRegistroC001 : public TOpenBlocos {
public:
  TObjectList<TRegistroC100> RegistroC100;
  TObjectList<TRegistroC300> RegistroC300;
  TObjectList<TRegistroC350> RegistroC350;
  // This list has a type of its own, but New, Clear and the range loop are used on it just as on
  // the TObjectList members, so it has to keep offering them.
  TRegistroC400List RegistroC400;
  TObjectList<TRegistroC495> RegistroC495;
  TObjectList<TRegistroC500> RegistroC500;
  TObjectList<TRegistroC600> RegistroC600;
  TObjectList<TRegistroC700> RegistroC700;
  TObjectList<TRegistroC800> RegistroC800;
  TObjectList<TRegistroC860> RegistroC860;
};

// Kept outside the C001 tree, so emptying the lists between passes leaves QTD_LIN_C as it is.
class TRegistroC990 {
public:
  int QTD_LIN_C = 0;
};

// Owns its two root records through unique_ptr, which makes the block impossible to copy, and the
// declared destructor rules out an implicit move. Pass it by reference or pointer.
class TBloco_C : public TVAZaSPED {
public:
  // The hook objects belong to the writer component and outlive the block.
  explicit TBloco_C(TEventsBloco_C* events = nullptr, TChecksBloco_C* checks = nullptr)
      : FEvents(events), FChecks(checks) {
    // All members are initialised before this body runs, so CriaRegistros can already fill the two
    // unique_ptr members. The call is virtual, but inside a constructor it resolves to the version
    // of TBloco_C, so an override in a derived class would not run here.
    CriaRegistros();
  }
  // As in the constructor, the virtual call stops at TBloco_C. Whatever LiberaRegistros leaves in
  // the unique_ptr members is freed right after it.
  ~TBloco_C() override { LiberaRegistros(); }

  // Set this before writing. While it is null, Perfil answers false and no profile finding is
  // raised, whereas the C425 item check fails for each item, because there is no 0200 table to
  // search.
  TBloco_0* Bloco_0 = nullptr;

  // Dereferences without a null test, so FRegistroC001 must hold an object. The New methods all
  // reach the tree through here.
  TRegistroC001& RegistroC001() { return *FRegistroC001; }
  TRegistroC990& RegistroC990() { return *FRegistroC990; }
  // Adds nothing, unlike the other New methods: the block has one C001, and repeated calls return
  // the same object with its lists untouched.
  TRegistroC001& RegistroC001New() { return RegistroC001(); }

  // Lines written per register type.
  int RegistroC100Count = 0, RegistroC101Count = 0, RegistroC110Count = 0, RegistroC105Count = 0, RegistroC112Count = 0, RegistroC113Count = 0, RegistroC114Count = 0, RegistroC115Count = 0, RegistroC116Count = 0, RegistroC111Count = 0, RegistroC120Count = 0, RegistroC130Count = 0, RegistroC140Count = 0, RegistroC141Count = 0, RegistroC160Count = 0, RegistroC165Count = 0, RegistroC170Count = 0, RegistroC171Count = 0, RegistroC172Count = 0, RegistroC173Count = 0, RegistroC174Count = 0, RegistroC175Count = 0, RegistroC176Count = 0, RegistroC177Count = 0, RegistroC178Count = 0, RegistroC179Count = 0, RegistroC180Count = 0, RegistroC181Count = 0, RegistroC185Count = 0, RegistroC186Count = 0, RegistroC190Count = 0, RegistroC191Count = 0, RegistroC195Count = 0, RegistroC197Count = 0, RegistroC300Count = 0, RegistroC310Count = 0, RegistroC320Count = 0, RegistroC321Count = 0, RegistroC330Count = 0, RegistroC350Count = 0, RegistroC370Count = 0, RegistroC380Count = 0, RegistroC390Count = 0, RegistroC400Count = 0, RegistroC405Count = 0, RegistroC410Count = 0, RegistroC420Count = 0, RegistroC425Count = 0, RegistroC430Count = 0, RegistroC460Count = 0, RegistroC465Count = 0, RegistroC470Count = 0, RegistroC480Count = 0, RegistroC490Count = 0, RegistroC495Count = 0, RegistroC500Count = 0, RegistroC510Count = 0, RegistroC590Count = 0, RegistroC591Count = 0, RegistroC595Count = 0, RegistroC597Count = 0, RegistroC600Count = 0, RegistroC601Count = 0, RegistroC610Count = 0, RegistroC690Count = 0, RegistroC700Count = 0, RegistroC790Count = 0, RegistroC791Count = 0, RegistroC800Count = 0, RegistroC810Count = 0, RegistroC850Count = 0, RegistroC855Count = 0, RegistroC857Count = 0, RegistroC860Count = 0, RegistroC870Count = 0, RegistroC890Count = 0, RegistroC895Count = 0, RegistroC897Count = 0;

  // Needs no parent, so it works on an empty tree and again after a pass has emptied the lists.
  // The record added here becomes the one that later calls for its children attach to.
  TRegistroC100& RegistroC100New() { return RegistroC001().RegistroC100.New(); }
  // The child goes under the last C100. If two C100 records are added and then a C101, it lands
  // under the second, and these methods can no longer add to the first.
  TRegistroC101& RegistroC101New() { return UltimoC100("C101").RegistroC101.New(); }
  TRegistroC105& RegistroC105New() { return UltimoC100("C105").RegistroC105.New(); }
  TRegistroC110& RegistroC110New() { return UltimoC100("C110").RegistroC110.New(); }
  TRegistroC120& RegistroC120New() { return UltimoC100("C120").RegistroC120.New(); }
  TRegistroC130& RegistroC130New() { return UltimoC100("C130").RegistroC130.New(); }
  TRegistroC140& RegistroC140New() { return UltimoC100("C140").RegistroC140.New(); }
  TRegistroC160& RegistroC160New() { return UltimoC100("C160").RegistroC160.New(); }
  TRegistroC165& RegistroC165New() { return UltimoC100("C165").RegistroC165.New(); }
  TRegistroC170& RegistroC170New() { return UltimoC100("C170").RegistroC170.New(); }
  TRegistroC185& RegistroC185New() { return UltimoC100("C185").RegistroC185.New(); }
  TRegistroC186& RegistroC186New() { return UltimoC100("C186").RegistroC186.New(); }
  TRegistroC190& RegistroC190New() { return UltimoC100("C190").RegistroC190.New(); }
  TRegistroC195& RegistroC195New() { return UltimoC100("C195").RegistroC195.New(); }
  // Goes down two levels, to the last C100 and then to the last C110 inside it. A C110 under an
  // earlier C100 does not count, so a new C100 needs its own C110 before a C111 can follow.
  TRegistroC111& RegistroC111New() { return UltimoC110("C111").RegistroC111.New(); }
  TRegistroC112& RegistroC112New() { return UltimoC110("C112").RegistroC112.New(); }
  TRegistroC113& RegistroC113New() { return UltimoC110("C113").RegistroC113.New(); }
  TRegistroC114& RegistroC114New() { return UltimoC110("C114").RegistroC114.New(); }
  TRegistroC115& RegistroC115New() { return UltimoC110("C115").RegistroC115.New(); }
  TRegistroC116& RegistroC116New() { return UltimoC110("C116").RegistroC116.New(); }
  // The inner call finds the C100 and the outer one its last C140. Both receive "C141" as the
  // child, so either level refers to the record the caller asked for.
  TRegistroC141& RegistroC141New() { return UltimoDe(UltimoC100("C141").RegistroC140, "C141", "C140").RegistroC141.New(); }
  TRegistroC191& RegistroC191New() { return UltimoDe(UltimoC100("C191").RegistroC190, "C191", "C190").RegistroC191.New(); }
  TRegistroC197& RegistroC197New() { return UltimoDe(UltimoC100("C197").RegistroC195, "C197", "C195").RegistroC197.New(); }
  // Add all children of an item before the next C170, since a new C170 takes over as the parent.
  TRegistroC171& RegistroC171New() { return UltimoC170("C171").RegistroC171.New(); }
  TRegistroC172& RegistroC172New() { return UltimoC170("C172").RegistroC172.New(); }
  TRegistroC173& RegistroC173New() { return UltimoC170("C173").RegistroC173.New(); }
  TRegistroC174& RegistroC174New() { return UltimoC170("C174").RegistroC174.New(); }
  TRegistroC175& RegistroC175New() { return UltimoC170("C175").RegistroC175.New(); }
  TRegistroC176& RegistroC176New() { return UltimoC170("C176").RegistroC176.New(); }
  TRegistroC177& RegistroC177New() { return UltimoC170("C177").RegistroC177.New(); }
  TRegistroC178& RegistroC178New() { return UltimoC170("C178").RegistroC178.New(); }
  TRegistroC179& RegistroC179New() { return UltimoC170("C179").RegistroC179.New(); }
  TRegistroC180& RegistroC180New() { return UltimoC170("C180").RegistroC180.New(); }
  TRegistroC181& RegistroC181New() { return UltimoC170("C181").RegistroC181.New(); }

  TRegistroC300& RegistroC300New() { return RegistroC001().RegistroC300.New(); }
  TRegistroC350& RegistroC350New() { return RegistroC001().RegistroC350.New(); }
  TRegistroC400& RegistroC400New() { return RegistroC001().RegistroC400.New(); }
  TRegistroC495& RegistroC495New() { return RegistroC001().RegistroC495.New(); }
  TRegistroC500& RegistroC500New() { return RegistroC001().RegistroC500.New(); }
  TRegistroC600& RegistroC600New() { return RegistroC001().RegistroC600.New(); }
  TRegistroC700& RegistroC700New() { return RegistroC001().RegistroC700.New(); }
  TRegistroC800& RegistroC800New() { return RegistroC001().RegistroC800.New(); }
  TRegistroC860& RegistroC860New() { return RegistroC001().RegistroC860.New(); }
  // Once WriteRegistroC300 has emptied its list, the written C300 is gone, and a new one must be
  // added before any C310 or C320.
  TRegistroC310& RegistroC310New() { return UltimoC300("C310").RegistroC310.New(); }
  TRegistroC320& RegistroC320New() { return UltimoC300("C320").RegistroC320.New(); }
  // Unlike most New methods, this one and RegistroC330New test the C300 level themselves and name
  // the whole chain of parents in the message.
  TRegistroC321& RegistroC321New();
  TRegistroC330& RegistroC330New();
  TRegistroC370& RegistroC370New() { return UltimoC350("C370").RegistroC370.New(); }
  TRegistroC390& RegistroC390New() { return UltimoC350("C390").RegistroC390.New(); }
  TRegistroC380& RegistroC380New() { return UltimoDe(UltimoC350("C380").RegistroC370, "C380", "C370").RegistroC380.New(); }
  TRegistroC405& RegistroC405New() { return UltimoC400("C405").RegistroC405.New(); }
  TRegistroC410& RegistroC410New() { return UltimoC405("C410").RegistroC410.New(); }
  TRegistroC420& RegistroC420New() { return UltimoC405("C420").RegistroC420.New(); }
  TRegistroC460& RegistroC460New() { return UltimoC405("C460").RegistroC460.New(); }
  TRegistroC490& RegistroC490New() { return UltimoC405("C490").RegistroC490.New(); }
  TRegistroC425& RegistroC425New() { return UltimoC420("C425").RegistroC425.New(); }
  // The deepest chain here: a C400, C405, C420 and C425 must already exist, each inside the last
  // record of the level above.
  TRegistroC430& RegistroC430New() { return UltimoDe(UltimoC420("C430").RegistroC425, "C430", "C425").RegistroC430.New(); }
  TRegistroC465& RegistroC465New() { return UltimoC460("C465").RegistroC465.New(); }
  // The name starts in lower case, as do registroC480New and registroC791New. C++ tells the two
  // spellings apart, so callers must use this one.
  TRegistroC470& registroC470New() { return UltimoC460("C470").RegistroC470.New(); }
  TRegistroC480& registroC480New() { return UltimoDe(UltimoC460("C480").RegistroC470, "C480", "C470").RegistroC480.New(); }
  TRegistroC510& RegistroC510New() { return UltimoC500("C510").RegistroC510.New(); }
  TRegistroC590& RegistroC590New() { return UltimoC500("C590").RegistroC590.New(); }
  TRegistroC595& RegistroC595New() { return UltimoC500("C595").RegistroC595.New(); }
  TRegistroC591& RegistroC591New() { return UltimoDe(UltimoC500("C591").RegistroC590, "C591", "C590").RegistroC591.New(); }
  TRegistroC597& RegistroC597New() { return UltimoDe(UltimoC500("C597").RegistroC595, "C597", "C595").RegistroC597.New(); }
  TRegistroC601& RegistroC601New() { return UltimoC600("C601").RegistroC601.New(); }
  TRegistroC610& RegistroC610New() { return UltimoC600("C610").RegistroC610.New(); }
  TRegistroC690& RegistroC690New() { return UltimoC600("C690").RegistroC690.New(); }
  TRegistroC790& RegistroC790New() { return UltimoDe(RegistroC001().RegistroC700, "C790", "C700").RegistroC790.New(); }
  TRegistroC791& registroC791New() {
    // Read from the inside out: the last C700 is found first, then the last C790 in that C700, and
    // the C791 is added there.
    return UltimoDe(UltimoDe(RegistroC001().RegistroC700, "C791", "C700").RegistroC790, "C791", "C790").RegistroC791.New();
  }
  TRegistroC810& RegistroC810New() { return UltimoC800("C810").RegistroC810.New(); }
  TRegistroC850& RegistroC850New() { return UltimoC800("C850").RegistroC850.New(); }
  TRegistroC855& RegistroC855New() { return UltimoC800("C855").RegistroC855.New(); }
  TRegistroC857& RegistroC857New() { return UltimoDe(UltimoC800("C857").RegistroC855, "C857", "C855").RegistroC857.New(); }
  TRegistroC890& RegistroC890New() { return UltimoC860("C890").RegistroC890.New(); }
  TRegistroC895& RegistroC895New() { return UltimoC860("C895").RegistroC895.New(); }
  TRegistroC897& RegistroC897New() { return UltimoDe(UltimoC860("C897").RegistroC895, "C897", "C895").RegistroC897.New(); }

  // Lines written per register type, in the order of block 9.
  std::vector<std::pair<std::string, int>> Contagens() const;

  void WriteRegistroC001();
  void WriteRegistroC990();

protected:
  void CriaRegistros() override;
  void LiberaRegistros() override;

private:
  // The argument filho is the record being added, not the C100 being looked for. It is handed on
  // unchanged, next to the name of the missing level.
  TRegistroC100& UltimoC100(const char* filho) { return UltimoDe(RegistroC001().RegistroC100, filho, "C100"); }
  TRegistroC110& UltimoC110(const char* filho) { return UltimoDe(UltimoC100(filho).RegistroC110, filho, "C110"); }
  TRegistroC170& UltimoC170(const char* filho) { return UltimoDe(UltimoC100(filho).RegistroC170, filho, "C170"); }
  TRegistroC300& UltimoC300(const char* filho) { return UltimoDe(RegistroC001().RegistroC300, filho, "C300"); }
  TRegistroC350& UltimoC350(const char* filho) { return UltimoDe(RegistroC001().RegistroC350, filho, "C350"); }
  TRegistroC400& UltimoC400(const char* filho) { return UltimoDe(RegistroC001().RegistroC400, filho, "C400"); }
  TRegistroC405& UltimoC405(const char* filho) { return UltimoDe(UltimoC400(filho).RegistroC405, filho, "C405"); }
  // The search runs from the top down. For a C425 the pairs given to UltimoDe are C425 with C400,
  // then C425 with C405, then C425 with C420, so the highest level is looked up first.
  TRegistroC420& UltimoC420(const char* filho) { return UltimoDe(UltimoC405(filho).RegistroC420, filho, "C420"); }
  TRegistroC460& UltimoC460(const char* filho) { return UltimoDe(UltimoC405(filho).RegistroC460, filho, "C460"); }
  TRegistroC500& UltimoC500(const char* filho) { return UltimoDe(RegistroC001().RegistroC500, filho, "C500"); }
  TRegistroC600& UltimoC600(const char* filho) { return UltimoDe(RegistroC001().RegistroC600, filho, "C600"); }
  TRegistroC800& UltimoC800(const char* filho) { return UltimoDe(RegistroC001().RegistroC800, filho, "C800"); }
  TRegistroC860& UltimoC860(const char* filho) { return UltimoDe(RegistroC001().RegistroC860, filho, "C860"); }
  // Callers raise their counter only when this returns true, and the C810 and C870 loops also skip
  // the dependent line on false. The text is taken by value so that a long line can be moved in. A
  // null hook is the normal case for records without an event.
  bool Linha(std::string linha, const TWriteRegistroEvent* hook = nullptr);
  // The result is compared with Ord of the layout enum, so it has to be on the same scale, with
  // later layouts giving higher numbers.
  int Versao() const;
  // A profile or direction finding, once per non-empty list.
  void Achado(bool lista, bool condicao, std::string_view msg, std::initializer_list<std::string_view> fmt);
  void WriteRegistroC100(TRegistroC001& c001);
  void WriteFilhosC100(TRegistroC100& c100);
  void WriteRegistroC110(TRegistroC100& c100);
  void WriteRegistroC170(TRegistroC100& c100);
  void WriteFilhosC170(TRegistroC100& c100, TRegistroC170& c170);
  // The null test comes first and protects the dereference, so without block 0 the answer is false
  // for both profiles.
  bool Perfil(TVAZaIndPerfil p) const { return Bloco_0 && Bloco_0->Registro0000().IND_PERFIL == p; }
  // The flag entradaNemSaida changes only the wording of the message, not the test.
  void AchadoPerfil(bool lista, const char* registro, TVAZaIndPerfil perfil, bool entradaNemSaida = false);
  // C380, C430 and C480 records are passed here too, so their types must stay convertible to
  // TRegistroC330.
  std::string Restituicao(const TRegistroC330& r) const;
  // Serves the C880 record as well as the C815, so both must convert to TRegistroC815.
  std::string RestituicaoSAT(const TRegistroC815& r) const;
  // Takes the type common to C590 and C790, whose columns after the register code are the same.
  std::string Analitico(const TAnaliticoConta& r) const;
  std::string Ajuste(const TRegistroC597& r) const;
  // C897 records are also passed to Ajuste, so their type must match one of the two overloads
  // without ambiguity.
  std::string Ajuste(const TRegistroC857& r) const;
  void WriteRegistroC300(TRegistroC001& c001);
  void WriteRegistroC320(TRegistroC300& c300);
  void WriteRegistroC350(TRegistroC001& c001);
  void WriteRegistroC400(TRegistroC001& c001);
  void WriteRegistroC405(TRegistroC400& c400);
  void WriteRegistroC420(TRegistroC405& c405);
  void WriteRegistroC460(TRegistroC405& c405);
  void WriteRegistroC495(TRegistroC001& c001);
  void WriteRegistroC500(TRegistroC001& c001);
  void WriteRegistroC510(TRegistroC500& c500);
  void WriteRegistroC600(TRegistroC001& c001);
  void WriteRegistroC700(TRegistroC001& c001);
  void WriteRegistroC800(TRegistroC001& c001);
  void WriteRegistroC860(TRegistroC001& c001);

  // Null when no hooks were given, so each use tests it before taking the address of an event.
  TEventsBloco_C* FEvents;
  TChecksBloco_C* FChecks;
  std::unique_ptr<TRegistroC001> FRegistroC001;
  std::unique_ptr<TRegistroC990> FRegistroC990;
};

}  // namespace sped
