// One command on one board, and the commands that need none: the port
// opened, the board identified, the operation run through the engine, and
// the outcome with its result line and the record's facts. Every byte the
// board gets is the engine's.
#pragma once

#include <string>

#include "engine/session.h"
#include "platform/file_store.h"
#include "station/job.h"
#include "zevctl/board_watch.h"
#include "zevctl/input.h"
#include "zevctl/outcome.h"
#include "zevctl/request.h"

namespace zev::ctl {

// `output` is the file read and convert write, or verify's --diff (created
// before the board is asked, committed when complete); nullptr for the
// other commands.
Outcome RunOnBoard(const Request& request, const std::string& port, const Input& input,
                   engine::Session& session, BoardWatch& watch, OutputFile* output);

// A station's part: the job's steps on one board, from one identification,
// with the image as patched for the part (`input.eprom` for an EPROM). The
// board must be the job's model when it names one, and report the job's
// EPROM type.
struct PartPlan {
  const station::Job& job;
  const Input& input;
  Micros timeout = 0;
};

Outcome RunPartOnBoard(const PartPlan& plan, const std::string& port, engine::Session& session,
                       BoardWatch& watch);

// convert with --model, and check.
Outcome RunWithoutBoard(const Request& request, const Input& input, OutputFile* output);

}  // namespace zev::ctl
