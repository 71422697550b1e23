// Extractor name tests, structure and comparer links and their free notifications.
#include <gtest/gtest.h>

#include "test_kinds.h"

using namespace updater;
using namespace updater_test;

TEST(UpdaterBases, NamePatterns) {
  TCustomExtract e;
  EXPECT_TRUE(e.NameTest("QUALQUER", TDbObject::dboTable));  // empty lists: every name
  // The leading blanks of the first entry are ignored, or CTE_NOTAS would not match. The empty
  // entry counts for nothing: it does not let MDFE_NOTAS through.
  e.SetIncludeObjsNames({"  CTE_*", ""});
  EXPECT_TRUE(e.NameTest("CTE_NOTAS", TDbObject::dboTable));
  EXPECT_FALSE(e.NameTest("MDFE_NOTAS", TDbObject::dboTable));
  EXPECT_FALSE(e.NameTest("cte_notas", TDbObject::dboTable));  // letter case counts
  // The include list has to be emptied first; otherwise CARGA would be refused for not starting
  // with CTE_ and the exclude list would not be what is tested.
  e.SetIncludeObjsNames({});
  e.SetExcludeObjsNames({"%_TMP"});
  EXPECT_FALSE(e.NameTest("CARGA_TMP", TDbObject::dboTable));
  EXPECT_TRUE(e.NameTest("CARGA", TDbObject::dboTable));
  // A pattern takes one wildcard, at one end, with text beside it. A lone %, a % in the middle and
  // one at both ends do not match, and PatternMatch also says false for a plain name equal to the
  // text.
  for (const char* p : {"EXATO", "%", "A%B%", "%MEIO%"}) EXPECT_FALSE(PatternMatch("EXATO", p)) << p;
  // The handler receives the result of the lists in accept and can turn it down. CARGA passes the
  // lists, as shown above, so this refusal comes from the handler.
  e.OnAcceptObj = [](void*, const std::string& n, TDbObject, bool& accept) { accept = accept && n != "CARGA"; };
  EXPECT_FALSE(e.NameTest("CARGA", TDbObject::dboTable));
}

TEST(UpdaterBases, IndicesPassByTheirTable) {
  Pair p;
  TCustomExtract e;
  // Linking the extractor to the structure is what makes the master list apply the name filter, so
  // it must come before the first AddObj.
  e.SetDBStructure(&p.masterStr);
  e.SetIncludeObjsNames({"CTE*"});
  class Idx : public Kind {
  public:
    Idx(TCustomObjs* o, std::string n, std::string t) : Kind(o, TDbObject::dboIndex, n, "TIdxData"), table(t) {}
    // For an index the filter tests this name and not the index's own: IX_1 passes because CTE
    // fits CTE*, while CTE_IX is refused because its table is MDFE.
    std::string GetOwnName() const override { return table; }
    std::string table;
  };
  EXPECT_TRUE(p.master.AddObj(std::make_unique<Idx>(&p.master, "IX_1", "CTE")));
  EXPECT_FALSE(p.master.AddObj(std::make_unique<Idx>(&p.master, "CTE_IX", "MDFE")));
  e.AddObj(std::make_unique<Table>(&p.master, "MDFE"));
  EXPECT_EQ(p.master.GetTable("MDFE"), nullptr);
}

TEST(UpdaterBases, DestroyedComponentsAreForgotten) {
  TCustomDBComparer c;
  {
    TCustomExtract master, target;
    c.SetExtractorMaster(&master);
    c.SetExtractorTarget(&target);
    EXPECT_EQ(c.ExtractorMaster(), &master);
  }
  // Both extractors have gone out of scope by now. They must have told the comparer, which would
  // otherwise hold dangling pointers.
  EXPECT_EQ(c.ExtractorMaster(), nullptr);
  EXPECT_EQ(c.ExtractorTarget(), nullptr);
  {
    TIBSQLExec exec;
    c.SetSQLExec(&exec);
    EXPECT_EQ(c.SQLExec(), &exec);
  }
  EXPECT_EQ(c.SQLExec(), nullptr);
  TCustomExtract e;
  {
    TDBStructure s;
    e.SetDBStructure(&s);
    EXPECT_EQ(s.Extractor(), &e);
  }
  EXPECT_EQ(e.DBStructure(), nullptr);
}

TEST(UpdaterBases, ListsAreLinkedWhicheverStructureComesFirst) {
  for (bool masterFirst : {true, false}) {
    TDBStructure m, t;
    EXPECT_EQ(m.CompareRole(), TCompareRoleType::crUnknownRole);
    TCustomDBComparer c;
    if (masterFirst) {
      c.SetDBStructureMaster(&m);
      // One structure alone has no counterpart, so the lists are linked only when the second
      // arrives, whichever side that is.
      EXPECT_EQ(m.Objs()->LinkedObjs(), nullptr);
      c.SetDBStructureTarget(&t);
    } else {
      c.SetDBStructureTarget(&t);
      c.SetDBStructureMaster(&m);
    }
    EXPECT_EQ(m.Objs()->LinkedObjs(), t.Objs());
    EXPECT_EQ(t.Objs()->LinkedObjs(), m.Objs());
    EXPECT_EQ(m.CompareRole(), TCompareRoleType::crMasterRole);
    EXPECT_EQ(t.CompareRole(), TCompareRoleType::crTargetRole);
    EXPECT_EQ(&m.Metadata(), m.Objs());
    EXPECT_EQ(t.Objs()->ObjsMaster(), m.Objs());
    EXPECT_EQ(m.Objs()->ObjsTarget(), t.Objs());
    EXPECT_EQ(c.MObjs(), m.Objs());
    EXPECT_EQ(c.TgtObjs(), t.Objs());
  }
}
