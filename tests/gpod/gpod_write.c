/*
 * gpod_write: writes a database with libgpod, for the tests to read.
 *
 *   gpod_write [--generate N] [--extras] [--mount DIR] [--blank NAME] FILE TRACK...
 *
 * Each TRACK is "TITLE|IPOD_PATH|SIZE|FILETYPE" (IPOD_PATH with ':' separators, as the device
 * stores it; FILETYPE such as "MPEG audio file"). --generate N adds N more tracks after them,
 * each with every text and number a track can have (artist, album, album artist, genre, composer,
 * numbers, year, rates, play count, rating), varied from track to track, some texts beyond
 * Latin-1. The database gets every track in order, a master playlist holding all of them and a
 * playlist "Odd" holding the first, third, ... track. --extras adds a podcasts playlist holding
 * every fifth track (made podcasts) and a smart playlist with a rule (artist contains "1"). The
 * file type code is taken from the path's extension, as the device's own software stores it (".mp3"
 * gives "MP3 "). --mount DIR writes it for the device whose folder is DIR: libgpod reads that
 * device's iPod_Control/Device/SysInfo and signs the file as the model needs, with the
 * FirewireGuid stated there. libgpod numbers the tracks itself while writing; gpod_dump shows the
 * numbers it chose. --blank NAME writes the database of a blank device instead: the master
 * playlist alone, named NAME, and no track. Exit status 0 when written.
 */
#include <gpod/itdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* "MP3 " as a little-endian integer whose most significant byte is the first letter. */
static guint32 FileTypeCode(const char* ipodPath) {
  const char* dot = strrchr(ipodPath, '.');
  if (dot == NULL) return 0;
  guint32 code = 0;
  const char* letter = dot + 1;
  for (int i = 0; i < 4; ++i) {
    unsigned char c = *letter != '\0' ? (unsigned char)g_ascii_toupper(*letter++) : ' ';
    code = (code << 8) | c;
  }
  return code;
}

static const char* const kGenres[] = {"Rock", "Jazz", "Klassik", "Hip-Hop", "Folk"};

/* Track `i` of --generate: every field set, from `i` alone. */
static Itdb_Track* GeneratedTrack(int i) {
  Itdb_Track* track = itdb_track_new();
  if (i % 11 == 5) {
    track->title = g_strdup_printf("Song %d \xF0\x9F\x8E\xB5", i);
  } else if (i % 7 == 3) {
    track->title = g_strdup_printf("%sa va %d", "\xC3\x87", i); /* a C with cedilla */
  } else {
    track->title = g_strdup_printf("Song %d", i);
  }
  track->artist = g_strdup_printf("Artist %d", i % 37);
  if (i % 3 == 0) track->albumartist = g_strdup_printf("Band %d", i % 13);
  track->album = g_strdup_printf("Album %d", i % 53);
  track->genre = g_strdup(kGenres[i % 5]);
  if (i % 2 == 1) track->composer = g_strdup_printf("Composer %d", i % 17);
  track->ipod_path = g_strdup_printf(":iPod_Control:Music:F%02d:T%05d.mp3", i % 20, i);
  track->filetype = g_strdup("MPEG audio file");
  track->filetype_marker = FileTypeCode(track->ipod_path);
  track->size = (guint32)(1000000 + 37 * i);
  track->tracklen = 120000 + 13 * i;
  track->track_nr = i % 12 + 1;
  track->tracks = 12;
  track->cd_nr = 1 + i % 2;
  track->cds = 2;
  track->year = 1970 + i % 50;
  track->bitrate = (guint32)(128 + (i % 3) * 64);
  track->samplerate = i % 2 == 0 ? 44100 : 48000;
  track->playcount = (guint32)(i % 9);
  track->rating = (guint32)((i % 6) * 20);
  track->mediatype = ITDB_MEDIATYPE_AUDIO;
  return track;
}

