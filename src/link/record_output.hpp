// The record output writer's entries: with the option "-outtype bin" the
// run's output channels and display values go to a record output file
// written through a record-file library loaded at run time.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// One channel-definition line of the map file (512 characters).
void outfile_define(const std::string& text, int32 length);
// The set-up check of a run that chose the record output, once its map file
// or snapshot is read: the record-file library must load, and a run that
// writes output must have a record writer (the map file's "DATAStruct:"
// lines make it), since otherwise it would record nothing.
void outfile_check_setup();
// One sample of output channel `channel` at `time`.
void outfile_add_sample(int32 channel, f64 value, f64 time);
// One display value of a module.
void outfile_add_graph(int32 id1, int32 id2, f64 value, f64 time, std::string_view name);
// Finishes the record output file of the run just ended (run index not read).
void outfile_finish(int32& run_index);
// Deletes the writer at shutdown.
void destroy_output_writer();

}  // namespace korva
