/*
 * gpod_library: libgpod's view of a whole library, for the tests of the metadata writer.
 *
 *   gpod_library dump FILE
 *     One line per record, tab-separated:
 *       track    ID DBID SIZE LENGTH TRACK_NR TRACKS CD_NR CDS YEAR BITRATE SAMPLERATE MEDIATYPE
 *                TITLE ARTIST ALBUM ALBUMARTIST GENRE COMPOSER IPOD_PATH
 *       playlist MPL PODCASTS SMART NAME MEMBER_COUNT
 *       member   ID                     (the members of the playlist line above, in order)
 *   gpod_library rewrite IN OUT [TRACK...]
 *     Parses IN and writes it again to OUT, as libgpod writes every database, after adding each
 *     TRACK (as for write) to the track list and the master playlist.
 *   gpod_library write OUT TRACK...
 *     TRACK is "TITLE|ARTIST|ALBUM|GENRE|TRACK_NR|IPOD_PATH". The library gets a master playlist
 *     of all tracks, a playlist "Odd" of the first, third, ... track, a podcasts playlist
 *     holding the last track (marked as a podcast) and a smart playlist "With A" of the tracks
 *     whose artist contains "a".
 *   gpod_library shuffle MOUNT
 *     Parses the device folder MOUNT (its iPod_Control/iTunes/iTunesDB and, for the model, its
 *     iPod_Control/Device files) and writes its iPod_Control/iTunes/iTunesSD, as libgpod does
 *     for a shuffle after every write (itdb_shuffle_write).
 * Exit status 0 when done, 2 when libgpod refused or failed (its message goes to stderr).
 */
#include <gpod/itdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* OrEmpty(const char* text) {
  return text != NULL ? text : "";
}

static int Fail(const char* what, GError* error) {
  fprintf(stderr, "gpod_library: %s: %s\n", what, error != NULL ? error->message : "failed");
  if (error != NULL) g_error_free(error);
  return 2;
}

static int Dump(const char* path) {
  GError* error = NULL;
  Itdb_iTunesDB* db = itdb_parse_file(path, &error);
  if (db == NULL) return Fail("parse", error);
  for (GList* node = db->tracks; node != NULL; node = node->next) {
    const Itdb_Track* t = node->data;
    printf("track\t%u\t%llu\t%u\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%u\t%u\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n",
           t->id, (unsigned long long)t->dbid, t->size, t->tracklen, t->track_nr, t->tracks,
           t->cd_nr, t->cds, t->year, t->bitrate, (unsigned)t->samplerate, t->mediatype,
           OrEmpty(t->title), OrEmpty(t->artist), OrEmpty(t->album), OrEmpty(t->albumartist),
           OrEmpty(t->genre), OrEmpty(t->composer), OrEmpty(t->ipod_path));
  }
  for (GList* node = db->playlists; node != NULL; node = node->next) {
    Itdb_Playlist* p = node->data;
    printf("playlist\t%d\t%d\t%d\t%s\t%u\n", itdb_playlist_is_mpl(p) ? 1 : 0,
           itdb_playlist_is_podcasts(p) ? 1 : 0, p->is_spl ? 1 : 0, OrEmpty(p->name),
           g_list_length(p->members));
    for (GList* member = p->members; member != NULL; member = member->next) {
      const Itdb_Track* t = member->data;
      printf("member\t%u\n", t->id);
    }
  }
  itdb_free(db);
  return 0;
}

/* A track of "TITLE|ARTIST|ALBUM|GENRE|TRACK_NR|IPOD_PATH", the `index`-th of `count`; NULL (said
   on stderr) when the description is not one. */
