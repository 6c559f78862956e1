// The subset of XML that a property list uses: elements, text, the five predefined entities,
// and the declaration, doctype and comments that are stepped over. Names are not matched
// between opening and closing tags: depth alone says where a value belongs, so a garbled file
// loses the values after the damage at worst. Every step moves forward, so the read is linear in
// the file's size whatever it holds.
#include <algorithm>
#include <string>

#include "device/device_identity.h"

namespace halyard::device {
namespace {

// A text value longer than this is not one of the identity values, which are short.
constexpr std::size_t kMaxText = 256;

enum class TokenKind { Open, Close, Empty, Text, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view name;  // Open, Close, Empty
  std::string_view text;  // Text
};

class XmlScanner {
 public:
  explicit XmlScanner(std::string_view xml) : xml_(xml) {}

  [[nodiscard]] Token Next() {
    while (at_ < xml_.size()) {
      if (xml_[at_] != '<') {
        const auto end = std::min(xml_.find('<', at_), xml_.size());
        const auto text = xml_.substr(at_, end - at_);
        at_ = end;
        return {TokenKind::Text, {}, text};
      }
      if (SkipPast("<!--", "-->") || SkipPast("<?", "?>") || SkipPast("<!", ">")) continue;
      const auto close = xml_.find('>', at_);
      if (close == std::string_view::npos) break;  // a tag cut short ends the file
      std::string_view inside = xml_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 1;
      TokenKind kind = TokenKind::Open;
      if (!inside.empty() && inside.front() == '/') {
        kind = TokenKind::Close;
        inside.remove_prefix(1);
      } else if (!inside.empty() && inside.back() == '/') {
        kind = TokenKind::Empty;
        inside.remove_suffix(1);
      }
      const auto nameEnd = inside.find_first_of(" \t\r\n/");
      return {kind, inside.substr(0, nameEnd), {}};
    }
    at_ = xml_.size();
    return {};
  }

 private:
  // Steps over a construct that starts at the cursor with `start`, up to and including `end`
  // (or the end of the file). False when the cursor does not stand at `start`.
  bool SkipPast(std::string_view start, std::string_view end) {
    if (xml_.compare(at_, start.size(), start) != 0) return false;
    const auto found = xml_.find(end, at_ + start.size());
    at_ = found == std::string_view::npos ? xml_.size() : found + end.size();
    return true;
  }

  std::string_view xml_;
  std::size_t at_ = 0;
};

// Appends `text` with its entities replaced, up to kMaxText characters (beyond that the value
// is marked too long by one character more, which CleanValue then refuses).
void AppendText(std::string& out, std::string_view text) {
  static constexpr struct {
    std::string_view entity;
    char replacement;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::size_t at = 0;
  while (at < text.size() && out.size() <= kMaxText) {
    bool replaced = false;
    if (text[at] == '&') {
      for (const auto& e : kEntities) {
        if (text.compare(at, e.entity.size(), e.entity) == 0) {
          out.push_back(e.replacement);
          at += e.entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(text[at++]);
  }
}

std::optional<std::uint32_t> ParseInteger(std::string_view raw) {
  const auto value = CleanValue(raw, 10);
  if (!value) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

void Assign(DeviceIdentity& identity, std::string_view key, std::string_view valueKind,
            const std::string& text) {
  if (valueKind == "string") {
    if (key == "ModelNumStr" && identity.modelNumber.empty()) {
      identity.modelNumber = CleanValue(text, kMaxModelNumber).value_or("");
    } else if (key == "SerialNumber" && identity.serialNumber.empty()) {
      identity.serialNumber = CleanValue(text, kMaxIdentityText).value_or("");
    } else if (key == "FireWireGUID" && identity.firewireGuid.empty()) {
      identity.firewireGuid = NormaliseGuid(text).value_or("");
    } else if (key == "VisibleBuildID" && identity.firmwareVersion.empty()) {
      identity.firmwareVersion = DottedVersion(text).value_or("");
    }
  } else if (valueKind == "integer") {
    if (key == "FamilyID" && !identity.familyId) {
      identity.familyId = ParseInteger(text);
    } else if (key == "UpdaterFamilyID" && !identity.updaterFamilyId) {
      identity.updaterFamilyId = ParseInteger(text);
    } else if (key == "DBVersion" && !identity.dbVersion) {
      identity.dbVersion = ParseInteger(text);
    } else if (key == "ShadowDBVersion" && !identity.shadowDbVersion) {
      identity.shadowDbVersion = ParseInteger(text);
    }
  }
}

}  // namespace

DeviceIdentity ReadSysInfoExtended(std::span<const std::byte> xml) {
  XmlScanner scanner(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()));
  DeviceIdentity identity;

  std::size_t depth = 0;
  std::size_t dictDepth = 0;  // depth inside the top-level dict; 0 until it opens
  std::string key;            // the key whose value comes next
  bool keyPending = false;
  std::string_view captureKind;  // element whose text is being captured ("key", "string", ...)
  std::string text;
  std::size_t videoDepth = 0;  // depth of the open VideoCodecs dict; 0 outside it

  // A device that lists its codecs lists its audio codecs; it plays video when its VideoCodecs
  // dictionary names any.
  const auto noteCodecs = [&](bool opened) {
    if (key == "AudioCodecs" || key == "VideoCodecs") {
      identity.playsVideo = identity.playsVideo.value_or(false);
    }
    if (key == "VideoCodecs" && opened) videoDepth = depth;
  };

  for (Token token = scanner.Next(); token.kind != TokenKind::End; token = scanner.Next()) {
    switch (token.kind) {
      case TokenKind::Open:
        ++depth;
        if (dictDepth == 0) {
          if (token.name == "dict") dictDepth = depth;
          break;
        }
        if (videoDepth != 0 && depth == videoDepth + 1) identity.playsVideo = true;
        if (depth != dictDepth + 1) break;  // inside a nested value
        if (keyPending && token.name == "dict") noteCodecs(true);
        captureKind = token.name;
        text.clear();
        if (token.name != "key" && !keyPending) captureKind = {};
        break;
      case TokenKind::Empty:
        // <true/>, <false/>, <string/>, <dict/>: a value with nothing this reader keeps.
        if (videoDepth != 0 && depth == videoDepth) identity.playsVideo = true;
        if (dictDepth != 0 && depth == dictDepth) {
          if (keyPending && token.name == "dict") noteCodecs(false);
          keyPending = false;
        }
        break;
      case TokenKind::Text:
        if (!captureKind.empty() && depth == dictDepth + 1) AppendText(text, token.text);
        break;
      case TokenKind::Close:
        if (dictDepth != 0 && depth == dictDepth + 1) {
          if (captureKind == "key") {
            key = text;
            keyPending = true;
          } else {
            if (keyPending && !captureKind.empty()) Assign(identity, key, captureKind, text);
            keyPending = false;
          }
          captureKind = {};
        }
        if (depth == videoDepth) videoDepth = 0;
        if (depth > 0) --depth;
        if (dictDepth != 0 && depth < dictDepth) return identity;  // the top-level dict closed
        break;
      case TokenKind::End:
        break;
    }
  }
  return identity;
}

}  // namespace halyard::device
