#pragma once
// Report templates read at run time: the period and trip reports keep their
// layout in a file of the program's `Report` folder, in a small XML band
// description of our own, and the program hands them named datasets and
// variables. A template only places values: it names the fields and
// variables it shows and never computes anything, so whatever a row holds
// is printed as text.
//
//   <report title="..." paper="A4" orientation="landscape|portrait" margin="10">
//     <title height="..">       controls, on the first page only
//     <pageheader height="..">  controls, on top of every page
//     <columnheader height="..">controls, on every page below the headers
//     <data dataset="Name">     the dataset's rows, in the order of the file
//       <header height="..">    once before the rows
//       <group field="F">       outer groups first: printed when F changes
//         <header height=".."/> <footer height=".."/>
//       </group>
//       <row height="..">       once per row
//       <footer height="..">    once after the rows
//     </data>
//     <summary height="..">     once after everything
//     <pagefooter height="..">  at the foot of every page
//   </report>
//
// Controls (positions and sizes in template pixels, 96 per inch, as the
// engine): <text>literal</text>, <field name="F"/>, <variable name="V"/>,
// <today/> (the date of printing), <page prefix="Página : "/>, <line/> and
// <box/>. Texts take align="left|center|right", size (points), bold="yes",
// italic="yes", color="#RRGGBB"; fields take format="text|integer|number|date"
// and decimals (numbers print with a decimal comma and "." between
// thousands, dates as dd/mm/yyyy). A <when field="F" equals="value"
// color=".." background=".."/> inside a control or a row changes its colour
// for the rows whose field holds that value; inside a row, hide="yes" leaves
// such rows out.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QVariant>

#include "platform/report/report.h"

namespace platform::report {

// Rows handed to a template under a name: the field names and, per row,
// one value per field (null prints as nothing).
struct TTemplateDataset {
  std::vector<std::string> Fields;
  std::vector<std::vector<QVariant>> Rows;
  int FieldIndex(std::string_view name) const;  // -1 when unknown (names without regard to case)
};

// The file `name` in the `Report` folder of `programFolder`, the name
// matched without regard to case; empty when there is none.
std::string TemplatePath(const std::string& programFolder, const std::string& name);

class TTemplateReport {
public:
  TTemplateReport();
  ~TTemplateReport();
  TTemplateReport(const TTemplateReport&) = delete;
  TTemplateReport& operator=(const TTemplateReport&) = delete;

  // Reads a template; a file that is not one raises EReportError naming the
  // file, the line and what is wrong.
  void LoadFromFile(const std::string& path);
  void LoadFromText(std::string_view xml, const std::string& origin = "template");

  void SetDataset(const std::string& name, TTemplateDataset data);
  void SetVariable(const std::string& name, std::string value);
  // Datasets the template names that were not handed to it print no rows.
  std::vector<std::string> DatasetNames() const;

  // The engine's report laid out from the template and the data (rebuilt on each call).
  TReport& Build();
  int Prepare() { return Build().Prepare(); }
  void Preview();
  void Print();
  void ExportPDF(const std::string& fileName, const std::string& title = {});

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The text a value prints as in a field of the given format and decimals.
std::string FormatTemplateValue(const QVariant& v, std::string_view format, int decimals);

}  // namespace platform::report
