/*
 * Each entry point stores the message through the subclass's LogMessage before calling the
 * subscriber, so a subscriber reading TLogToList's list already finds that message there.
 */
#include "uLogger.h"

void TLogBase::Message(TLogSeverity ASeverity, const std::string& AMessage) {
  const TDateTime time = Now();
  LogMessage(ASeverity, AMessage, time);
  if (fOnLogMessage) fOnLogMessage(this, time, ASeverity, AMessage);
}

void TLogBase::MessageStrings(TLogSeverity ASeverity, const std::vector<std::string>& AMessage) {
  const TDateTime time = Now();
  for (const auto& line : AMessage) {
    LogMessage(ASeverity, line, time);
    if (fOnLogMessage) fOnLogMessage(this, time, ASeverity, line);
  }
}

void TLogBase::Replay(const TLogMessage& AMessage) {
  LogMessage(AMessage.Severity, AMessage.Message, AMessage.Timestamp);
  if (fOnLogMessage) fOnLogMessage(this, AMessage.Timestamp, AMessage.Severity, AMessage.Message);
}

void TLogToList::LogMessage(TLogSeverity ASeverity, const std::string& AMessage, TDateTime ATimeStamp) {
  // Entries stay in call order, not time order: a replayed message keeps its older timestamp after
  // newer entries.
  fMessages.push_back({ATimeStamp, ASeverity, AMessage});
}
