#pragma once
// SIGTERM and SIGINT heard by the updater: the platform's watch, shared with the issuer.
#include "platform/util/stop_signals.h"

namespace updater {

using platform::util::BlockStopSignals;
using platform::util::TStopSignalWatch;

}  // namespace updater
