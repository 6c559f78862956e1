/*
 * gpod_dump: prints what libgpod reads from one database file, for the tests to compare with.
 *
 *   gpod_dump [--details] FILE
 *   gpod_dump --plays FILE_OR_MOUNT_POINT
 *   gpod_dump --parse FILE
 *
 * One line per record, tab-separated:
 *   track    ID  SIZE  TITLE  IPOD_PATH
 *   playlist MPL NAME  MEMBER_COUNT      (MPL is 1 for the master playlist, else 0)
 *   member   ID                          (the members of the playlist line above, in order)
 * With --details, one line per track instead, and no playlists:
 *   details  ID DBID SIZE LENGTH BITRATE SAMPLERATE MEDIATYPE FILETYPE_MARKER YEAR TRACK_NR
 *            TRACKS CD_NR CDS PLAYCOUNT RATING TITLE ARTIST ALBUMARTIST ALBUM GENRE COMPOSER
 *            IPOD_PATH
 *   (numbers in decimal; in the texts a backslash, tab, line feed or carriage return is written
 *   as \\, \t, \n or \r)
 * With --plays, given a file or a device's mount point (where libgpod also merges the device's
 * Play Counts and On-The-Go files), one line per track, then the playlist and member lines:
 *   plays    ID PLAYCOUNT RATING APP_RATING SKIPCOUNT LAST_PLAYED LAST_SKIPPED BOOKMARK_MS
 *            MARK_UNPLAYED   (times in seconds since 1904-01-01, 0 for none)
 * With --parse, nothing: the file is parsed and freed, the reference of the listing benchmarks.
 * Exit status 0 when the file parsed, 2 when libgpod refused it (its message goes to stderr).
 */
#include <gpod/itdb.h>
#include <stdio.h>
#include <string.h>

static const char* OrEmpty(const char* text) {
  return text != NULL ? text : "";
}

/* A text field of a details line, escaped so that it stays one field. */
static void PrintText(const char* text) {
  putchar('\t');
  for (const char* c = OrEmpty(text); *c != '\0'; ++c) {
    switch (*c) {
      case '\\':
        fputs("\\\\", stdout);
        break;
      case '\t':
        fputs("\\t", stdout);
        break;
      case '\n':
        fputs("\\n", stdout);
        break;
      case '\r':
        fputs("\\r", stdout);
        break;
      default:
        putchar(*c);
    }
  }
}

static void PrintDetails(const Itdb_Track* t) {
  printf("details\t%u\t%llu\t%u\t%d\t%d\t%u\t%u\t%u\t%d\t%d\t%d\t%d\t%d\t%u\t%u", t->id,
         (unsigned long long)t->dbid, t->size, t->tracklen, t->bitrate, (unsigned)t->samplerate,
         t->mediatype, t->filetype_marker, t->year, t->track_nr, t->tracks, t->cd_nr, t->cds,
         t->playcount, t->rating);
  PrintText(t->title);
  PrintText(t->artist);
  PrintText(t->albumartist);
  PrintText(t->album);
  PrintText(t->genre);
  PrintText(t->composer);
  PrintText(t->ipod_path);
  putchar('\n');
}

static unsigned long long MacTime(time_t host) {
  return host == 0 ? 0 : (unsigned long long)itdb_time_host_to_mac(host);
}

static void PrintPlays(const Itdb_Track* t) {
  printf("plays\t%u\t%u\t%u\t%u\t%u\t%llu\t%llu\t%u\t%u\n", t->id, t->playcount, t->rating,
         t->app_rating, t->skipcount, MacTime(t->time_played), MacTime(t->last_skipped),
         t->bookmark_time, t->mark_unplayed);
}

int main(int argc, char** argv) {
  const int details = argc == 3 && strcmp(argv[1], "--details") == 0;
  const int plays = argc == 3 && strcmp(argv[1], "--plays") == 0;
  const int parse = argc == 3 && strcmp(argv[1], "--parse") == 0;
  if (argc != 2 && !details && !plays && !parse) {
    fprintf(stderr, "usage: gpod_dump [--details | --plays | --parse] FILE\n");
    return 1;
  }
  GError* error = NULL;
  Itdb_iTunesDB* db = plays && g_file_test(argv[2], G_FILE_TEST_IS_DIR)
                          ? itdb_parse(argv[2], &error)
                          : itdb_parse_file(argv[argc - 1], &error);
  if (db == NULL) {
    fprintf(stderr, "gpod_dump: %s\n", error != NULL ? error->message : "parse failed");
    if (error != NULL) g_error_free(error);
    return 2;
  }
  if (parse) {
    itdb_free(db);
    return 0;
  }
  if (details) {
    for (GList* node = db->tracks; node != NULL; node = node->next) PrintDetails(node->data);
    itdb_free(db);
    return 0;
  }
  for (GList* node = db->tracks; node != NULL; node = node->next) {
    const Itdb_Track* track = node->data;
    if (plays) {
      PrintPlays(track);
      continue;
    }
    printf("track\t%u\t%u\t%s\t%s\n", track->id, track->size, OrEmpty(track->title),
           OrEmpty(track->ipod_path));
  }
  for (GList* node = db->playlists; node != NULL; node = node->next) {
    Itdb_Playlist* playlist = node->data;
    printf("playlist\t%d\t%s\t%u\n", itdb_playlist_is_mpl(playlist) ? 1 : 0,
           OrEmpty(playlist->name), g_list_length(playlist->members));
    for (GList* member = playlist->members; member != NULL; member = member->next) {
      const Itdb_Track* track = member->data;
      printf("member\t%u\n", track->id);
    }
  }
  itdb_free(db);
  return 0;
}
