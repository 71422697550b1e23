#pragma once
// The messages of one run of an executor, extractor, parser or comparer, and
// the two user-interface helpers they call: a message box and an event yield.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace updater {

class TDbObj;

enum class TMsgType { mt_Inf, mt_Wrn, mt_Err };

struct TMsgData {
  std::string Msg;
  TMsgType MsgType = TMsgType::mt_Inf;
  std::string FileName;
  int PosX = 0, PosY = 0;
  const TDbObj* Obj = nullptr;  // not owned; a copy keeps only the pointer

  void Assign(const TMsgData& o) { *this = o; }
};

class TMsgManager {
public:
  const std::vector<std::unique_ptr<TMsgData>>& Messages() const { return messages_; }

  void AddMsg(const std::string& aMsg, TMsgType aMsgType, const TDbObj* aObj = nullptr);
  void AddScriptMsg(const std::string& aMsg, const std::string& aFileName, int aPosX, int aPosY,
                    TMsgType aMsgType);
  void AddObjMsg(const std::string& aMsg, const TDbObj* aObj, int aPosX, int aPosY, TMsgType aMsgType);
  void Clear() { messages_.clear(); }
  void CopyFrom(const TMsgManager* aMsgMngr);
  // Every error text in order, joined by line breaks.
  std::string ErrSummary() const;

  bool IsErr() const { return Count(TMsgType::mt_Err) > 0; }
  bool IsWrn() const { return Count(TMsgType::mt_Wrn) > 0; }
  bool IsInf() const { return Count(TMsgType::mt_Inf) > 0; }
  bool IsMsg() const { return !messages_.empty(); }
  int ErrCount() const { return Count(TMsgType::mt_Err); }
  int WrnCount() const { return Count(TMsgType::mt_Wrn); }
  int InfCount() const { return Count(TMsgType::mt_Inf); }
  int MsgCount() const { return static_cast<int>(messages_.size()); }

private:
  int Count(TMsgType t) const;
  void Append(const std::string& aMsg, TMsgType aMsgType, const std::string& aFileName, int aPosX, int aPosY,
              const TDbObj* aObj);
  std::vector<std::unique_ptr<TMsgData>> messages_;
};

// Shows a text to the user in a modal box; from a worker thread the box opens on
// the user-interface thread and the worker waits until it is closed. The window
// installs the handler; without one the text goes to the standard error.
void DoShowMessage(const std::string& text);
// Lets the user interface process pending events; nothing on a worker thread.
void DoProcessMessages();

void SetShowMessageHandler(std::function<void(const std::string&)> handler);
void SetProcessMessagesHandler(std::function<void()> handler);

}  // namespace updater