static Itdb_Track* ParseTrack(const char* description, int index) {
  gchar** f = g_strsplit(description, "|", 6);
  if (g_strv_length(f) != 6) {
    fprintf(stderr, "gpod_library: bad track \"%s\"\n", description);
    g_strfreev(f);
    return NULL;
  }
  Itdb_Track* t = itdb_track_new();
  t->title = g_strdup(f[0]);
  t->artist = g_strdup(f[1]);
  t->album = g_strdup(f[2]);
  t->genre = g_strdup(f[3]);
  t->track_nr = atoi(f[4]);
  t->ipod_path = g_strdup(f[5]);
  t->filetype = g_strdup("MPEG audio file");
  t->filetype_marker = 0x4D503320u; /* "MP3 " */
  t->size = 1000u + (guint32)index;
  t->tracklen = 180000;
  t->bitrate = 128;
  t->samplerate = 44100;
  t->mediatype = ITDB_MEDIATYPE_AUDIO;
  g_strfreev(f);
  return t;
}

static int Rewrite(const char* in, const char* out, int count, char** descriptions) {
  GError* error = NULL;
  Itdb_iTunesDB* db = itdb_parse_file(in, &error);
  if (db == NULL) return Fail("parse", error);
  Itdb_Playlist* master = itdb_playlist_mpl(db);
  for (int i = 0; i < count; ++i) {
    Itdb_Track* t = ParseTrack(descriptions[i], i);
    if (t == NULL || master == NULL) {
      if (t != NULL) itdb_track_free(t);
      itdb_free(db);
      return 1;
    }
    itdb_track_add(db, t, -1);
    itdb_playlist_add_track(master, t, -1);
  }
  if (!itdb_write_file(db, out, &error)) {
    itdb_free(db);
    return Fail("write", error);
  }
  itdb_free(db);
  return 0;
}

static int Write(const char* out, int count, char** descriptions) {
  Itdb_iTunesDB* db = itdb_new();
  Itdb_Playlist* master = itdb_playlist_new("iPod", FALSE);
  itdb_playlist_set_mpl(master);
  itdb_playlist_add(db, master, -1);
  Itdb_Playlist* odd = itdb_playlist_new("Odd", FALSE);
  itdb_playlist_add(db, odd, -1);
  Itdb_Playlist* podcasts = itdb_playlist_new("Podcasts", FALSE);
  itdb_playlist_set_podcasts(podcasts);
  itdb_playlist_add(db, podcasts, -1);
  Itdb_Playlist* smart = itdb_playlist_new("With A", TRUE);
  itdb_playlist_add(db, smart, -1);
  Itdb_SPLRule* rule = itdb_splr_add_new(smart, -1);
  rule->field = ITDB_SPLFIELD_ARTIST;
  rule->action = ITDB_SPLACTION_CONTAINS;
  rule->string = g_strdup("a");

  for (int i = 0; i < count; ++i) {
    Itdb_Track* t = ParseTrack(descriptions[i], i);
    if (t == NULL) {
      itdb_free(db);
      return 1;
    }
    if (i == count - 1) t->mediatype = ITDB_MEDIATYPE_PODCAST;
    itdb_track_add(db, t, -1);
    itdb_playlist_add_track(master, t, -1);
    if (i % 2 == 0) itdb_playlist_add_track(odd, t, -1);
    if (i == count - 1) itdb_playlist_add_track(podcasts, t, -1);
  }
  itdb_spl_update(smart);

  GError* error = NULL;
  if (!itdb_write_file(db, out, &error)) {
    itdb_free(db);
    return Fail("write", error);
  }
  itdb_free(db);
  return 0;
}

static int Shuffle(const char* mount) {
  GError* error = NULL;
  Itdb_iTunesDB* db = itdb_parse(mount, &error);
  if (db == NULL) return Fail("parse", error);
  if (!itdb_shuffle_write(db, &error)) {
    itdb_free(db);
    return Fail("shuffle write", error);
  }
  itdb_free(db);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  if (argc >= 4 && strcmp(argv[1], "rewrite") == 0) {
    return Rewrite(argv[2], argv[3], argc - 4, argv + 4);
  }
  if (argc >= 3 && strcmp(argv[1], "write") == 0) return Write(argv[2], argc - 3, argv + 3);
  if (argc == 3 && strcmp(argv[1], "shuffle") == 0) return Shuffle(argv[2]);
  fprintf(stderr,
          "usage: gpod_library dump FILE | rewrite IN OUT [TRACK...] | write OUT TRACK... | "
          "shuffle MOUNT\n");
  return 1;
}
