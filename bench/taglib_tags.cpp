// The reference of the tag benchmark: TagLib reading what a host shows of each file named (the
// tags and the playing time), in one process. Exit status 0 when every file gave both.
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>

int main(int argc, char** argv) {
  int status = 0;
  unsigned long long seen = 0;
  for (int i = 1; i < argc; ++i) {
    const TagLib::FileRef file(argv[i], true, TagLib::AudioProperties::Average);
    const TagLib::Tag* tag = file.isNull() ? nullptr : file.tag();
    const TagLib::AudioProperties* properties = file.isNull() ? nullptr : file.audioProperties();
    if (tag == nullptr || properties == nullptr) {
      status = 1;
      continue;
    }
    // Every text is converted, as a host converts what it shows.
    seen += tag->title().to8Bit(true).size() + tag->artist().to8Bit(true).size() +
            tag->album().to8Bit(true).size() + tag->genre().to8Bit(true).size() +
            tag->comment().to8Bit(true).size() + tag->year() + tag->track() +
            static_cast<unsigned long long>(properties->lengthInMilliseconds());
  }
  std::printf("%llu\n", seen);
  return status;
}
