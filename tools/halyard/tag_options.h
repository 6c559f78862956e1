// The metadata options of the commands that describe a track (add, edit): each a field of
// MediaTags, and the QO_FIELD_* bit that names it to KvUpdateTrack.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Qo_Halyard.h"
#include "command.h"

namespace halyard::tool {

// The options given on the command line, each to be stored over what the track or file says.
struct TagOptions {
  std::vector<std::pair<QoChar (MediaTags::*)[256], std::basic_string<QoChar>>> texts;
  std::vector<std::pair<int32_t MediaTags::*, int32_t>> numbers;
  std::uint32_t fields = 0;  // the QO_FIELD_* bits of the options given
  bool empty() const { return texts.empty() && numbers.empty(); }
};

// Takes the metadata options out of `args` into `options`. 0, or the usage error's status for a
// number outside its field's range (the refusal names the option and the range).
int TakeTagOptions(Args& args, TagOptions& options);

// Stores every option of `options` into `tags`.
void ApplyTagOptions(const TagOptions& options, MediaTags& tags);

// `text` into a MediaTags text field, cut at 255 units and ended with zeros.
void CopyText(QoChar (&field)[256], const std::basic_string<QoChar>& text);

// The usage words of the metadata options, as the commands' usage lines give them.
#define HALYARD_TAG_OPTIONS_USAGE                                                       \
  "[--title T] [--artist A] [--album A] [--album-artist A] [--genre G] [--composer C] " \
  "[--comment C] [--year Y] [--track N] [--tracks N] [--disc N] [--discs N] [--bpm N]"

}  // namespace halyard::tool
