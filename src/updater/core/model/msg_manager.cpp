/*
 * Collects the messages of a run in arrival order and passes user-interface calls to two
 * process-wide handlers. The Add methods supply defaults for what their caller lacks and end in
 * Append, while counts and the error summary are worked out from the list on demand. A mutex
 * guards the handlers but not the message list, so two threads must not fill one manager at once.
 */
#include "updater/core/model/msg_manager.h"

#include <iostream>
#include <mutex>

namespace updater {

void TMsgManager::AddMsg(const std::string& aMsg, TMsgType aMsgType, const TDbObj* aObj) {
  AddObjMsg(aMsg, aObj, 0, 0, aMsgType);
}

void TMsgManager::AddScriptMsg(const std::string& aMsg, const std::string& aFileName, int aPosX,
                               int aPosY, TMsgType aMsgType) {
  Append(aMsg, aMsgType, aFileName, aPosX, aPosY, nullptr);
}

void TMsgManager::AddObjMsg(const std::string& aMsg, const TDbObj* aObj, int aPosX, int aPosY,
                            TMsgType aMsgType) {
  Append(aMsg, aMsgType, {}, aPosX, aPosY, aObj);
}

void TMsgManager::Append(const std::string& aMsg, TMsgType aMsgType, const std::string& aFileName, int aPosX,
                         int aPosY, const TDbObj* aObj) {
  messages_.push_back(std::make_unique<TMsgData>(TMsgData{aMsg, aMsgType, aFileName, aPosX, aPosY, aObj}));
}

void TMsgManager::CopyFrom(const TMsgManager* aMsgMngr) {
  // Appending to the vector being walked would invalidate the loop's iterators, so copying from
  // itself does nothing, as does a null source.
  if (!aMsgMngr || aMsgMngr == this) return;
  for (const auto& m : aMsgMngr->messages_) messages_.push_back(std::make_unique<TMsgData>(*m));
}

std::string TMsgManager::ErrSummary() const {
  std::string s;
  for (const auto& m : messages_) {
    if (m->MsgType != TMsgType::mt_Err) continue;
    // The break goes before a text, not after it, so errors "a" and "b" with a warning between
    // them give "a", CRLF, "b" with no trailing break.
    if (!s.empty()) s += "\r\n";
    s += m->Msg;
  }
  return s;
}

int TMsgManager::Count(TMsgType t) const {
  int n = 0;
  for (const auto& m : messages_) n += m->MsgType == t;
  return n;
}

namespace {
std::mutex& HandlerMutex() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& ShowHandler() {
  static std::function<void(const std::string&)> h;
  return h;
}
std::function<void()>& ProcessHandler() {
  static std::function<void()> h;
  return h;
}
}  // namespace

void SetShowMessageHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> g(HandlerMutex());
  ShowHandler() = std::move(handler);
}

void SetProcessMessagesHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> g(HandlerMutex());
  ProcessHandler() = std::move(handler);
}

void DoShowMessage(const std::string& text) {
  std::function<void(const std::string&)> h;
  {
    // The handler is copied under the lock and called after its release, so an open box does not
    // block the mutex and a handler may itself install another.
    std::lock_guard<std::mutex> g(HandlerMutex());
    h = ShowHandler();
  }
  if (h)
    h(text);
  else
    std::cerr << text << '\n';
}

void DoProcessMessages() {
  std::function<void()> h;
  {
    std::lock_guard<std::mutex> g(HandlerMutex());
    h = ProcessHandler();
  }
  if (h) h();
}

}  // namespace updater
