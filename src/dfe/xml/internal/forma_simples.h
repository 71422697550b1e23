#pragma once
// The one form of XML text the text reader searches: start tags with one
// blank before each quoted attribute and none before ">" or "/>", names
// without prefixes, no comments, processing instructions, CDATA sections or
// character references beyond decimal ones, LF line ends and UTF-8. Any well-formed text is brought to it, so that every way of writing
// the same document reads the same.
#include <string>

namespace dfe::internal {

// `texto` brought to that form; false when it was in it already (the usual
// case, one pass). A text that cannot be parsed keeps its characters, its
// line ends made LF, for the tolerant reading it always had.
bool FormaSimples(std::string& texto);

}  // namespace dfe::internal
