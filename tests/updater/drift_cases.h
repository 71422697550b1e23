/*
 * Supplies SQL texts for testing a database update and joins them into scripts that isql can run.
 * DriftCases holds the list and DriftScript walks it, taking one chosen part of each case, so the
 * reference, customer and rows scripts keep the same case order. The customer's structure has to
 * exist before its rows go in, and the checks make sense only after the update. Since the cases
 * share a pair of databases, an object name may not be used by two of them, and a piece that
 * leaves another terminator set would spoil the pieces after it.
 */
#pragma once
// Drifted customer databases seen in the field, each beside the reference it
// must become: one script of the reference, one of the customer's structure,
// the customer's rows, and a query over the rows with a piece of its answer
// once updated. Every case has objects of its own, so all of them fit in one
// pair of databases.
#include <string>
#include <vector>

namespace updater_test {

// The members are all pointers to string literals, which live as long as the program, so nothing
// is owned or freed. The list fills them by position: a new member put in the middle shifts the
// texts of every case, and since all have the same type the compiler would not notice two swapped
// texts.
struct DriftCase {
  // Plain words that tell one case from another. This is the one member besides the expected
  // output that is not SQL, so it must not be handed to DriftScript.
  const char* name;
  // Each piece ends its own statements and its last line, and puts the terminator back to a
  // semicolon after a trigger or procedure, because pieces are joined with nothing between them.
  // Where a computed column stands before the columns it reads, the order is reached by moving it:
  // D12 adds TOTAL last and moves it to position 2, giving ID, TOTAL, PRECO, QTD. An updater that
  // creates columns strictly in that final order would meet TOTAL before PRECO exists.
  const char* reference;  // DDL of the reference (after the common part)
  // Differs from the reference in the drift under test. Where something is to be dropped and made
  // again, as in D9 and D10, it already carries the reference's grants and descriptions, so a loss
  // during the update shows up. D15 goes the other way as well: its grant on D15B.TOTAL is absent
  // from the reference and has to be revoked, while the grant on D15.TOTAL has to survive.
  const char* customer;   // DDL of the customer's database
  // Inserted before the update, so these statements know only the customer's old columns. They
  // make the changes harder than on empty tables: the row in D1 needs a value for the new NOT NULL
  // column, and the keys 1, 2 and 7 in D11 are taken when its sequence is created. An empty text
  // is allowed, as in D6, which has only procedures and a view.
  const char* rows;       // rows of the customer's database
  // May write before it reads, to prove that a change really took effect. D4 inserts 9000000000,
  // beyond the 2147483647 an INTEGER can hold, with a text of exactly 20 characters where 10 used
  // to be the limit; D14 stores a phone number of 15 characters where 13 fitted. The selected
  // value begins with the case's own label, such as D4=, so its answer can be found in output that
  // holds other text too.
  const char* check;      // a query run on the customer's database afterwards
  // Only a piece, so headings and padding from isql do not matter. D2=17/3/0/1 reads as trigger
  // type 17 (before insert or update), position 3, not inactive, and one row still in the table.
  // D11=4/8 is three old rows plus one, numbered 8 because 7 was the highest key. D16 gives 10 * 2
  // - 1 = 19.00 in both tables, while the old formulas of D16R would give 10 + 2 - 2 = 10.00.
  const char* expected;   // a piece of its output
};

// An inline function, so every source file that includes this header shares one list. It is built
// on the first call, and later calls return the same vector by constant reference; references to
// its cases therefore stay valid between calls.
inline const std::vector<DriftCase>& DriftCases() {
  // The order here is the order inside every joined script. Several cases turn on dependencies: in
  // D3 the foreign keys rest on the primary and unique keys being replaced, in D4 the key column
  // and the column referring to it change type together, in D5 computed columns read a domain and
  // a column that grow, and in D6 a caller and a view use the procedure whose parameters change.
  // In each, what depends on the changed object stands in the way until it is taken down, and must
  // be back afterwards.
  static const std::vector<DriftCase> cases = {
      {"new NOT NULL column with a default over rows",
       "CREATE TABLE D1 (ID INTEGER NOT NULL PRIMARY KEY, QTD INTEGER DEFAULT 0 NOT NULL);\n",
       "CREATE TABLE D1 (ID INTEGER NOT NULL PRIMARY KEY);\n", "INSERT INTO D1 VALUES (1);\n",
       "SELECT 'D1=' || QTD FROM D1;\n", "D1=0"},
      {"trigger whose header changed",
       "CREATE TABLE D2 (ID INTEGER, N INTEGER);\nSET TERM ^ ;\n"
       "CREATE TRIGGER D2_BIU FOR D2 ACTIVE BEFORE INSERT OR UPDATE POSITION 3 AS\n"
       "DECLARE X INTEGER; BEGIN X = NEW.ID; END^\nSET TERM ; ^\n",
       "CREATE TABLE D2 (ID INTEGER, N INTEGER);\nSET TERM ^ ;\n"
       "CREATE TRIGGER D2_BIU FOR D2 INACTIVE AFTER INSERT POSITION 0 AS\n"
       "DECLARE X INTEGER; BEGIN X = NEW.ID; END^\nSET TERM ; ^\n",
       "INSERT INTO D2 VALUES (1, 0);\n",
       "SELECT 'D2=' || RDB$TRIGGER_TYPE || '/' || RDB$TRIGGER_SEQUENCE || '/' || RDB$TRIGGER_INACTIVE\n"
       "  || '/' || (SELECT COUNT(*) FROM D2) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'D2_BIU';\n",
       "D2=17/3/0/1"},
      {"renamed primary key and changed unique key that foreign keys reference",
       "CREATE TABLE D3 (ID INTEGER NOT NULL, C VARCHAR(5) NOT NULL, CONSTRAINT PK_D3 PRIMARY KEY (ID),\n"
       "  CONSTRAINT UQ_D3 UNIQUE (C, ID));\n"
       "CREATE TABLE D3F (ID INTEGER NOT NULL PRIMARY KEY, P INTEGER, C VARCHAR(5),\n"
       "  CONSTRAINT FK_D3F_P FOREIGN KEY (P) REFERENCES D3 (ID),\n"
       "  CONSTRAINT FK_D3F_C FOREIGN KEY (C, P) REFERENCES D3 (C, ID));\n",
       "CREATE TABLE D3 (ID INTEGER NOT NULL, C VARCHAR(5) NOT NULL, CONSTRAINT PK_D3_VELHA PRIMARY KEY (ID),\n"
       "  CONSTRAINT UQ_D3 UNIQUE (C));\n"
       "CREATE TABLE D3F (ID INTEGER NOT NULL PRIMARY KEY, P INTEGER, C VARCHAR(5),\n"
       "  CONSTRAINT FK_D3F_P FOREIGN KEY (P) REFERENCES D3 (ID),\n"
       "  CONSTRAINT FK_D3F_C FOREIGN KEY (C) REFERENCES D3 (C));\n",
       "INSERT INTO D3 VALUES (1, 'A');\nINSERT INTO D3F VALUES (1, 1, 'A');\n",
       "SELECT 'D3=' || COUNT(*) FROM D3F JOIN D3 ON D3.ID = D3F.P;\n", "D3=1"},
      {"type change of primary key columns that a foreign key references",
       "CREATE TABLE D4 (ID BIGINT NOT NULL PRIMARY KEY, U VARCHAR(20) NOT NULL UNIQUE);\n"
       "CREATE TABLE D4F (ID INTEGER NOT NULL PRIMARY KEY, P BIGINT REFERENCES D4 (ID));\n",
       "CREATE TABLE D4 (ID INTEGER NOT NULL PRIMARY KEY, U VARCHAR(10) NOT NULL UNIQUE);\n"
       "CREATE TABLE D4F (ID INTEGER NOT NULL PRIMARY KEY, P INTEGER REFERENCES D4 (ID));\n",
       "INSERT INTO D4 VALUES (7, 'x');\nINSERT INTO D4F VALUES (1, 7);\n",
       "INSERT INTO D4 VALUES (9000000000, 'a longer unique text');\nSELECT 'D4=' || MAX(ID) FROM D4;\n",
       "D4=9000000000"},
      {"computed column over a widened domain and a widened column",
       "CREATE DOMAIN DM_D5 AS VARCHAR(100);\n"
       "CREATE TABLE D5 (ID INTEGER, NOME DM_D5, OBS VARCHAR(60),\n"
       "  NOME_BUSCA COMPUTED BY (UPPER(NOME)), OBS_BUSCA COMPUTED BY (UPPER(OBS)));\n",
       "CREATE DOMAIN DM_D5 AS VARCHAR(50);\n"
       "CREATE TABLE D5 (ID INTEGER, NOME DM_D5, OBS VARCHAR(20),\n"
       "  NOME_BUSCA COMPUTED BY (UPPER(NOME)), OBS_BUSCA COMPUTED BY (UPPER(OBS)));\n",
       "INSERT INTO D5 (ID, NOME, OBS) VALUES (1, 'ana', 'x');\n",
       "UPDATE D5 SET NOME = 'a name of more than fifty characters, quite a long one indeed',\n"
       "  OBS = 'forty characters of observation text..';\n"
       "SELECT 'D5=' || NOME_BUSCA || '/' || OBS_BUSCA FROM D5;\n",
       "D5=A NAME OF MORE THAN FIFTY CHARACTERS, QUITE A LONG ONE INDEED/FORTY"},
      {"callee's parameters changed, a caller and a view over the selectable procedure",
       "SET TERM ^ ;\n"
       "CREATE PROCEDURE D6_S (A INTEGER, B INTEGER) RETURNS (Y INTEGER, W INTEGER) AS\n"
       "BEGIN Y = A + B; W = A * B; SUSPEND; END^\n"
       "CREATE PROCEDURE D6_C RETURNS (R INTEGER) AS\n"
       "BEGIN SELECT Y FROM D6_S(2, 3) INTO :R; SUSPEND; END^\n"
       "SET TERM ; ^\n"
       "CREATE VIEW D6_V (Y, W) AS SELECT Y, W FROM D6_S(4, 5);\n"
       "COMMENT ON PARAMETER D6_S.A IS 'primeira parcela';\n"
       "COMMENT ON PARAMETER D6_S.W IS 'produto';\n",
       "SET TERM ^ ;\n"
       "CREATE PROCEDURE D6_S (A INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = A; SUSPEND; END^\n"
       "CREATE PROCEDURE D6_C RETURNS (R INTEGER) AS BEGIN SELECT Y FROM D6_S(2) INTO :R; SUSPEND; END^\n"
       "SET TERM ; ^\n"
       "CREATE VIEW D6_V (Y) AS SELECT Y FROM D6_S(4);\n",
       "", "SELECT 'D6=' || R FROM D6_C;\nSELECT 'D6V=' || W FROM D6_V;\n", "D6=5"},
      {"created domain with a check",
       "CREATE DOMAIN DM_D7 AS CHAR(2) CHECK (VALUE <> '');\nCREATE TABLE D7 (ID INTEGER, UF DM_D7);\n",
       "CREATE TABLE D7 (ID INTEGER);\n", "INSERT INTO D7 VALUES (1);\n", "SELECT 'D7=' || ID FROM D7;\n", "D7=1"},
      {"columns, defaults, an index, a view, a grant and descriptions",
       "CREATE TABLE D8 (ID INTEGER, NOME VARCHAR(40) DEFAULT 'x', EMAIL VARCHAR(80));\n"
       "CREATE INDEX IX_D8_NOME ON D8 (NOME);\n"
       "CREATE VIEW D8_V (ID, NOME) AS SELECT ID, NOME FROM D8 WHERE ID > 0;\n"
       "GRANT SELECT ON D8 TO PUBLIC;\nCOMMENT ON TABLE D8 IS 'clientes';\n"
       "COMMENT ON COLUMN D8.NOME IS 'nome completo';\n",
       "CREATE TABLE D8 (ID INTEGER, NOME VARCHAR(30));\n"
       "CREATE VIEW D8_V (ID, NOME) AS SELECT ID, NOME FROM D8;\n",
       "INSERT INTO D8 (ID, NOME) VALUES (1, 'ana');\n", "SELECT 'D8=' || NOME FROM D8_V;\n", "D8=ana"},
      // The trigger is dropped and made again: its privileges on another
      // table and its description come back with it in the same run.
      {"trigger with grants and a description whose header changed",
       "CREATE TABLE D9 (ID INTEGER, N INTEGER);\nCREATE TABLE D9_LOG (ID INTEGER);\nSET TERM ^ ;\n"
       "CREATE TRIGGER D9_AIUD FOR D9 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS\n"
       "BEGIN INSERT INTO D9_LOG (ID) VALUES (COALESCE(NEW.ID, OLD.ID)); END^\nSET TERM ; ^\n"
       "GRANT INSERT ON D9_LOG TO TRIGGER D9_AIUD;\nCOMMENT ON TRIGGER D9_AIUD IS 'registra alteracoes';\n",
       "CREATE TABLE D9 (ID INTEGER, N INTEGER);\nCREATE TABLE D9_LOG (ID INTEGER);\nSET TERM ^ ;\n"
       "CREATE TRIGGER D9_AIUD FOR D9 ACTIVE AFTER INSERT OR UPDATE POSITION 0 AS\n"
       "BEGIN INSERT INTO D9_LOG (ID) VALUES (COALESCE(NEW.ID, OLD.ID)); END^\nSET TERM ; ^\n"
       "GRANT INSERT ON D9_LOG TO TRIGGER D9_AIUD;\nCOMMENT ON TRIGGER D9_AIUD IS 'registra alteracoes';\n",
       "INSERT INTO D9 VALUES (1, 0);\nINSERT INTO D9 VALUES (2, 0);\n",
       "SELECT 'D9=' || (SELECT COUNT(*) FROM D9) || '/' || (SELECT COUNT(*) FROM D9_LOG) || '/'\n"
       "  || (SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'D9_AIUD' AND RDB$RELATION_NAME = 'D9_LOG')\n"
       "  || '/' || CAST(RDB$DESCRIPTION AS VARCHAR(40)) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'D9_AIUD';\n",
       "D9=2/2/1/registra alteracoes"},
      // The computed column, an index and a view are dropped and made again:
      // each keeps its description, the view its grant.
      {"computed column, index and view with descriptions made again",
       "CREATE TABLE D10 (ID INTEGER, PRECO NUMERIC(15,2), DOBRO COMPUTED BY (PRECO * 2));\n"
       "COMMENT ON COLUMN D10.DOBRO IS 'o dobro do preco';\n"
       "CREATE INDEX IX_D10 ON D10 (PRECO);\nCOMMENT ON INDEX IX_D10 IS 'por preco';\n"
       "CREATE VIEW D10_V (ID, P) AS SELECT ID, PRECO FROM D10 WHERE ID > 0;\n"
       "COMMENT ON VIEW D10_V IS 'precos';\nCOMMENT ON COLUMN D10_V.P IS 'o preco';\n"
       "GRANT SELECT ON D10_V TO PUBLIC;\n",
       "CREATE TABLE D10 (ID INTEGER, PRECO NUMERIC(15,2), DOBRO COMPUTED BY (PRECO + PRECO));\n"
       "COMMENT ON COLUMN D10.DOBRO IS 'o dobro do preco';\n"
       "CREATE INDEX IX_D10 ON D10 (ID);\nCOMMENT ON INDEX IX_D10 IS 'por preco';\n"
       "CREATE VIEW D10_V (ID, P) AS SELECT ID, PRECO FROM D10;\n"
       "COMMENT ON VIEW D10_V IS 'precos';\nCOMMENT ON COLUMN D10_V.P IS 'o preco';\n"
       "GRANT SELECT ON D10_V TO PUBLIC;\n",
       "INSERT INTO D10 (ID, PRECO) VALUES (1, 2.5);\nINSERT INTO D10 (ID, PRECO) VALUES (2, 4);\n",
       "SELECT 'D10=' || (SELECT COUNT(*) FROM D10) || '/' || (SELECT DOBRO FROM D10 WHERE ID = 1) || '/'\n"
       "  || CAST(RDB$DESCRIPTION AS VARCHAR(40)) FROM RDB$RELATION_FIELDS\n"
       "  WHERE RDB$RELATION_NAME = 'D10' AND RDB$FIELD_NAME = 'DOBRO';\n",
       "D10=2/5.00/o dobro do preco"},
      // The sequence is created past the keys the table holds, so the next
      // insert that the trigger numbers finds a free key.
      {"missing sequence and its trigger over a table with rows",
       "CREATE TABLE D11 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));\nCREATE SEQUENCE GEN_D11;\n"
       "SET TERM ^ ;\nCREATE TRIGGER D11_BI FOR D11 ACTIVE BEFORE INSERT POSITION 0 AS\n"
       "BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_D11, 1); END^\nSET TERM ; ^\n",
       "CREATE TABLE D11 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20));\n",
       "INSERT INTO D11 VALUES (1, 'a');\nINSERT INTO D11 VALUES (2, 'b');\nINSERT INTO D11 VALUES (7, 'c');\n",
       "INSERT INTO D11 (NOME) VALUES ('novo');\nCOMMIT;\n"
       "SELECT 'D11=' || COUNT(*) || '/' || MAX(ID) FROM D11;\n",
       "D11=4/8"},
      // The reference placed the computed column before the columns it reads.
      {"new computed column placed before the new columns it reads",
       "CREATE TABLE D12 (ID INTEGER, PRECO NUMERIC(15,2), QTD INTEGER);\n"
       "ALTER TABLE D12 ADD TOTAL COMPUTED BY (PRECO * QTD);\nALTER TABLE D12 ALTER COLUMN TOTAL POSITION 2;\n"
       "CREATE TABLE D12N (ID INTEGER, PRECO NUMERIC(15,2));\n"
       "ALTER TABLE D12N ADD TOTAL COMPUTED BY (PRECO * 3);\nALTER TABLE D12N ALTER COLUMN TOTAL POSITION 1;\n",
       "CREATE TABLE D12 (ID INTEGER);\n", "INSERT INTO D12 VALUES (1);\nINSERT INTO D12 VALUES (2);\n",
       "UPDATE D12 SET PRECO = 2, QTD = 3;\nSELECT 'D12=' || COUNT(*) || '/' || MAX(TOTAL) FROM D12;\n",
       "D12=2/6.00"},
      // The reference's phone columns widened: the customer's column follows, its rows kept.
      {"widened phone column",
       "CREATE TABLE D13 (ID INTEGER, FONE VARCHAR(20), CELULAR VARCHAR(20));\n",
       "CREATE TABLE D13 (ID INTEGER, FONE VARCHAR(14), CELULAR VARCHAR(14));\n",
       "INSERT INTO D13 VALUES (1, '(11)5555-1234', '(11)95555-1234');\n",
       "UPDATE D13 SET CELULAR = '+55 (11) 95555-1234' WHERE ID = 1;\n"
       "SELECT 'D13=' || FONE || '/' || CELULAR FROM D13;\n",
       "D13=(11)5555-1234/+55 (11) 95555-1234"},
      {"phone columns widened for a nine-digit mobile",
       "CREATE TABLE D14 (ID INTEGER, TEL VARCHAR(15), TELRES CHAR(15));\n",
       "CREATE TABLE D14 (ID INTEGER, TEL VARCHAR(13), TELRES CHAR(13));\n",
       "INSERT INTO D14 VALUES (1, '(19) 3333-444', '(19) 3333-444');\n",
       "UPDATE D14 SET TEL = '(19) 99999-8888', TELRES = '(19) 3333-4444';\n"
       "SELECT 'D14=' || TEL || '/' || TRIM(TELRES) FROM D14;\n",
       "D14=(19) 99999-8888/(19) 3333-4444"},
      // Only the computed column is made again: its own grant comes back with
      // it, while a grant on a column of the same name of another table,
      // which the reference lacks, is revoked.
      {"grant on a computed column made again",
       "CREATE TABLE D15 (ID INTEGER, PRECO NUMERIC(15,2), TOTAL COMPUTED BY (PRECO * 2));\n"
       "CREATE TABLE D15B (ID INTEGER, TOTAL INTEGER);\nGRANT UPDATE (TOTAL) ON D15 TO PUBLIC;\n",
       "CREATE TABLE D15 (ID INTEGER, PRECO NUMERIC(15,2), TOTAL COMPUTED BY (PRECO + PRECO));\n"
       "CREATE TABLE D15B (ID INTEGER, TOTAL INTEGER);\nGRANT UPDATE (TOTAL) ON D15 TO PUBLIC;\n"
       "GRANT UPDATE (TOTAL) ON D15B TO PUBLIC;\n",
       "INSERT INTO D15 (ID, PRECO) VALUES (1, 3);\n",
       "SELECT 'D15=' || (SELECT TOTAL FROM D15) || '/' || (SELECT COUNT(*) FROM RDB$USER_PRIVILEGES\n"
       "  WHERE RDB$USER = 'PUBLIC' AND RDB$RELATION_NAME = 'D15' AND RDB$FIELD_NAME = 'TOTAL') || '/'\n"
       "  || (SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'PUBLIC' AND RDB$RELATION_NAME = 'D15B')\n"
       "  FROM RDB$DATABASE;\n",
       "D15=6.00/1/0"},
      // Computed columns that read each other, the reader placed first: each
      // is made after the one it reads, new or made again.
      {"computed columns reading computed columns",
       "CREATE TABLE D16 (ID INTEGER, PRECO NUMERIC(15,2), QTD INTEGER);\n"
       "ALTER TABLE D16 ADD BRUTO COMPUTED BY (PRECO * QTD);\nALTER TABLE D16 ADD LIQUIDO COMPUTED BY (BRUTO - 1);\n"
       "ALTER TABLE D16 ALTER COLUMN LIQUIDO POSITION 2;\n"
       "CREATE TABLE D16R (ID INTEGER, PRECO NUMERIC(15,2), QTD INTEGER);\n"
       "ALTER TABLE D16R ADD BRUTO COMPUTED BY (PRECO * QTD);\nALTER TABLE D16R ADD LIQUIDO COMPUTED BY (BRUTO - 1);\n"
       "ALTER TABLE D16R ALTER COLUMN LIQUIDO POSITION 2;\n",
       "CREATE TABLE D16 (ID INTEGER, PRECO NUMERIC(15,2), QTD INTEGER);\n"
       "CREATE TABLE D16R (ID INTEGER, PRECO NUMERIC(15,2), QTD INTEGER);\n"
       "ALTER TABLE D16R ADD BRUTO COMPUTED BY (PRECO + QTD);\nALTER TABLE D16R ADD LIQUIDO COMPUTED BY (BRUTO - 2);\n",
       "INSERT INTO D16 VALUES (1, 10, 2);\nINSERT INTO D16R VALUES (1, 10, 2);\n",
       "SELECT 'D16=' || (SELECT LIQUIDO FROM D16) || '/' || (SELECT LIQUIDO FROM D16R) FROM RDB$DATABASE;\n",
       "D16=19.00/19.00"},
  };
  return cases;
}

// The cases' scripts joined for one database.
inline std::string DriftScript(const char* DriftCase::*part) {
  // The argument is a pointer to a member, which lets one function build all the scripts:
  // DriftScript(&DriftCase::customer) gives the structures and DriftScript(&DriftCase::rows) the
  // inserts, case by case in list order.
  std::string s;
  // Nothing is put between the pieces and an empty one adds nothing. A null pointer is not
  // allowed, because appending it to a string is undefined; a case without rows uses an empty text
  // instead.
  for (const DriftCase& c : DriftCases()) s += c.*part;
  // isql commits DDL by itself by default, but inserted rows wait in an open transaction until
  // this COMMIT, so the data is in place for whoever opens the database next.
  return s + "COMMIT;\n";
}

}  // namespace updater_test
