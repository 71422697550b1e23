#pragma once
// An ask/inform service with scripted answers that records what it was asked to show.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "data/user_prompts.h"

namespace data_test {

struct ScriptedUI : data::TAskInform {
  std::deque<std::string> answers;  // AskText answers, in order; "" = cancelled
  std::vector<std::string> shown;    // "title|text|details" of every message
  std::vector<std::string> status;   // status window texts ("" = closed)
  bool Ask(const std::string& text, const std::string& title) override {
    shown.push_back(title + "|" + text);
    return true;
  }
  void Inform(const std::string& text, const std::string& title, data::TDialogKind, const std::string& details) override {
    shown.push_back(title + "|" + text + "|" + details);
  }
  std::optional<std::string> AskText(const std::string& prompt, const std::string& title, bool) override {
    shown.push_back(title + "|" + prompt);
    if (answers.empty() || answers.front().empty()) {
      if (!answers.empty()) answers.pop_front();
      return std::nullopt;
    }
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowStatus(const std::string& text) override { status.push_back(text); }
  void HideStatus() override { status.push_back(""); }
};

}  // namespace data_test
