// The iPod models by model number, and what each kind of device needs of its database.
//
// Whether a database shows up on a device is decided by the model: the full-size iPods of the
// 1st to 5th generation (the late-2006 one included), the minis and the nano of the 1st and 2nd
// generation read a plain database; the classics (the 6th and 7th full-size generations) and the
// nano of the 3rd and 4th generation need a signature keyed to the device (hash58), the nano of
// the 5th generation another (hash72), the nano of the 6th and 7th generation a third (hashAB);
// shuffles play from iTunesSD, not from the database.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halyard::device {

// DeviceInfo.family.
enum class Family : std::uint32_t {
  Unknown = 0,
  Ipod = 1,     // the full-size line, classics included (generations 1 to 7)
  Mini = 2,     // generations 1 and 2
  Nano = 3,     // generations 1 to 7
  Shuffle = 4,  // generations 1 to 4
};

// DeviceInfo.signature.
enum class Signature : std::uint32_t {
  None = 0,
  Hash58 = 1,
  Hash72 = 2,
  HashAb = 3,
  Shuffle = 4,  // plays from iTunesSD
  Unknown = 0xFFFFFFFFu,
};

struct Model {
  std::string_view number;  // four characters: the model number without its first letter
  Family family;
  std::uint32_t generation;
  std::string_view line;       // "iPod classic", "iPod nano", ...
  std::string_view capacity;   // "160 GB"
  std::string_view colour;     // empty where the model came in one colour only
  std::uint32_t musicFolders;  // F00, F01, ... that desktop software makes on it
};

// What a family and generation needs beside the music files.
struct Needs {
  Signature signature;
  bool video;  // plays video
  // Reads only the compressed database and its SQLite files, whatever hash its SysInfoExtended
  // names (the nano of the 5th generation states DBVersion 3).
  bool compressedDatabase = false;
};

// A kind of device as its SysInfoExtended FamilyID (and, where one FamilyID covers two
// generations, its UpdaterFamilyID) names it, without the model number that would also give the
// capacity and colour.
struct Kind {
  std::uint32_t familyId;
  std::uint32_t updaterFamilyId;  // 0: any
  Family family;
  std::uint32_t generation;  // 0: the FamilyID does not tell
  std::string_view line;     // "iPod classic", "iPod nano", ...
};

// The model that a stated number names, its first letter ignored (xB147, MB147 and PB147 are one
// model) and letters compared without regard to case; what follows the four characters (a
// region code such as LL/A) is ignored too. Null for a number that is not in the table.
[[nodiscard]] const Model* FindModel(std::string_view stated);

// The kind that a FamilyID names, refined by the UpdaterFamilyID where the table tells two
// generations apart by it. Null for a FamilyID that is not in the table.
[[nodiscard]] const Kind* FindKind(std::uint32_t familyId, std::uint32_t updaterFamilyId);

// The needs of a family and generation; signature Unknown and no video for one the table does not
// hold.
[[nodiscard]] Needs NeedsOf(Family family, std::uint32_t generation);

// The signature that a SysInfoExtended DBVersion names; none for a version without a known
// meaning.
[[nodiscard]] std::optional<Signature> SignatureOfDbVersion(std::uint32_t dbVersion);

// "iPod classic 160 GB black (7th generation)".
[[nodiscard]] std::string ModelName(const Model& model);

// "iPod nano (7th generation)"; "iPod mini" when the generation is not known.
[[nodiscard]] std::string KindName(const Kind& kind);

// Every row, for checks of the table itself.
[[nodiscard]] std::span<const Model> AllModels();

}  // namespace halyard::device
