// Shared helpers of the Mardo controller tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controllers/mardo/frame/mardo_frame.hpp"

namespace mardo_test {

// The folder tree every test of this binary runs in: <root>/work is the
// working folder, <root> its parent, where configuration files are looked for.
const std::filesystem::path& root_dir();
const std::filesystem::path& work_dir();

void write_file(const std::filesystem::path& p, const std::string& text);
std::string read_file(const std::filesystem::path& p);
// Removes the configuration files of the parent folder and the logs of the
// working folder.
void clean_files();

// Inputs of a made-up plant (83 values) and the entry's parameters.
std::vector<double> sample_inputs();
std::vector<double> entry_params(double time, double open_log, double cfg = 999, double log_to_file = 0);

// A zeroed state buffer as the case reserves it.
inline std::vector<std::int32_t> state_buffer() { return std::vector<std::int32_t>(100000, 0); }
// A copy of the instance block held in a state buffer.
std::unique_ptr<korva::mardo::MardoInstanceBlock> block_of(const std::vector<std::int32_t>& buf);

// A fresh heap block with the default image and settings, as a new instance
// has them before its first configuration read.
std::unique_ptr<korva::mardo::MardoInstanceBlock> default_block();

}  // namespace mardo_test
