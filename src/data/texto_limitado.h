#pragma once
// An ask/inform service whose typed answers can be held to a length while
// typing (the first start's user name). Services without it are asked
// plainly and the answer is checked afterwards.
#include <optional>
#include <string>

namespace data {

class ITextoLimitado {
public:
  virtual ~ITextoLimitado() = default;
  // As TAskInform::AskText, with a box that takes at most `maxLength` characters.
  virtual std::optional<std::string> AskTextMax(const std::string& prompt, const std::string& title, bool secret,
                                                int maxLength) = 0;
};

}  // namespace data
