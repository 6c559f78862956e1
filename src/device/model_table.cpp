#include "device/model_table.h"

#include <iterator>

namespace halyard::device {
namespace {

using F = Family;

// Model numbers, capacities and colours as the public model lists give them: the device maker's
// support article "Identify your iPod model" and Wikipedia's "List of iPod models"; the music
// folder counts (what the desktop software makes on a restored device, which grows with the
// capacity) as libgpod's public model table (src/itdb_device.c) records them. A number is stated
// with a first letter that varies (M for retail, P for replacement, x in SysInfo), so the table
// keeps the four characters after it.
constexpr Model kModels[] = {
    // Full-size iPods. 1st generation (2001, scroll wheel), 2nd (2002, touch wheel).
    {"8513", F::Ipod, 1, "iPod", "5 GB", "", 20},
    {"8541", F::Ipod, 1, "iPod", "5 GB", "", 20},
    {"8697", F::Ipod, 1, "iPod", "5 GB", "", 20},
    {"8709", F::Ipod, 1, "iPod", "10 GB", "", 20},
    {"8737", F::Ipod, 2, "iPod", "10 GB", "", 20},
    {"8740", F::Ipod, 2, "iPod", "10 GB", "", 20},
    {"8738", F::Ipod, 2, "iPod", "20 GB", "", 20},
    {"8741", F::Ipod, 2, "iPod", "20 GB", "", 20},
    // 3rd generation (2003, dock connector).
    {"8976", F::Ipod, 3, "iPod", "10 GB", "", 20},
    {"8946", F::Ipod, 3, "iPod", "15 GB", "", 20},
    {"9460", F::Ipod, 3, "iPod", "15 GB", "", 20},
    {"9244", F::Ipod, 3, "iPod", "20 GB", "", 20},
    {"8948", F::Ipod, 3, "iPod", "30 GB", "", 20},
    {"9245", F::Ipod, 3, "iPod", "40 GB", "", 20},
    // 4th generation (2004, click wheel), with the photo and colour-display models of 2004-2005.
    {"9282", F::Ipod, 4, "iPod", "20 GB", "", 50},
    {"9268", F::Ipod, 4, "iPod", "40 GB", "", 50},
    {"9787", F::Ipod, 4, "iPod U2 Special Edition", "20 GB", "", 50},
    {"E436", F::Ipod, 4, "iPod (HP)", "40 GB", "", 50},
    {"9829", F::Ipod, 4, "iPod photo", "30 GB", "", 50},
    {"9585", F::Ipod, 4, "iPod photo", "40 GB", "", 50},
    {"9830", F::Ipod, 4, "iPod photo", "60 GB", "", 50},
    {"9586", F::Ipod, 4, "iPod photo", "60 GB", "", 50},
    {"S492", F::Ipod, 4, "iPod photo (HP)", "30 GB", "", 50},
    {"A079", F::Ipod, 4, "iPod with color display", "20 GB", "", 50},
    {"A127", F::Ipod, 4, "iPod U2 Special Edition with color display", "20 GB", "", 50},
    // 5th generation (2005, video), and its late-2006 revision.
    {"A002", F::Ipod, 5, "iPod with video", "30 GB", "white", 50},
    {"A146", F::Ipod, 5, "iPod with video", "30 GB", "black", 50},
    {"A003", F::Ipod, 5, "iPod with video", "60 GB", "white", 50},
    {"A147", F::Ipod, 5, "iPod with video", "60 GB", "black", 50},
    {"A452", F::Ipod, 5, "iPod with video U2 Special Edition", "30 GB", "", 50},
    {"A444", F::Ipod, 5, "iPod with video", "30 GB", "white", 50},
    {"A446", F::Ipod, 5, "iPod with video", "30 GB", "black", 50},
    {"A448", F::Ipod, 5, "iPod with video", "80 GB", "white", 50},
    {"A450", F::Ipod, 5, "iPod with video", "80 GB", "black", 50},
    {"A664", F::Ipod, 5, "iPod with video U2 Special Edition", "30 GB", "", 50},
    // The classics: 6th generation (2007, and the 120 GB of 2008), 7th (2009).
    {"B029", F::Ipod, 6, "iPod classic", "80 GB", "silver", 50},
    {"B147", F::Ipod, 6, "iPod classic", "80 GB", "black", 50},
    {"B145", F::Ipod, 6, "iPod classic", "160 GB", "silver", 50},
    {"B150", F::Ipod, 6, "iPod classic", "160 GB", "black", 50},
    {"B562", F::Ipod, 6, "iPod classic", "120 GB", "silver", 50},
    {"B565", F::Ipod, 6, "iPod classic", "120 GB", "black", 50},
    {"C293", F::Ipod, 7, "iPod classic", "160 GB", "silver", 50},
    {"C297", F::Ipod, 7, "iPod classic", "160 GB", "black", 50},

    // iPod mini: 1st generation (2004), 2nd (2005).
    {"9160", F::Mini, 1, "iPod mini", "4 GB", "silver", 6},
    {"9436", F::Mini, 1, "iPod mini", "4 GB", "blue", 6},
    {"9435", F::Mini, 1, "iPod mini", "4 GB", "pink", 6},
    {"9434", F::Mini, 1, "iPod mini", "4 GB", "green", 6},
    {"9437", F::Mini, 1, "iPod mini", "4 GB", "gold", 6},
    {"9800", F::Mini, 2, "iPod mini", "4 GB", "silver", 6},
    {"9802", F::Mini, 2, "iPod mini", "4 GB", "blue", 6},
    {"9804", F::Mini, 2, "iPod mini", "4 GB", "pink", 6},
    {"9806", F::Mini, 2, "iPod mini", "4 GB", "green", 6},
    {"9801", F::Mini, 2, "iPod mini", "6 GB", "silver", 20},
    {"9803", F::Mini, 2, "iPod mini", "6 GB", "blue", 20},
    {"9805", F::Mini, 2, "iPod mini", "6 GB", "pink", 20},
    {"9807", F::Mini, 2, "iPod mini", "6 GB", "green", 20},

    // iPod nano. 1st generation (2005).
    {"A350", F::Nano, 1, "iPod nano", "1 GB", "white", 3},
    {"A352", F::Nano, 1, "iPod nano", "1 GB", "black", 3},
    {"A004", F::Nano, 1, "iPod nano", "2 GB", "white", 3},
    {"A099", F::Nano, 1, "iPod nano", "2 GB", "black", 3},
    {"A005", F::Nano, 1, "iPod nano", "4 GB", "white", 6},
    {"A107", F::Nano, 1, "iPod nano", "4 GB", "black", 6},
    // 2nd generation (2006).
    {"A477", F::Nano, 2, "iPod nano", "2 GB", "silver", 3},
    {"A426", F::Nano, 2, "iPod nano", "4 GB", "silver", 6},
    {"A428", F::Nano, 2, "iPod nano", "4 GB", "blue", 6},
    {"A487", F::Nano, 2, "iPod nano", "4 GB", "green", 6},
    {"A489", F::Nano, 2, "iPod nano", "4 GB", "pink", 6},
    {"A725", F::Nano, 2, "iPod nano", "4 GB", "red", 6},
    {"A726", F::Nano, 2, "iPod nano", "8 GB", "red", 6},
    {"A497", F::Nano, 2, "iPod nano", "8 GB", "black", 14},
    // 3rd generation (2007, video).
    {"A978", F::Nano, 3, "iPod nano", "4 GB", "silver", 6},
    {"A980", F::Nano, 3, "iPod nano", "8 GB", "silver", 14},
    {"B261", F::Nano, 3, "iPod nano", "8 GB", "black", 14},
    {"B249", F::Nano, 3, "iPod nano", "8 GB", "blue", 14},
    {"B253", F::Nano, 3, "iPod nano", "8 GB", "green", 14},
    {"B257", F::Nano, 3, "iPod nano", "8 GB", "red", 14},
    // 4th generation (2008).
    {"B480", F::Nano, 4, "iPod nano", "4 GB", "silver", 14},
    {"B651", F::Nano, 4, "iPod nano", "4 GB", "blue", 14},
    {"B654", F::Nano, 4, "iPod nano", "4 GB", "pink", 14},
    {"B657", F::Nano, 4, "iPod nano", "4 GB", "purple", 14},
    {"B660", F::Nano, 4, "iPod nano", "4 GB", "orange", 14},
    {"B663", F::Nano, 4, "iPod nano", "4 GB", "green", 14},
    {"B666", F::Nano, 4, "iPod nano", "4 GB", "yellow", 14},
    {"B598", F::Nano, 4, "iPod nano", "8 GB", "silver", 14},
    {"B732", F::Nano, 4, "iPod nano", "8 GB", "blue", 14},
    {"B735", F::Nano, 4, "iPod nano", "8 GB", "pink", 14},
    {"B739", F::Nano, 4, "iPod nano", "8 GB", "purple", 14},
    {"B742", F::Nano, 4, "iPod nano", "8 GB", "orange", 14},
    {"B745", F::Nano, 4, "iPod nano", "8 GB", "green", 14},
    {"B748", F::Nano, 4, "iPod nano", "8 GB", "yellow", 14},
    {"B751", F::Nano, 4, "iPod nano", "8 GB", "red", 14},
    {"B754", F::Nano, 4, "iPod nano", "8 GB", "black", 14},
    {"B903", F::Nano, 4, "iPod nano", "16 GB", "silver", 14},
    {"B905", F::Nano, 4, "iPod nano", "16 GB", "blue", 14},
    {"B907", F::Nano, 4, "iPod nano", "16 GB", "pink", 14},
    {"B909", F::Nano, 4, "iPod nano", "16 GB", "purple", 14},
    {"B911", F::Nano, 4, "iPod nano", "16 GB", "orange", 14},
    {"B913", F::Nano, 4, "iPod nano", "16 GB", "green", 14},
    {"B915", F::Nano, 4, "iPod nano", "16 GB", "yellow", 14},
    {"B917", F::Nano, 4, "iPod nano", "16 GB", "red", 14},
    {"B918", F::Nano, 4, "iPod nano", "16 GB", "black", 14},
    // 5th generation (2009, camera).
    {"C027", F::Nano, 5, "iPod nano", "8 GB", "silver", 14},
    {"C031", F::Nano, 5, "iPod nano", "8 GB", "black", 14},
    {"C034", F::Nano, 5, "iPod nano", "8 GB", "purple", 14},
    {"C037", F::Nano, 5, "iPod nano", "8 GB", "blue", 14},
    {"C040", F::Nano, 5, "iPod nano", "8 GB", "green", 14},
    {"C043", F::Nano, 5, "iPod nano", "8 GB", "yellow", 14},
    {"C046", F::Nano, 5, "iPod nano", "8 GB", "orange", 14},
    {"C049", F::Nano, 5, "iPod nano", "8 GB", "red", 14},
    {"C050", F::Nano, 5, "iPod nano", "8 GB", "pink", 14},
    {"C060", F::Nano, 5, "iPod nano", "16 GB", "silver", 14},
    {"C062", F::Nano, 5, "iPod nano", "16 GB", "black", 14},
    {"C064", F::Nano, 5, "iPod nano", "16 GB", "purple", 14},
    {"C066", F::Nano, 5, "iPod nano", "16 GB", "blue", 14},
    {"C068", F::Nano, 5, "iPod nano", "16 GB", "green", 14},
    {"C070", F::Nano, 5, "iPod nano", "16 GB", "yellow", 14},
    {"C072", F::Nano, 5, "iPod nano", "16 GB", "orange", 14},
    {"C074", F::Nano, 5, "iPod nano", "16 GB", "red", 14},
    {"C075", F::Nano, 5, "iPod nano", "16 GB", "pink", 14},
    // 6th generation (2010, touch screen).
    {"C525", F::Nano, 6, "iPod nano", "8 GB", "silver", 14},
    {"C688", F::Nano, 6, "iPod nano", "8 GB", "graphite", 14},
    {"C689", F::Nano, 6, "iPod nano", "8 GB", "blue", 14},
    {"C690", F::Nano, 6, "iPod nano", "8 GB", "green", 14},
    {"C691", F::Nano, 6, "iPod nano", "8 GB", "orange", 14},
    {"C692", F::Nano, 6, "iPod nano", "8 GB", "pink", 14},
    {"C693", F::Nano, 6, "iPod nano", "8 GB", "red", 14},
    {"C526", F::Nano, 6, "iPod nano", "16 GB", "silver", 14},
    {"C694", F::Nano, 6, "iPod nano", "16 GB", "graphite", 14},
    {"C695", F::Nano, 6, "iPod nano", "16 GB", "blue", 14},
    {"C696", F::Nano, 6, "iPod nano", "16 GB", "green", 14},
    {"C697", F::Nano, 6, "iPod nano", "16 GB", "orange", 14},
    {"C698", F::Nano, 6, "iPod nano", "16 GB", "pink", 14},
    {"C699", F::Nano, 6, "iPod nano", "16 GB", "red", 14},
    // 7th generation (2012, and the space gray of 2013).
    {"D475", F::Nano, 7, "iPod nano", "16 GB", "pink", 14},
    {"D476", F::Nano, 7, "iPod nano", "16 GB", "yellow", 14},
    {"D477", F::Nano, 7, "iPod nano", "16 GB", "blue", 14},
    {"D478", F::Nano, 7, "iPod nano", "16 GB", "green", 14},
    {"D479", F::Nano, 7, "iPod nano", "16 GB", "purple", 14},
    {"D480", F::Nano, 7, "iPod nano", "16 GB", "silver", 14},
    {"D481", F::Nano, 7, "iPod nano", "16 GB", "slate", 14},
    {"D744", F::Nano, 7, "iPod nano", "16 GB", "red", 14},
    {"E971", F::Nano, 7, "iPod nano", "16 GB", "space gray", 14},

    // iPod shuffle. 1st generation (2005).
    {"9724", F::Shuffle, 1, "iPod shuffle", "512 MB", "", 3},
    {"9725", F::Shuffle, 1, "iPod shuffle", "1 GB", "", 3},
    // 2nd generation (2006, clip), its colours of 2007 and 2008.
    {"A546", F::Shuffle, 2, "iPod shuffle", "1 GB", "silver", 3},
    {"A947", F::Shuffle, 2, "iPod shuffle", "1 GB", "pink", 3},
    {"A949", F::Shuffle, 2, "iPod shuffle", "1 GB", "blue", 3},
    {"A951", F::Shuffle, 2, "iPod shuffle", "1 GB", "green", 3},
    {"A953", F::Shuffle, 2, "iPod shuffle", "1 GB", "orange", 3},
    {"C167", F::Shuffle, 2, "iPod shuffle", "1 GB", "gold", 3},
    {"B225", F::Shuffle, 2, "iPod shuffle", "1 GB", "silver", 3},
    {"B233", F::Shuffle, 2, "iPod shuffle", "1 GB", "purple", 3},
    {"B231", F::Shuffle, 2, "iPod shuffle", "1 GB", "red", 3},
    {"B227", F::Shuffle, 2, "iPod shuffle", "1 GB", "blue", 3},
    {"B228", F::Shuffle, 2, "iPod shuffle", "1 GB", "blue", 3},
    {"B229", F::Shuffle, 2, "iPod shuffle", "1 GB", "green", 3},
    {"B518", F::Shuffle, 2, "iPod shuffle", "2 GB", "silver", 3},
    {"B520", F::Shuffle, 2, "iPod shuffle", "2 GB", "blue", 3},
    {"B522", F::Shuffle, 2, "iPod shuffle", "2 GB", "green", 3},
    {"B524", F::Shuffle, 2, "iPod shuffle", "2 GB", "red", 3},
    {"B526", F::Shuffle, 2, "iPod shuffle", "2 GB", "purple", 3},
    // 3rd generation (2009, no buttons).
    {"C306", F::Shuffle, 3, "iPod shuffle", "2 GB", "silver", 3},
    {"C323", F::Shuffle, 3, "iPod shuffle", "2 GB", "black", 3},
    {"C381", F::Shuffle, 3, "iPod shuffle", "2 GB", "green", 3},
    {"C384", F::Shuffle, 3, "iPod shuffle", "2 GB", "blue", 3},
    {"C387", F::Shuffle, 3, "iPod shuffle", "2 GB", "pink", 3},
    {"B867", F::Shuffle, 3, "iPod shuffle", "4 GB", "silver", 3},
    {"C164", F::Shuffle, 3, "iPod shuffle", "4 GB", "black", 3},
    {"C303", F::Shuffle, 3, "iPod shuffle", "4 GB", "stainless steel", 3},
    {"C307", F::Shuffle, 3, "iPod shuffle", "4 GB", "green", 3},
    {"C328", F::Shuffle, 3, "iPod shuffle", "4 GB", "blue", 3},
    {"C331", F::Shuffle, 3, "iPod shuffle", "4 GB", "pink", 3},
    // 4th generation (2010, buttons again), its colours of 2012 and the space gray of 2013.
    {"C584", F::Shuffle, 4, "iPod shuffle", "2 GB", "silver", 3},
    {"C585", F::Shuffle, 4, "iPod shuffle", "2 GB", "pink", 3},
    {"C749", F::Shuffle, 4, "iPod shuffle", "2 GB", "orange", 3},
    {"C750", F::Shuffle, 4, "iPod shuffle", "2 GB", "green", 3},
    {"C751", F::Shuffle, 4, "iPod shuffle", "2 GB", "blue", 3},
    {"D773", F::Shuffle, 4, "iPod shuffle", "2 GB", "pink", 3},
    {"D774", F::Shuffle, 4, "iPod shuffle", "2 GB", "yellow", 3},
    {"D775", F::Shuffle, 4, "iPod shuffle", "2 GB", "blue", 3},
    {"D776", F::Shuffle, 4, "iPod shuffle", "2 GB", "green", 3},
    {"D777", F::Shuffle, 4, "iPod shuffle", "2 GB", "purple", 3},
    {"D778", F::Shuffle, 4, "iPod shuffle", "2 GB", "silver", 3},
    {"D779", F::Shuffle, 4, "iPod shuffle", "2 GB", "slate", 3},
    {"D780", F::Shuffle, 4, "iPod shuffle", "2 GB", "red", 3},
    {"E949", F::Shuffle, 4, "iPod shuffle", "2 GB", "space gray", 3},
};

// The FamilyID and UpdaterFamilyID that real devices state in SysInfoExtended. One FamilyID
// covers both mini generations and the three classics; the UpdaterFamilyID tells apart the ones
// whose files show it, and the row with 0 takes any other.
constexpr Kind kKinds[] = {
    {3, 6, F::Mini, 1, "iPod mini"},         {3, 7, F::Mini, 2, "iPod mini"},
    {3, 0, F::Mini, 0, "iPod mini"},         {4, 0, F::Ipod, 4, "iPod"},
    {5, 0, F::Ipod, 4, "iPod photo"},        {6, 0, F::Ipod, 5, "iPod with video"},
    {7, 0, F::Nano, 1, "iPod nano"},         {9, 0, F::Nano, 2, "iPod nano"},
    {11, 38, F::Ipod, 7, "iPod classic"},    {11, 0, F::Ipod, 6, "iPod classic"},
    {12, 0, F::Nano, 3, "iPod nano"},        {15, 0, F::Nano, 4, "iPod nano"},
    {16, 0, F::Nano, 5, "iPod nano"},        {17, 0, F::Nano, 6, "iPod nano"},
    {18, 0, F::Nano, 7, "iPod nano"},        {128, 0, F::Shuffle, 1, "iPod shuffle"},
    {130, 0, F::Shuffle, 2, "iPod shuffle"}, {132, 0, F::Shuffle, 3, "iPod shuffle"},
    {133, 0, F::Shuffle, 4, "iPod shuffle"},
};

struct GenerationNeeds {
  Family family;
  std::uint32_t generation;
  Needs needs;
};

// The nano of the 6th generation is listed with video: its own SysInfoExtended names the H.264
// and MPEG-4 codecs it plays.
constexpr GenerationNeeds kNeeds[] = {
    {F::Ipod, 1, {Signature::None, false}},
    {F::Ipod, 2, {Signature::None, false}},
    {F::Ipod, 3, {Signature::None, false}},
    {F::Ipod, 4, {Signature::None, false}},
    {F::Ipod, 5, {Signature::None, true}},
    {F::Ipod, 6, {Signature::Hash58, true}},
    {F::Ipod, 7, {Signature::Hash58, true}},
    {F::Mini, 0, {Signature::None, false}},  // a mini of either generation
    {F::Mini, 1, {Signature::None, false}},
    {F::Mini, 2, {Signature::None, false}},
    {F::Nano, 1, {Signature::None, false}},
    {F::Nano, 2, {Signature::None, false}},
    {F::Nano, 3, {Signature::Hash58, true}},
    {F::Nano, 4, {Signature::Hash58, true}},
    {F::Nano, 5, {Signature::Hash72, true, true}},
    {F::Nano, 6, {Signature::HashAb, true}},
    {F::Nano, 7, {Signature::HashAb, true}},
    {F::Shuffle, 1, {Signature::Shuffle, false}},
    {F::Shuffle, 2, {Signature::Shuffle, false}},
    {F::Shuffle, 3, {Signature::Shuffle, false}},
    {F::Shuffle, 4, {Signature::Shuffle, false}},
};

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::string_view kOrdinals[] = {"", "1st", "2nd", "3rd", "4th", "5th", "6th", "7th"};

}  // namespace

const Model* FindModel(std::string_view stated) {
  constexpr std::size_t kKey = 4;
  if (stated.size() < 1 + kKey) return nullptr;
  char key[kKey];
  for (std::size_t i = 0; i < kKey; ++i) key[i] = Upper(stated[1 + i]);
  for (const auto& model : kModels) {
    if (model.number == std::string_view(key, kKey)) return &model;
  }
  return nullptr;
}

const Kind* FindKind(std::uint32_t familyId, std::uint32_t updaterFamilyId) {
  const Kind* any = nullptr;
  for (const auto& kind : kKinds) {
    if (kind.familyId != familyId) continue;
    if (kind.updaterFamilyId == updaterFamilyId) return &kind;
    if (kind.updaterFamilyId == 0 && any == nullptr) any = &kind;
  }
  return any;
}

std::optional<Signature> SignatureOfDbVersion(std::uint32_t dbVersion) {
  switch (dbVersion) {
    case 0:
    case 1:
    case 2:
      return Signature::None;
    case 3:
      return Signature::Hash58;
    case 4:
      return Signature::Hash72;
    case 5:
      return Signature::HashAb;
    default:
      return std::nullopt;
  }
}

Needs NeedsOf(Family family, std::uint32_t generation) {
  for (const auto& row : kNeeds) {
    if (row.family == family && row.generation == generation) return row.needs;
  }
  return {Signature::Unknown, false};
}

std::string ModelName(const Model& model) {
  std::string name(model.line);
  name += ' ';
  name += model.capacity;
  if (!model.colour.empty()) {
    name += ' ';
    name += model.colour;
  }
  if (model.generation < std::size(kOrdinals)) {
    name += " (";
    name += kOrdinals[model.generation];
    name += " generation)";
  }
  return name;
}

std::string KindName(const Kind& kind) {
  std::string name(kind.line);
  if (kind.generation != 0 && kind.generation < std::size(kOrdinals)) {
    name += " (";
    name += kOrdinals[kind.generation];
    name += " generation)";
  }
  return name;
}

std::span<const Model> AllModels() {
  return kModels;
}

}  // namespace halyard::device