int main(int argc, char** argv) {
  int generate = 0;
  gboolean extras = FALSE;
  const char* mount = NULL;
  const char* blank = NULL;
  int first = 1;
  while (first < argc && strncmp(argv[first], "--", 2) == 0) {
    if (strcmp(argv[first], "--generate") == 0 && first + 1 < argc) {
      generate = atoi(argv[first + 1]);
      first += 2;
    } else if (strcmp(argv[first], "--extras") == 0) {
      extras = TRUE;
      first += 1;
    } else if (strcmp(argv[first], "--mount") == 0 && first + 1 < argc) {
      mount = argv[first + 1];
      first += 2;
    } else if (strcmp(argv[first], "--blank") == 0 && first + 1 < argc) {
      blank = argv[first + 1];
      first += 2;
    } else {
      break;
    }
  }
  if (first >= argc) {
    fprintf(stderr,
            "usage: gpod_write [--generate N] [--extras] [--mount DIR] [--blank NAME] FILE "
            "TRACK...\n");
    return 1;
  }
  const char* file = argv[first];
  Itdb_iTunesDB* db = itdb_new();
  if (mount != NULL) itdb_set_mountpoint(db, mount);
  Itdb_Playlist* master = itdb_playlist_new(blank != NULL ? blank : "iPod", FALSE);
  itdb_playlist_set_mpl(master);
  itdb_playlist_add(db, master, -1);
  if (blank != NULL) {
    GError* error = NULL;
    const gboolean written = itdb_write_file(db, file, &error);
    if (!written) fprintf(stderr, "gpod_write: %s\n", error != NULL ? error->message : "failed");
    if (error != NULL) g_error_free(error);
    itdb_free(db);
    return written ? 0 : 2;
  }
  Itdb_Playlist* odd = itdb_playlist_new("Odd", FALSE);
  itdb_playlist_add(db, odd, -1);

  int index = 0;
  for (int i = first + 1; i < argc; ++i, ++index) {
    gchar** fields = g_strsplit(argv[i], "|", 4);
    if (g_strv_length(fields) != 4) {
      fprintf(stderr, "gpod_write: bad track \"%s\"\n", argv[i]);
      g_strfreev(fields);
      itdb_free(db);
      return 1;
    }
    Itdb_Track* track = itdb_track_new();
    track->title = g_strdup(fields[0]);
    track->ipod_path = g_strdup(fields[1]);
    track->size = (guint32)strtoul(fields[2], NULL, 10);
    track->filetype = g_strdup(fields[3]);
    track->filetype_marker = FileTypeCode(fields[1]);
    track->tracklen = 180000;
    track->mediatype = ITDB_MEDIATYPE_AUDIO;
    g_strfreev(fields);
    itdb_track_add(db, track, -1);
    itdb_playlist_add_track(master, track, -1);
    if (index % 2 == 0) itdb_playlist_add_track(odd, track, -1);
  }
  for (int i = 0; i < generate; ++i, ++index) {
    Itdb_Track* track = GeneratedTrack(i);
    itdb_track_add(db, track, -1);
    itdb_playlist_add_track(master, track, -1);
    if (index % 2 == 0) itdb_playlist_add_track(odd, track, -1);
  }
  if (extras) {
    Itdb_Playlist* podcasts = itdb_playlist_new("Podcasts", FALSE);
    itdb_playlist_set_podcasts(podcasts);
    itdb_playlist_add(db, podcasts, -1);
    int position = 0;
    for (GList* node = db->tracks; node != NULL; node = node->next, ++position) {
      Itdb_Track* track = node->data;
      /* libgpod's rule matching needs every track to have an artist text. */
      if (track->artist == NULL) track->artist = g_strdup("");
      if (position % 5 != 4) continue;
      track->mediatype = ITDB_MEDIATYPE_PODCAST;
      track->album = track->album != NULL ? track->album : g_strdup("Show");
      itdb_playlist_add_track(podcasts, track, -1);
    }
    Itdb_Playlist* smart = itdb_playlist_new("Smart", TRUE);
    itdb_playlist_add(db, smart, -1);
    smart->splpref.checkrules = TRUE;
    Itdb_SPLRule* rule = itdb_splr_add_new(smart, -1);
    rule->field = ITDB_SPLFIELD_ARTIST;
    rule->action = ITDB_SPLACTION_CONTAINS;
    g_free(rule->string);
    rule->string = g_strdup("1");
    itdb_spl_update(smart);
  }

  GError* error = NULL;
  if (!itdb_write_file(db, file, &error)) {
    fprintf(stderr, "gpod_write: %s\n", error != NULL ? error->message : "write failed");
    if (error != NULL) g_error_free(error);
    itdb_free(db);
    return 2;
  }
  itdb_free(db);
  return 0;
}
