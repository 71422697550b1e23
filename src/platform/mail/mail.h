#pragma once
// The mail component as the document components use it: one message at a
// time, filled and then sent. The SMTP implementation lives beside this interface.
#include <string>

#include "platform/util/component_links.h"

namespace platform::mail {

class TVAZaMail : public platform::util::TComponent {
public:
  ~TVAZaMail() override = default;
  virtual void Clear() = 0;
  virtual void AddAddress(const std::string& address, const std::string& name = "") = 0;
  virtual void AddCC(const std::string& address) = 0;
  virtual void AddBCC(const std::string& address) = 0;
  virtual void AddReplyTo(const std::string& address) = 0;
  virtual void SetSubject(const std::string& subject) = 0;
  virtual void SetBody(const std::string& html) = 0;
  virtual void SetAltBody(const std::string& text) = 0;
  virtual void ClearAttachments() = 0;
  virtual void AddAttachment(const std::string& data, const std::string& fileName) = 0;  // bytes in memory
  virtual void AddAttachmentFile(const std::string& path) = 0;
  // Raises on failure.
  virtual void Send() = 0;
};

}  // namespace platform::mail
