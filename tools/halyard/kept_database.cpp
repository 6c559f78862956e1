#include "kept_database.h"

#include <system_error>

#include "result_text.h"

namespace halyard::tool {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::optional<fs::path> KeepAsDamaged(const fs::path& file, std::string& error) {
  constexpr int kMostKept = 100;
  for (int n = 1; n <= kMostKept; ++n) {
    fs::path kept = file;
    kept += n == 1 ? std::string(".damaged") : ".damaged." + std::to_string(n);
    std::error_code status;
    if (fs::exists(fs::symlink_status(kept, status))) continue;
    fs::rename(file, kept, status);
    if (status) {
      error = "cannot keep '" + file.string() + "' aside: " + status.message();
      return std::nullopt;
    }
    return kept;
  }
  error =
      "cannot keep '" + file.string() + "' aside: " + std::to_string(kMostKept) + " names taken";
  return std::nullopt;
}

BlankDatabaseOutcome PutBlankDatabase(const fs::path& database,
                                      const std::basic_string<QoChar>& drive,
                                      const std::basic_string<QoChar>& name) {
  BlankDatabaseOutcome outcome;
  fs::path backup = database;
  backup += ".bak";
  std::vector<std::pair<fs::path, fs::path>> moved;  // from, to
  // Puts what was kept aside back, the backup first, should the blank database not be made.
  const auto putBack = [&] {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      std::error_code ignored;
      fs::rename(it->second, it->first, ignored);
    }
    outcome.keptAs.clear();
  };
  for (const fs::path& old : {database, backup}) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(old, error))) continue;
    const auto kept = KeepAsDamaged(old, outcome.error);
    if (!kept) {
      putBack();
      return outcome;
    }
    moved.emplace_back(old, *kept);
    outcome.keptAs.push_back(*kept);
  }
  outcome.result = KvInitDevice(drive.c_str(), name.empty() ? nullptr : name.c_str(), nullptr);
  if (outcome.result != QO_RESULT_OK) {
    outcome.error = std::string(ExportName(Export::InitDevice)) + " returned " +
                    std::to_string(outcome.result) + " (" +
                    ResultMeaning(Export::InitDevice, outcome.result) + ")";
    putBack();
    return outcome;
  }
  outcome.written = true;
  return outcome;
}

}  // namespace halyard::tool
